/*
 * Builds the save-options window for one file type and returns the choice merged into the incoming
 * parameters. The constructor makes at most one control, for JPEG/PDF quality, GIF colour count or
 * PNG depth, and Params() copies the stored parameters and overwrites only the fields of whichever
 * control exists. The "大预览" button encodes the picture with the current, not yet accepted choices,
 * decodes the result and passes before and after, with their byte counts, to the callable read at
 * construction from the process-wide handoff that SetTwoPanePreviewHandoff replaces.
 */
#include "output/USaveOptionsWin.h"

#include "util/Guarded.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zc {

using codecs::FileType;

TSaveOptionsWin::TSaveOptionsWin(QWidget* parent, FileType type, const codecs::ImageParams& params,
                                 const QImage& image, qint64 sourceBytes)
    : QDialog(parent), LargePreview(TwoPanePreview()), type_(type), params_(params), image_(image),
      sourceBytes_(sourceBytes) {
    setObjectName("SaveOptionsWin");
    setWindowTitle(QStringLiteral("保存选项"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    if (type == FileType::Jpeg || type == FileType::Pdf) {
        JpegQuality = new QSpinBox(this);
        JpegQuality->setObjectName("JpegQuality");
        JpegQuality->setRange(1, 100);
        // Out-of-range qualities are clamped to 1..100 rather than rejected.
        JpegQuality->setValue(std::clamp(params.jpegQuality, 1, 100));
        if (type == FileType::Pdf) {
            // PDF pages always carry their picture at quality 90: show that, not a choice.
            JpegQuality->setValue(90);
            JpegQuality->setEnabled(false);
            JpegQuality->setToolTip(QStringLiteral("PDF 页面中的图象总是以品质 90 保存。"));
        }
        form->addRow(QStringLiteral("品质 :"), JpegQuality);
    } else if (type == FileType::Gif) {
        GifColors = new QComboBox(this);
        GifColors->setObjectName("GifColors");
        for (int bits = 2; bits <= 8; ++bits)
            GifColors->addItem(QString::number(1 << bits), bits);
        // Index is bits minus 2, for example bitsPerSample 5 selects "32"; values outside 2..8 are
        // clamped first.
        GifColors->setCurrentIndex(std::clamp(params.bitsPerSample, 2, 8) - 2);
        form->addRow(QStringLiteral("颜色 :"), GifColors);
    } else if (type == FileType::Png) {
        PngDepth = new QComboBox(this);
        PngDepth->setObjectName("PngDepth");
        PngDepth->addItems({QStringLiteral("256"), QStringLiteral("16M")});
        // Only samplesPerPixel 1 selects "256"; any other value shows "16M".
        PngDepth->setCurrentIndex(params.samplesPerPixel == 1 ? 0 : 1);
        form->addRow(QStringLiteral("颜色 :"), PngDepth);
    } else {
        form->addRow(new QLabel(QStringLiteral("这种格式没有选项。"), this));
    }
    // The preview stands apart from the pair that closes the window, so it is not taken for
    // one of them.
    auto* row = new QHBoxLayout;
    auto* preview = new QPushButton(QStringLiteral("大预览"), this);
    preview->setObjectName("PreviewButton");
    preview->setAutoDefault(false);
    connect(preview, &QPushButton::clicked, this, [this] { Guarded([&] { PreviewClick(); }); });
    row->addWidget(preview);
    row->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Plain captions, as on every other button of the program (some styles add pictures).
    for (QAbstractButton* b : buttons->buttons())
        b->setIcon(QIcon());
    // OK is the default button, and the preview button turns off auto-default, so Enter confirms
    // the window instead of opening the preview.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    row->addWidget(buttons);
    layout->addLayout(row);
}

codecs::ImageParams TSaveOptionsWin::Params() const {
    codecs::ImageParams p = params_;
    if (JpegQuality)
        p.jpegQuality = JpegQuality->value();
    if (GifColors) {
        p.samplesPerPixel = 1;
        // GIF is always written with one sample per pixel, at the bit depth stored in the chosen
        // item.
        p.bitsPerSample = GifColors->currentData().toInt();
    }
    if (PngDepth) {
        p.bitsPerSample = 8;
        // PNG always uses 8 bits per sample: one sample ("256") or three ("16M").
        p.samplesPerPixel = PngDepth->currentIndex() == 0 ? 1 : 3;
    }
    return p;
}

void TSaveOptionsWin::PreviewClick() {
    // With no picture, an unknown type or no preview callable installed, the click does nothing.
    if (image_.isNull() || type_ == FileType::Unknown || !LargePreview)
        return;
    QByteArray encoded;
    if (!codecs::WriteImage(image_, &encoded, type_, Params()))
        return;
    TwoPanePreviewRequest request;
    request.before = image_;
    // The preview shows the decoded bytes, so the effect of the encoder is visible. A failed write
    // or an unreadable result ends the click silently.
    request.after = codecs::ReadImage(encoded);
    if (request.after.isNull())
        return;
    request.beforeBytes = sourceBytes_;
    request.afterBytes = encoded.size();
    // The window's own controls rest while the preview covers the screen.
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : controls)
        w->setEnabled(false);
    // Re-enables every direct child when PreviewClick leaves, whether LargePreview returns or
    // throws.
    struct Reenable {
        const QList<QWidget*>& controls;
        ~Reenable() {
            for (QWidget* w : controls)
                w->setEnabled(true);
        }
    } reenable{controls};
    LargePreview(this, request);
}

namespace {
TwoPanePreviewHandoff& Handoff() {
    // A function-local static is created on first use. It is shared by every window built
    // afterwards, which reads it in its constructor.
    static TwoPanePreviewHandoff handoff;
    return handoff;
}
} // namespace

void SetTwoPanePreviewHandoff(TwoPanePreviewHandoff handoff) {
    Handoff() = std::move(handoff);
}

const TwoPanePreviewHandoff& TwoPanePreview() {
    return Handoff();
}

} // namespace zc

/*
 * Resamples the editor's image to a new size while keeping its aspect ratio. Typing in either edit
 * recomputes the other from the source proportions, and EditSource marks an update in progress so
 * that the other handler does not react to the programmatic change. A standard size is fitted to
 * the source aspect before it is written to the edits. OK reads the typed size, fits it again to
 * the current bitmap, checks it, and resamples only when it differs from the current size.
 */
#include "effects/UResize.h"

#include "effects/GeometryDialogValues.h"
#include "util/Guarded.h"
#include "view/ImageView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zc {

TResizeImage::TResizeImage(ImageView& editor, GeometryDialogServices services, QWidget* parent)
    : QDialog(parent), editor_(editor), services_(std::move(services)) {
    setObjectName(QStringLiteral("ResizeImage"));
    setWindowTitle(QStringLiteral("调整大小"));
    const SizeDialogControls c = BuildSizeControls(*this, 279);
    PixelWidth = c.PixelWidth;
    PixelHeight = c.PixelHeight;
    UpDown1 = c.UpDown1;
    UpDown2 = c.UpDown2;
    StandardSize = c.StandardSize;
    BntOK = c.BntOK;
    BntCancel = c.BntCancel;

    SourceWidth = editor_.Bitmap().width();
    SourceHeight = editor_.Bitmap().height();
    PixelWidth->setText(QString::number(SourceWidth));
    PixelHeight->setText(QString::number(SourceHeight));
    PlaceDialog(*this, 279, 155, services_.Monitor);

    connect(PixelWidth, &QLineEdit::textChanged, this, [this] { Guarded([&] { PixelWidthChange(); }); });
    connect(PixelHeight, &QLineEdit::textChanged, this, [this] { Guarded([&] { PixelHeightChange(); }); });
    connect(StandardSize, &QComboBox::activated, this,
            [this](int i) { Guarded([&] { StandardSizeChange(i); }); });
    connect(BntOK, &QPushButton::clicked, this, [this] { Guarded([&] { BntOKClick(); }); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TResizeImage::PixelWidthChange() {
    // Without a source size there is no ratio, and the edits stay independent.
    if (!EditSource.isEmpty() || SourceWidth == 0 || SourceHeight == 0)
        return;
    // setText below fires PixelHeightChange, which returns at once while EditSource is set;
    // clearing it afterwards links the edits again.
    EditSource = QStringLiteral("PixelWidth");
    // Text that does not parse counts as 0.
    const int w = ReadWholeNumber(PixelWidth->text()).value_or(0);
    PixelHeight->setText(QString::number(KeepAspect(w, SourceWidth, SourceHeight)));
    EditSource.clear();
}

void TResizeImage::PixelHeightChange() {
    if (!EditSource.isEmpty() || SourceWidth == 0 || SourceHeight == 0)
        return;
    EditSource = QStringLiteral("PixelHeight");
    const int h = ReadWholeNumber(PixelHeight->text()).value_or(0);
    PixelWidth->setText(QString::number(KeepAspect(h, SourceHeight, SourceWidth)));
    EditSource.clear();
}

void TResizeImage::StandardSizeChange(int index) {
    // Entry 0 is where the box goes back to after each pick, so choosing it does nothing.
    if (index <= 0)
        return;
    const QSize box = ParseStandardSize(StandardSize->itemText(index));
    const QSize fit = FitToAspect(box.width(), box.height(), SourceWidth, SourceHeight);
    // Set so that the two setText calls below do not recompute each other; the fitted pair is
    // written as it is.
    EditSource = QStringLiteral("StandardSize");
    // Neither side is written below 5 pixels.
    PixelWidth->setText(QString::number(std::max(fit.width(), 5)));
    PixelHeight->setText(QString::number(std::max(fit.height(), 5)));
    EditSource.clear();
    StandardSize->setCurrentIndex(0);
    PixelWidth->setFocus();
}

void TResizeImage::BntOKClick() {
    const std::optional<QSize> typed = ReadTypedSize(this, PixelWidth, PixelHeight, services_);
    if (!typed)
        return;
    // The typed pair goes through FitToAspect against the current bitmap, as the standard sizes
    // do, before the size check.
    const QSize fit =
        FitToAspect(typed->width(), typed->height(), editor_.Bitmap().width(), editor_.Bitmap().height());
    if (!imaging::IsAcceptableSize(fit.width(), fit.height())) {
        services_.ShowInformation(this, TooLargeMessage());
        PixelWidth->setFocus();
        return;
    }
    // If the size is unchanged there is no resample, but the dialog still closes as accepted.
    if (fit != editor_.Bitmap().size())
        editor_.Proc().Resample(fit.width(), fit.height());
    accept();
}

bool ShowResizeImage(QWidget* parent, ImageView& editor, const GeometryDialogServices& services) {
    TResizeImage dialog(editor, services, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zc

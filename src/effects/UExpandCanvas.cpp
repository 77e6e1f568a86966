/*
 * Builds the canvas dialog in one of two modes and, on OK, checks the typed numbers, stores the
 * anchor, colour and (in expand mode) the margins in the settings, then resizes the editor's
 * canvas. In expand mode the two edits are margins added to the image's size, and SizeLabel shows
 * the resulting size as they are typed; otherwise they are the new absolute size and SizeLabel
 * shows the old one. The nine anchor buttons form an exclusive group whose ids 1..9 are what
 * AnchorDown returns and what the settings store. Colours come from the caller's services, and the
 * chosen colour is lent to the editor's processor only for the duration of the resize.
 */
#include "effects/UExpandCanvas.h"

#include "effects/GeometryDialogValues.h"
#include "settings/UProgramSettings.h"
#include "util/Guarded.h"
#include "view/ImageView.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace zc {
namespace {

// Stored colours are 0x00BBGGRR.
QColor FromTColor(TColor c) {
    // The low byte is red, the next green, the third blue: 0x00336699 gives red 0x99, green 0x66,
    // blue 0x33; any top byte is ignored.
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}
TColor ToTColor(const QColor& c) {
    // The inverse of FromTColor; the alpha channel is dropped, so a translucent colour is stored
    // as opaque.
    return TColor(c.red() | c.green() << 8 | c.blue() << 16);
}

} // namespace

TExpandCanvas::TExpandCanvas(ImageView& editor, TProgramSettings& settings, bool expandMode,
                             GeometryDialogServices services, QWidget* parent)
    : QDialog(parent), ExpandMode(expandMode), editor_(editor), settings_(settings),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("ExpandCanvas"));
    setWindowTitle(expandMode ? QStringLiteral("扩大画布") : QStringLiteral("画布大小"));
    // In expand mode this caption precedes the computed new size, otherwise the unchanged old size
    // (see UpdateSizeLabel).
    Label7 = DialogCaption(expandMode ? QStringLiteral("新画布大小 : ") : QStringLiteral("旧大小 : "), this,
                           {16, 14, 100, 22}, "Label7");
    SizeLabel = DialogCaption({}, this, {118, 14, 120, 22}, "SizeLabel");
    Label1 = DialogCaption(expandMode ? QStringLiteral("扩大按 :") : QStringLiteral("新大小 : "), this,
                           {16, 44, 100, 22}, "Label1");
    DialogCaption(QStringLiteral("宽度 :"), this, {16, 72, 50, 22});
    PixelWidth = NumberEdit("PixelWidth", this, {70, 72, 70, 22});
    UpDown1 = new TUpDown("UpDown1", this, {140, 72, 16, 22});
    DialogCaption(QStringLiteral("高度 :"), this, {16, 100, 50, 22});
    PixelHeight = NumberEdit("PixelHeight", this, {70, 100, 70, 22});
    UpDown2 = new TUpDown("UpDown2", this, {140, 100, 16, 22});
    UpDown1->Associate(PixelWidth);
    UpDown2->Associate(PixelHeight);

    anchors_ = new QButtonGroup(this);
    // Exclusive, so once the constructor checks one anchor exactly one stays down.
    anchors_->setExclusive(true);
    // The buttons are laid out row by row, 28 px apart, and their ids are i + 1, so the grid reads
    // 1..9 left to right, top to bottom; i = 4 lands at (278, 72), the centre.
    for (int i = 0; i < 9; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setCheckable(true);
        // The anchor that is down must stand out from the eight others at a glance.
        b->setStyleSheet(QStringLiteral("QToolButton:checked { background: palette(highlight); }"));
        b->setGeometry(250 + (i % 3) * 28, 44 + (i / 3) * 28, 26, 26);
        anchors_->addButton(b, i + 1);
        SpeedButtons[size_t(i)] = b;
    }

    CanvasBK = new QPushButton(QStringLiteral("背景"), this);
    CanvasBK->setObjectName(QStringLiteral("CanvasBK"));
    CanvasBK->setGeometry(170, 72, 70, 26);
    SpeedButton10 = new QToolButton(this);
    SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
    SpeedButton10->setText(QStringLiteral("取色"));
    SpeedButton10->setGeometry(170, 102, 70, 24);
    // Without a screen picker the button is disabled and its tooltip says why; SpeedButton10Click
    // checks again anyway.
    SpeedButton10->setEnabled(bool(services_.PickScreenColour));
    SpeedButton10->setToolTip(services_.PickScreenColour
                                  ? QStringLiteral("从屏幕上取色")
                                  : QStringLiteral("屏幕取色器不可用: 请用 \"背景\" 选择颜色"));

    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntOK->setGeometry(164, 140, 80, 26);
    BntOK->setDefault(true);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    BntCancel->setGeometry(252, 140, 80, 26);

    // The image size is read once here for the size label; BntOKClick reads the bitmap again.
    imageW_ = editor_.Bitmap().width();
    imageH_ = editor_.Bitmap().height();
    if (expandMode) {
        // Stored margins below zero are shown as 0.
        PixelWidth->setText(QString::number(std::max(0, settings_.ExpandCanvasW)));
        PixelHeight->setText(QString::number(std::max(0, settings_.ExpandCanvasH)));
    } else {
        PixelWidth->setText(QString::number(imageW_));
        PixelHeight->setText(QString::number(imageH_));
    }
    // A stored anchor outside 1..9 (for example 0 or 12) falls back to 5, the centre.
    const int pos =
        settings_.ExpandCanvasPos >= 1 && settings_.ExpandCanvasPos <= 9 ? settings_.ExpandCanvasPos : 5;
    SpeedButtons[size_t(pos - 1)]->setChecked(true);
    SetCanvasColour(FromTColor(settings_.ExpandCanvasColor));
    UpdateSizeLabel();
    PlaceDialog(*this, 346, 178, services_.Monitor);

    connect(PixelWidth, &QLineEdit::textChanged, this, [this] { Guarded([&] { UpdateSizeLabel(); }); });
    connect(PixelHeight, &QLineEdit::textChanged, this, [this] { Guarded([&] { UpdateSizeLabel(); }); });
    connect(CanvasBK, &QPushButton::clicked, this, [this] { Guarded([&] { CanvasBKClick(); }); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { Guarded([&] { SpeedButton10Click(); }); });
    connect(BntOK, &QPushButton::clicked, this, [this] { Guarded([&] { BntOKClick(); }); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// colour_ and the button's background both change only here, so they always agree.
void TExpandCanvas::SetCanvasColour(const QColor& c) {
    colour_ = c;
    CanvasBK->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

int TExpandCanvas::AnchorDown() const {
    // checkedId is -1 when no button is down, which the range check turns into 5.
    const int id = anchors_->checkedId();
    return id >= 1 && id <= 9 ? id : 5;
}

void TExpandCanvas::UpdateSizeLabel() {
    if (!ExpandMode) {
        SizeLabel->setText(QStringLiteral("%1 x %2").arg(imageW_).arg(imageH_));
        return;
    }
    // Summed in 64 bits; an unreadable edit counts as 0, so an 800-wide image with "40" typed
    // shows 840.
    const qint64 w = imageW_ + qint64(ReadWholeNumber(PixelWidth->text()).value_or(0));
    const qint64 h = imageH_ + qint64(ReadWholeNumber(PixelHeight->text()).value_or(0));
    SizeLabel->setText(QStringLiteral("%1 x %2").arg(w).arg(h));
}

void TExpandCanvas::CanvasBKClick() {
    // An empty result means no colour was chosen, and colour_ stays as it was.
    if (const auto c = services_.PickColour(this, colour_))
        SetCanvasColour(*c);
}

void TExpandCanvas::SpeedButton10Click() {
    if (!services_.PickScreenColour)
        return;
    if (const auto c = services_.PickScreenColour(this))
        SetCanvasColour(*c);
}

void TExpandCanvas::BntOKClick() {
    auto read = [](const QLineEdit* e) {
        const QString t = e->text().trimmed();
        // A blank edit reads as 0, so an empty field means no change in that direction in expand
        // mode; text that does not parse gives no value and is rejected below, as are negative
        // numbers.
        return ReadWholeNumber(t.isEmpty() ? QStringLiteral("0") : t);
    };
    const auto w = read(PixelWidth);
    if (!w || *w < 0) {
        services_.ShowInformation(this, QStringLiteral("无效的宽度!"));
        PixelWidth->setFocus();
        return;
    }
    const auto h = read(PixelHeight);
    if (!h || *h < 0) {
        services_.ShowInformation(this, QStringLiteral("无效的高度!"));
        PixelHeight->setFocus();
        return;
    }
    // Expand mode resizes when either margin is positive; size mode needs both sides positive, so
    // 500 × 0 stores the settings and closes without touching the image.
    const bool change = ExpandMode ? (*w > 0 || *h > 0) : (*w > 0 && *h > 0);
    const qint64 newW = ExpandMode ? qint64(editor_.Bitmap().width()) + *w : *w;
    const qint64 newH = ExpandMode ? qint64(editor_.Bitmap().height()) + *h : *h;
    // The size is checked in 64 bits before it is narrowed to int for ImageResize, and only when
    // there is a change.
    if (change && !imaging::IsAcceptableSize(newW, newH)) {
        services_.ShowInformation(this, TooLargeMessage());
        PixelWidth->setFocus();
        return;
    }
    // The settings are stored only after every check passed; the margins only in expand mode,
    // because in size mode the edits hold an absolute size.
    settings_.ExpandCanvasPos = AnchorDown();
    settings_.ExpandCanvasColor = ToTColor(colour_);
    if (ExpandMode) {
        settings_.ExpandCanvasW = *w;
        settings_.ExpandCanvasH = *h;
    }
    if (change) {
        // The anchor decides where the old image sits on the new canvas.
        const auto [ha, va] = AnchorAlignment(AnchorDown());
        auto& proc = editor_.Proc();
        // The processor's background is swapped for the chosen colour only around ImageResize and
        // put back afterwards, also when it throws, so the editor's own background is left
        // unchanged.
        const QColor previous = proc.Background;
        proc.Background = colour_;
        try {
            proc.ImageResize(int(newW), int(newH), ha, va);
        } catch (...) {
            proc.Background = previous;
            throw;
        }
        proc.Background = previous;
    }
    // Reached only after success; each failed check above returned with the dialog still open.
    accept();
}

bool ShowExpandCanvas(QWidget* parent, ImageView& editor, TProgramSettings& settings, bool expandMode,
                      const GeometryDialogServices& services) {
    TExpandCanvas dialog(editor, settings, expandMode, services, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zc

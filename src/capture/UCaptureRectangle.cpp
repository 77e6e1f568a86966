/*
 * Runs the rectangle selection over the frozen desktop. Overlay mouse and key hooks map positions
 * to frozen-image pixels and drive anchor_, current_, cross_ and bandCorner_. Until the first
 * press, the pointer moves the cross-hair; after it, the pointer moves the band corner and the
 * size label, and each change is collected as damage and repainted through Damage. LeftPress and
 * LeftRelease serve both the mouse and Enter/Space. A release away from the anchor calls Finish,
 * which erases the figures, copies the chosen part of FrozenScreen and hands it to the services'
 * callbacks.
 */
#include "capture/UCaptureRectangle.h"

#include "capture/UCaptureGeometry.h"
#include "capture/UCaptureZoomPanels.h"
#include "platform/PlatformApi.h"
#include "util/Guarded.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace zc {

namespace {

// The same five strings feed the panels' help labels and the text warm-up, so the warm-up draws
// exactly what the panels will show.
std::array<QString, 5> HelpLines() {
    return {QStringLiteral("- 点击并拖拽鼠标左键选择一个范围"),
            QStringLiteral("- 或: 点击一个点，然后移动鼠标到另一个点并点击，也可以定义一个范围。 (2 点选择)"),
            QStringLiteral("- Enter 或 Space 键确认"), QStringLiteral("- 方向键移动"),
            QStringLiteral("- 按 Esc 键取消")};
}

} // namespace

void TRectangleCapture::WarmUpText() {
    TCaptureZoomPanels::WarmUpText(HelpLines());
}

namespace {

// The key colour around shaped or decorated captures, RGB(17,77,177).
constexpr QRgb kCaptureKeyColour = 0xFF114DB1u;

} // namespace

TRectangleCapture::TRectangleCapture(QWidget* parent) : TFrozenScreenForm(parent) {
    setWindowTitle(QStringLiteral("Capture Rectangle"));
    setObjectName(QStringLiteral("RectangleCapture"));
    setCursor(Qt::CrossCursor);
    labelFont_ = QFont(QStringLiteral("Tahoma"));
    labelFont_.setPixelSize(11);
    // zoom_ is checked before every use below, so the form still works if the panels are not made.
    Guarded([&] { zoom_ = std::make_unique<TCaptureZoomPanels>(this, FrozenScreen, HelpLines()); });
}

TRectangleCapture::~TRectangleCapture() = default;

void TRectangleCapture::SetCaptureServices(TCaptureServices services) {
    services_ = std::move(services);
    // An empty monitor rectangle keeps the primary-screen placement that the panels' constructor
    // made.
    if (zoom_ && !services_.PanelMonitor.isEmpty())
        zoom_->PlaceOn(services_.PanelMonitor);
}

// Repaints only the part of the widget covering the given frozen-image area; an empty area
// schedules nothing.
void TRectangleCapture::Damage(const QRegion& imageArea) {
    if (!imageArea.isEmpty())
        update(overlay::ToWidget(FrozenScreen, imageArea));
}

QRegion TRectangleCapture::EraseCrosshair() {
    QRegion damage;
    // The cross-hair is removed by the same drawing at its last point; the result is the area of
    // the picture that changed.
    if (cross_)
        damage = XorCrosshair(FrozenScreen, *cross_);
    cross_.reset();
    return damage;
}

QRegion TRectangleCapture::EraseBand() {
    QRegion damage;
    // The band is erased only when both ends are known. The label's area gets the same 4-pixel
    // margin used when it was placed.
    if (anchor_ && bandCorner_)
        damage = XorBandOutline(FrozenScreen, NormalizedBand(*anchor_, *bandCorner_));
    bandCorner_.reset();
    if (!sizeLabel_.isNull())
        damage += sizeLabel_.adjusted(-4, -4, 4, 4);
    sizeLabel_ = QRect();
    return damage;
}

void TRectangleCapture::OverlayMouseMove(QPointF widgetPos) {
    const QPoint p = overlay::ToImage(FrozenScreen, widgetPos);
    if (zoom_)
        zoom_->Follow(p);
    QRegion damage;
    std::optional<QSize> band;
    if (!anchor_ && cross_ == p) {
        // Already drawn there (the activation asks again): nothing to repaint.
    } else if (!anchor_) {
        damage += EraseCrosshair();
        cross_ = p;
        damage += XorCrosshair(FrozenScreen, p);
    } else {
        // The old band is erased before the new one is drawn, so at any time the picture holds
        // exactly one outline.
        damage += EraseBand();
        current_ = p;
        bandCorner_ = p;
        damage += XorBandOutline(FrozenScreen, NormalizedBand(*anchor_, p));
        sizeText_ = SizeLabelText(*anchor_, p);
        const QFontMetrics fm(labelFont_);
        const QSize textSize(fm.horizontalAdvance(sizeText_), fm.height());
        // The label is as wide as the text's advance and as high as the font. The 4-pixel margin
        // on the damage also covers the shadow pixel that paintEvent draws right of and below it.
        sizeLabel_ = QRect(SizeLabelOrigin(*anchor_, p, textSize), textSize);
        damage += sizeLabel_.adjusted(-4, -4, 4, 4);
        // This stays nullopt while only the cross-hair shows, so the read-out has no size then.
        band = NormalizedBand(*anchor_, p).size();
    }
    Damage(damage);
    if (zoom_) {
        zoom_->SetReadout(RectangleReadout(p, band));
        zoom_->SetZoomCenter(p);
    }
}

void TRectangleCapture::OverlayMousePress(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        LeftPress(overlay::ToImage(FrozenScreen, overlay::ExactWidgetPos(this, e->position())));
}

void TRectangleCapture::OverlayLeftRelease(QMouseEvent* e) {
    LeftRelease(overlay::ToImage(FrozenScreen, overlay::ExactWidgetPos(this, e->position())));
}

void TRectangleCapture::LeftPress(QPoint p) {
    // The cross-hair goes for good once a corner is set.
    Damage(EraseCrosshair());
    // The first press fixes the anchor. A later press (second click, or Enter) only records
    // current_; the following release finishes.
    if (!anchor_) {
        anchor_ = p;
        current_.reset();
    } else {
        current_ = p;
    }
}

void TRectangleCapture::LeftRelease(QPoint p) {
    // A release with no anchor, as after a press of another button, is ignored.
    if (!anchor_)
        return;
    if (p == *anchor_) {
        // A click without dragging: two-point mode, the band follows the pointer until the
        // next click.
        current_.reset();
        return;
    }
    Finish(p);
}

void TRectangleCapture::Finish(QPoint corner) {
    current_ = corner;
    const QRect chosen = NormalizedBand(*anchor_, corner);
    if (services_.Settings && services_.Settings->UseCaption && services_.AskCaptionText) {
        // The prompt shows over the frozen screen, band still drawn; it needs the keyboard.
        if (zoom_)
            zoom_->HideBoth();
        platform::Platform().UngrabKeyboard();
        services_.AskCaptionText(this);
    }
    // The picture becomes the clean desktop again before anything is cut from it.
    Damage(EraseBand() + EraseCrosshair());
    Active = false;
    // Intersecting clips a band that reaches past the picture. If nothing is left, the image is
    // null: the effects are skipped, but it still goes to CloseWithResult.
    QImage result = FrozenScreen.copy(chosen.intersected(FrozenScreen.rect()));
    // A ratio of 1 measures the result in plain pixels, not in the frozen image's ratio.
    result.setDevicePixelRatio(1.0);
    if (services_.SetCaptureBackColor)
        services_.SetCaptureBackColor(ToTColor(kCaptureKeyColour));
    if (!result.isNull()) {
        if (services_.ApplyEdgeEffects)
            services_.ApplyEdgeEffects(result);
        if (services_.ApplyCaption)
            services_.ApplyCaption(result);
    }
    CloseWithResult(std::move(result));
}

void TRectangleCapture::OverlayKeyPress(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // Enter acts as a press at the pointer, and then as a release. If the pointer has not
        // moved between the two keys, the release lands on the anchor and only keeps two-point
        // mode.
        const QPoint p = overlay::CursorClientPos(this, FrozenScreen);
        if (!anchor_)
            LeftPress(p);
        else
            LeftRelease(p);
        break;
    }
    default:
        // Non-arrow keys fall through here too; the mover ignores them, and its result is unused.
        overlay::MovePointerByArrowKey(e);
        break;
    }
}

TFrozenScreenForm::TFirstFeedback TRectangleCapture::FirstFeedback() const {
    // The figures are drawn into the picture; the size label is painted over it.
    TFirstFeedback f;
    // The cross-hair covers one full-width row and one full-height column of the picture.
    if (cross_)
        f.inPicture += QRegion(QRect(0, cross_->y(), FrozenScreen.width(), 1)) +
                       QRegion(QRect(cross_->x(), 0, 1, FrozenScreen.height()));
    if (anchor_ && bandCorner_) {
        const QRect b = NormalizedBand(*anchor_, *bandCorner_);
        // The band outline is the rectangle minus its interior. For example, a 10×6 band keeps 60
        // − 8×4 = 28 pixels.
        f.inPicture += QRegion(b) - QRegion(b.adjusted(1, 1, -1, -1));
    }
    if (!sizeLabel_.isNull())
        f.painted = overlay::ToWidget(FrozenScreen, QRegion(sizeLabel_.adjusted(-4, -4, 4, 4)));
    return f;
}

void TRectangleCapture::paintEvent(QPaintEvent* e) {
    Guarded([&] {
        QPainter p(this);
        overlay::PaintFrozen(p, FrozenScreen, e->region());
        // Only the frozen picture is needed when no label exists.
        if (sizeLabel_.isNull())
            return;
        // The size label lives on the screen only: black on white with a grey one-pixel
        // shadow below and to the right.
        const QRegion label = overlay::ToWidget(FrozenScreen, sizeLabel_.adjusted(0, 0, 1, 1));
        if (!e->region().intersects(label))
            return;
        const double ratio = overlay::PixelRatio(FrozenScreen);
        // The scale lets sizeLabel_, which is in frozen-image pixels, be drawn directly.
        p.scale(1.0 / ratio, 1.0 / ratio);
        p.fillRect(sizeLabel_, Qt::white);
        p.setFont(labelFont_);
        p.setPen(Qt::black);
        p.drawText(sizeLabel_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, sizeText_);
        const QColor shadow(150, 150, 150);
        p.fillRect(QRect(sizeLabel_.left(), sizeLabel_.bottom() + 1, sizeLabel_.width(), 1), shadow);
        // The shadow column is one pixel taller than the label, so it also fills the corner pixel
        // below and to the right.
        p.fillRect(QRect(sizeLabel_.right() + 1, sizeLabel_.top(), 1, sizeLabel_.height() + 1), shadow);
    });
}

} // namespace zc

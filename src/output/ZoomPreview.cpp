/*
 * Shows a picture scaled by a percentage zoom: centred when it is smaller than the widget,
 * otherwise offset by a scroll position in zoomed view pixels. SetImage picks a starting zoom only
 * for the first picture, the wheel changes zoom in steps of 100 between min(100, fit) and 5000,
 * and a left-button drag moves the scroll position. After every change to the picture, zoom,
 * scroll or size, ClampScroll keeps the scroll inside the zoomed picture. UpdateCursor then shows
 * an arrow when the whole picture fits and a hand when there is something to drag.
 */
#include "output/ZoomPreview.h"

#include "view/Cursors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace zc {

ZoomPreview::ZoomPreview(QWidget* parent) : QWidget(parent) {
    // Without tracking, mouseMoveEvent would only arrive while a button is held, so hovering would
    // not take the focus.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ZoomPreview::SetImage(const QImage& image) {
    const bool first = image_.isNull();
    image_ = image;
    // `first` is read before the assignment, so it is true only while no picture has been set yet,
    // or after a null one.
    if (first) // a new encoding keeps the user's zoom; the first shows the whole picture
        zoom_ = std::min(100.0, FitZoom());
    ClampScroll();
    UpdateCursor();
    update();
}

void ZoomPreview::SetBackground(const QColor& colour) {
    background_ = colour;
    update();
}

double ZoomPreview::FitZoom() const {
    if (image_.isNull() || image_.width() <= 0 || image_.height() <= 0)
        return 100;
    // Takes the smaller of the two axis ratios so both sides fit: an 800x600 view and a 1600x900
    // picture give min(0.667, 0.5) * 100 = 50.
    return std::min(5000.0,
                    std::min(double(height()) / image_.height(), double(width()) / image_.width()) * 100);
}

bool ZoomPreview::WholeImageFits() const {
    // The half-pixel allowance lets a picture shown exactly at FitZoom count as fitting despite
    // rounding in the division.
    return image_.width() * zoom_ / 100 <= width() + 0.5 && image_.height() * zoom_ / 100 <= height() + 0.5;
}

void ZoomPreview::ClampScroll() {
    const double w = image_.width() * zoom_ / 100, h = image_.height() * zoom_ / 100;
    // The range is [0, zoomed width − view width], or just 0 when the zoomed picture is narrower
    // than the view.
    scroll_.setX(std::clamp(scroll_.x(), 0.0, std::max(0.0, w - width())));
    scroll_.setY(std::clamp(scroll_.y(), 0.0, std::max(0.0, h - height())));
}

void ZoomPreview::UpdateCursor() {
    if (WholeImageFits())
        setCursor(Qt::ArrowCursor);
    else
        setCursor(CursorById(dragging_ ? crCloseHand : crOpenHand));
}

void ZoomPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background_);
    if (image_.isNull())
        return;
    const double w = image_.width() * zoom_ / 100, h = image_.height() * zoom_ / 100;
    // A picture smaller than the view sits in its middle.
    const double x = w < width() ? (width() - w) / 2 : -scroll_.x();
    const double y = h < height() ? (height() - h) / 2 : -scroll_.y();
    // Smoothing only when shrinking; at 100 % and above, pixels stay sharp squares.
    p.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100);
    p.drawImage(QRectF(x, y, w, h), image_);
}

void ZoomPreview::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units, so a delta smaller than one notch gives 0 and is ignored.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0 || image_.isNull())
        return;
    // Towards the user (a negative delta) enlarges; the view's centre stays where it is.
    const double before = zoom_;
    const double low = std::min(100.0, FitZoom());
    // One notch towards the user (notches −1) takes 100 to 200; one notch away from 200 falls to
    // 100, or to `low` if that is higher.
    zoom_ = std::clamp(zoom_ - notches * 100.0, low, 5000.0);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // scroll_ + centre is the zoomed-picture point under the view centre, and scaling it keeps
    // that point there. In an 800-wide view at scroll x 0, going from 100 to 200 gives (0 + 400) *
    // 2 − 400 = 400.
    scroll_ = (scroll_ + centre) * (zoom_ / before) - centre;
    ClampScroll();
    UpdateCursor();
    update();
    event->accept();
}

void ZoomPreview::mousePressEvent(QMouseEvent* event) {
    // A drag starts only when the picture overflows the view; otherwise there is nothing to
    // scroll.
    if (event->button() != Qt::LeftButton || WholeImageFits())
        return;
    dragging_ = true;
    dragFrom_ = event->position().toPoint();
    UpdateCursor();
}

void ZoomPreview::mouseMoveEvent(QMouseEvent* event) {
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (!dragging_)
        return;
    const QPoint at = event->position().toPoint();
    // Moving the pointer right lowers the scroll, so the picture follows the pointer.
    scroll_ -= QPointF(at - dragFrom_);
    dragFrom_ = at;
    ClampScroll();
    update();
}

void ZoomPreview::mouseReleaseEvent(QMouseEvent*) {
    // Any button release ends the drag, not only the left one.
    dragging_ = false;
    UpdateCursor();
}

void ZoomPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new size changes both the largest scroll and whether the picture fits, so both are checked
    // again.
    ClampScroll();
    UpdateCursor();
}

} // namespace zc

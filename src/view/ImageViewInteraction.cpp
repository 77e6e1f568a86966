// Left-button interaction of the image view: pan, drawing, moving and resizing a
// selection, the freehand outline and the zoom rectangle; auto-scroll at the edges.
#include "util/Guarded.h"
#include "view/ImageView.h"
#include "view/UZoomSteps.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace zc {

namespace {
// A press counts as on a handle within kHandleSize / 2 + 1 = 4 view pixels of its centre on each
// axis, which is a 9 × 9 square.
constexpr int kHandleSize = 7;
}

// QRect's right() and bottom() are inclusive, so the +1 carries the view rectangle to the far side
// of the last bitmap pixel. A box spanning pixels 10..19 gives view edges at the positions of
// pixels 10 and 20.
QRectF ImageView::SelectionRectOnView() const {
    const QRect b = sel_.ShapeBox();
    return QRectF(QPointF(XBmp2Scr(b.left()), YBmp2Scr(b.top())),
                  QPointF(XBmp2Scr(b.right() + 1), YBmp2Scr(b.bottom() + 1)));
}

// Handles 0..7: corners clockwise from the top-left, then the edge middles.
std::array<QPointF, 8> ImageView::SelectionHandles() const {
    const QRectF r = SelectionRectOnView();
    return {r.topLeft(),
            r.topRight(),
            r.bottomRight(),
            r.bottomLeft(),
            QPointF(r.center().x(), r.top()),
            QPointF(r.right(), r.center().y()),
            QPointF(r.center().x(), r.bottom()),
            QPointF(r.left(), r.center().y())};
}

// Handles are tested in index order, so on a tiny selection where handles overlap, a corner wins
// over an edge middle. -1 is returned in the same cases in which PaintSelection draws no handles.
int ImageView::HandleAt(QPoint v) const {
    if (!sel_.IsSelected() || sel_.IsInverted() || sel_.shape() == imaging::SelectionArea::Shape::Polygon)
        return -1;
    const std::array<QPointF, 8> pts = SelectionHandles();
    for (int i = 0; i < 8; ++i)
        if (std::abs(v.x() - pts[i].x()) <= kHandleSize / 2 + 1 &&
            std::abs(v.y() - pts[i].y()) <= kHandleSize / 2 + 1)
            return i;
    return -1;
}

// During a new shape the mode alone decides, so a rectangle drawn over an old ellipse becomes a
// rectangle. Moving or resizing keeps the existing ellipse an ellipse in either select mode.
void ImageView::SetShape(const QRect& box) {
    if (mode_ == MouseMode::SelectEllipse ||
        (drag_ != Drag::NewShape && sel_.shape() == imaging::SelectionArea::Shape::Ellipse))
        sel_.SetEllipse(box);
    else
        sel_.SetRectangle(box);
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    Guarded([&] {
        const QPoint v = event->position().toPoint();
        // ViewMouseDown is emitted for every button, before the left-button and empty-image
        // checks.
        emit ViewMouseDown(event->button(), event->modifiers(), v);
        if (event->button() != Qt::LeftButton || image_.isNull())
            return;
        // The press-time view point, scroll position, bitmap point and selection box are kept, so
        // each drag step is computed afresh from them and no error builds up.
        pressView_ = lastView_ = v;
        pressViewX_ = viewX_;
        pressViewY_ = viewY_;
        pressBitmap_ = BitmapPointAt(v, true);
        pressBox_ = sel_.ShapeBox();
        dragMoved_ = false;
        switch (mode_) {
        case MouseMode::Pan:
            drag_ = Drag::Pan;
            break;
        case MouseMode::ZoomRect:
            drag_ = Drag::ZoomRect;
            break;
        case MouseMode::SelectPolygon:
            drag_ = Drag::Polygon;
            // The freehand outline starts at the press point.
            polygon_ = QPolygon({pressBitmap_});
            emit SelectionChanging();
            break;
        case MouseMode::SelectRect:
        case MouseMode::SelectEllipse: {
            // Handles come first, so a press on a handle resizes even though that point also lies
            // inside the shape.
            handle_ = HandleAt(v);
            const QPoint b = BitmapPointAt(v, false);
            if (handle_ >= 0)
                drag_ = Drag::Resize;
            else if (sel_.IsSelected() && !sel_.IsInverted() && sel_.Contains(b.x(), b.y(), image_.size()))
                drag_ = Drag::Move;
            else
                drag_ = Drag::NewShape;
            break;
        }
        }
    });
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    Guarded([&] {
        const QPoint v = event->position().toPoint();
        // Moves without a drag, or without the left button held, only emit ViewMouseMove.
        if (drag_ != Drag::None && (event->buttons() & Qt::LeftButton)) {
            lastView_ = v;
            DragTo(v);
            const bool outside = !viewport()->rect().contains(v);
            // Only selection drags auto-scroll; a pan or zoom rectangle outside the viewport does
            // not.
            const bool selecting = drag_ == Drag::NewShape || drag_ == Drag::Move || drag_ == Drag::Resize ||
                                   drag_ == Drag::Polygon;
            if (outside && selecting && !autoScrollTimer_.isActive())
                autoScrollTimer_.start();
            else if (!outside)
                autoScrollTimer_.stop();
        }
        emit ViewMouseMove(event->buttons(), event->modifiers(), v);
    });
}

void ImageView::DragTo(QPoint v) {
    // Movement under 2 pixels (Manhattan) still counts as a click, which FinishDrag treats
    // differently. Once set, the flag stays set until the next press.
    if ((v - pressView_).manhattanLength() >= 2)
        dragMoved_ = true;
    const QPoint b = BitmapPointAt(v, true);
    switch (drag_) {
    case Drag::Pan:
        // Moving the pointer 30 pixels right sets the scroll X to its press value minus 30, so the
        // image follows the pointer.
        SetViewXY(pressViewX_ + pressView_.x() - v.x(), pressViewY_ + pressView_.y() - v.y());
        break;
    case Drag::NewShape:
        if (!dragMoved_)
            return;
        // normalized() lets the drag go in any direction from the press point.
        SetShape(QRect(pressBitmap_, b).normalized());
        emit SelectionChanging();
        Update();
        break;
    case Drag::Move: {
        if (!dragMoved_)
            return;
        const QPoint raw = BitmapPointAt(v, false);
        // The offset between two bitmap points is applied to pressBox_, not to the current box.
        // This way the shape tracks the pointer exactly.
        QRect moved = pressBox_.translated(raw - BitmapPointAt(pressView_, false));
        // Keep at least part of the selection on the image.
        moved.moveLeft(std::clamp(moved.left(), -moved.width() + 1, image_.width() - 1));
        // For a 50-pixel-wide box on a 200-pixel image, left is held between -49 and 199, so at
        // least one column stays on the image.
        moved.moveTop(std::clamp(moved.top(), -moved.height() + 1, image_.height() - 1));
        // Translate takes a relative offset, so the move is the difference from where the box is
        // now.
        sel_.Translate(moved.left() - sel_.ShapeBox().left(), moved.top() - sel_.ShapeBox().top());
        emit SelectionChanging();
        Update();
        break;
    }
    case Drag::Resize: {
        // Each handle moves only its own edges: 0 moves left and top, 5 moves only right.
        // normalized() lets a drag past the opposite edge flip the box.
        QRect r = pressBox_;
        const int h = handle_;
        if (h == 0 || h == 3 || h == 7)
            r.setLeft(b.x());
        if (h == 1 || h == 2 || h == 5)
            r.setRight(b.x());
        if (h == 0 || h == 1 || h == 4)
            r.setTop(b.y());
        if (h == 2 || h == 3 || h == 6)
            r.setBottom(b.y());
        SetShape(r.normalized());
        emit SelectionChanging();
        Update();
        break;
    }
    case Drag::Polygon:
        // A point repeating the last one is not added, so holding still does not grow the outline.
        if (polygon_.isEmpty() || polygon_.last() != b) {
            polygon_ << b;
            Update();
        }
        break;
    case Drag::ZoomRect:
        // The rectangle itself is drawn by PaintSelection from pressView_ and lastView_.
        Update();
        break;
    case Drag::None:
        break;
    }
}

void ImageView::AutoScrollTick() {
    if (drag_ == Drag::None) {
        autoScrollTimer_.stop();
        return;
    }
    const QRect r = viewport()->rect();
    // dx and dy are how far the last pointer position lies beyond the viewport. A pointer 100
    // pixels left of it gives dx = -100, clamped to a 40-pixel scroll this tick.
    const int dx = lastView_.x() < r.left()    ? lastView_.x() - r.left()
                   : lastView_.x() > r.right() ? lastView_.x() - r.right()
                                               : 0;
    const int dy = lastView_.y() < r.top()      ? lastView_.y() - r.top()
                   : lastView_.y() > r.bottom() ? lastView_.y() - r.bottom()
                                                : 0;
    if (dx == 0 && dy == 0) {
        autoScrollTimer_.stop();
        return;
    }
    SetViewXY(viewX_ + std::clamp(dx, -40, 40), viewY_ + std::clamp(dy, -40, 40));
    // Re-applying the drag at the unchanged pointer makes the shape follow the content that
    // scrolled under it.
    DragTo(lastView_);
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    Guarded([&] {
        const QPoint v = event->position().toPoint();
        // ViewMouseUp goes out for every release; only a left release during a drag ends it.
        if (event->button() == Qt::LeftButton && drag_ != Drag::None)
            FinishDrag(v);
        emit ViewMouseUp(event->button(), event->modifiers(), v);
    });
}

void ImageView::FinishDrag(QPoint v) {
    autoScrollTimer_.stop();
    const Drag d = drag_;
    // drag_ is cleared before any repaint below, so PaintSelection no longer draws the outline or
    // rectangle being dragged.
    drag_ = Drag::None;
    switch (d) {
    case Drag::NewShape:
        if (!dragMoved_) {
            if (sel_.IsSelected())
                Deselect(); // a click beside the selection drops it
        } else {
            // SelectionChanging is sent during the drag, and SelectionChange only once at the end.
            emit SelectionChange();
        }
        break;
    case Drag::Move:
    case Drag::Resize:
        if (dragMoved_)
            emit SelectionChange();
        break;
    case Drag::Polygon:
        // The outline is committed however short it is, then dropped.
        SelectPolygon(polygon_);
        polygon_.clear();
        break;
    case Drag::ZoomRect: {
        // This repaint erases the dashed rectangle.
        Update();
        const QRect r = QRect(pressView_, v).normalized();
        // A rectangle under 3 view pixels in either direction is taken as a click and changes
        // nothing.
        if (r.width() < 3 || r.height() < 3)
            break;
        const QPoint a = BitmapPointAt(r.topLeft(), false), b = BitmapPointAt(r.bottomRight(), false);
        const QRect bm = QRect(a, b).normalized();
        const double z = ZoomToShow(bm.width(), bm.height(), viewport()->width(), viewport()->height());
        // The +1 accounts for the inclusive right edge: pixels 10..29 give a centre of 20.
        const QPointF centre((bm.left() + bm.right() + 1) / 2.0, (bm.top() + bm.bottom() + 1) / 2.0);
        LockUpdate();
        zoom_ = z;
        // zoom_ and the scroll bars are updated before the scroll position is set, so the position
        // is applied against the new zoom.
        SyncScrollBars();
        // The bitmap centre times the scale, less half the viewport, puts that centre in the
        // middle of the view.
        SetViewXY(int(std::lround(centre.x() * Scale() - viewport()->width() / 2.0)),
                  int(std::lround(centre.y() * Scale() - viewport()->height() / 2.0)));
        UnlockUpdate();
        emit ViewChange();
        break;
    }
    case Drag::Pan:
    case Drag::None:
        break;
    }
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    Guarded([&] {
        // For other buttons the second click of a double click is handled as an ordinary press.
        if (event->button() == Qt::LeftButton)
            emit ViewDblClick(event->position().toPoint());
        else
            mousePressEvent(event);
    });
}

} // namespace zc

/*
 * Holds a selection as a shape kind, a box, an optional polygon and an invert flag. It turns that
 * into a bounding box, a painter path, a greyscale mask or a single-pixel test. Every setter
 * starts from Clear, so no stale polygon or inversion survives a new shape. BoundingBox drives
 * both Mask and Contains: an inverted selection spans the whole image, any other the shape's box
 * clipped to the image.
 */
#include "imaging/SelectionArea.h"

#include "imaging/ImageSnapshots.h"

#include <QPainter>
#include <QPen>

namespace zc::imaging {

void SelectionArea::Clear() {
    shape_ = Shape::None;
    inverted_ = false;
    box_ = {};
    polygon_.clear();
    polygonPoints_ = 0;
}

void SelectionArea::SetRectangle(const QRect& box) {
    Clear();
    // Normalising lets a box dragged towards the top left still count. A box of zero width or
    // height leaves the selection cleared.
    const QRect b = box.normalized();
    if (b.width() < 1 || b.height() < 1)
        return;
    shape_ = Shape::Rectangle;
    box_ = b;
}

void SelectionArea::SetEllipse(const QRect& box) {
    // Reuses the rectangle's checks, so an empty box leaves the shape None instead of an ellipse.
    SetRectangle(box);
    if (shape_ == Shape::Rectangle)
        shape_ = Shape::Ellipse;
}

void SelectionArea::SetPolygon(const QPolygon& points) {
    Clear();
    // The count is stored before the checks, so it survives an outline that gets rejected.
    polygonPoints_ = int(points.size());
    if (points.size() < 3)
        return;
    const QRect b = points.boundingRect();
    // Rejects only outlines whose points all fall on one pixel. Three points along a 10-pixel line
    // are still accepted.
    if (b.width() < 2 && b.height() < 2)
        return;
    shape_ = Shape::Polygon;
    polygon_ = points;
    box_ = b;
}

void SelectionArea::Invert() {
    // A None selection is never marked as inverted.
    if (IsSelected())
        inverted_ = !inverted_;
}

void SelectionArea::Translate(int dx, int dy) {
    box_.translate(dx, dy);
    polygon_.translate(dx, dy);
}

QRect SelectionArea::BoundingBox(QSize image) const {
    const QRect all(QPoint(0, 0), image);
    if (!IsSelected())
        return {};
    if (inverted_)
        return all;
    return box_.intersected(all);
}

QPainterPath SelectionArea::OutlinePath() const {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // The QRect's width and height cover the pixels' outer edges. Example: box (2, 3) of size 4×5
    // spans 2 .. 6 by 3 .. 8.
    const QRectF r(box_.x(), box_.y(), box_.width(), box_.height());
    switch (shape_) {
    case Shape::Rectangle:
        path.addRect(r);
        break;
    case Shape::Ellipse:
        path.addEllipse(r);
        break;
    case Shape::Polygon: {
        QPolygonF p;
        p.reserve(polygon_.size() + 1);
        // Polygon points go to pixel centres, and winding fill makes the loops of a self-crossing
        // outline count as inside.
        for (const QPoint& pt : polygon_)
            p << QPointF(pt.x() + 0.5, pt.y() + 0.5);
        path.addPolygon(p);
        path.closeSubpath();
        break;
    }
    case Shape::None:
        break;
    }
    return path;
}

QImage SelectionArea::Mask(QSize image) const {
    const QRect bb = BoundingBox(image);
    if (bb.isEmpty())
        return {};
    QImage mask(bb.size(), QImage::Format_Grayscale8);
    RequireAllocated(mask);
    // A plain rectangle's bounding box is exactly the selection, so the mask is all 255 without
    // painting.
    if (shape_ == Shape::Rectangle && !inverted_) {
        mask.fill(255);
        return mask;
    }
    // Inverted: starts white and paints the shape black; otherwise the reverse. Without
    // antialiasing every mask pixel is exactly 0 or 255.
    mask.fill(inverted_ ? 255 : 0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(-bb.x(), -bb.y());
    const QColor ink = inverted_ ? QColor(0, 0, 0) : QColor(255, 255, 255);
    // The traced pixels of a freehand outline belong to it: stroke them as well as fill.
    p.setPen(shape_ == Shape::Polygon ? QPen(ink, 0) : QPen(Qt::NoPen));
    p.setBrush(ink);
    p.drawPath(OutlinePath());
    return mask;
}

bool SelectionArea::Contains(int x, int y, QSize image) const {
    const QRect bb = BoundingBox(image);
    if (!bb.contains(x, y))
        return false;
    if (IsRectangular())
        return true;
    // Tests the pixel centre and flips the result for an inverted selection. Example: a point
    // inside an inverted ellipse gives true ≠ true, so false.
    const bool inShape = OutlinePath().contains(QPointF(x + 0.5, y + 0.5));
    return inShape != inverted_;
}

} // namespace zc::imaging

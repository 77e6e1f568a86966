#pragma once
// The selected part of an image: a rectangle, an ellipse inscribed in a rectangle, or a
// freehand polygon, optionally inverted. Coordinates are bitmap pixels; a rectangle's
// corners are inclusive (x1..x2 covers x2 − x1 + 1 columns).
#include <QImage>
#include <QPainterPath>
#include <QPolygon>
#include <QRect>

namespace zc::imaging {

class SelectionArea {
  public:
    enum class Shape { None, Rectangle, Ellipse, Polygon };

    Shape shape() const { return shape_; }
    bool IsSelected() const { return shape_ != Shape::None; }
    bool IsInverted() const { return inverted_; }
    // Needs no mask: a plain, not inverted rectangle.
    bool IsRectangular() const { return shape_ == Shape::Rectangle && !inverted_; }

    void Clear();
    // Rectangle or ellipse within the inclusive box; a box of no area clears.
    void SetRectangle(const QRect& box);
    void SetEllipse(const QRect& box);
    // Freehand outline; fewer than three points give no area and clear the selection,
    // but the point count still reads as drawn so a single click can be told apart.
    void SetPolygon(const QPolygon& points);
    void Invert();
    // Moves the shape by whole pixels.
    void Translate(int dx, int dy);

    // The drawn shape before inversion, in bitmap coordinates.
    const QRect& ShapeBox() const { return box_; }
    const QPolygon& Polygon() const { return polygon_; }
    int PolygonPointCount() const { return polygonPoints_; }
    void SetPolygonPointCount(int n) { polygonPoints_ = n; }

    // Bounding box of the selected pixels within an image of `image` size; empty when none.
    QRect BoundingBox(QSize image) const;
    // 255 for selected pixels, 0 elsewhere, covering BoundingBox(image).
    QImage Mask(QSize image) const;
    // Outline as a path in bitmap coordinates (pixel edges), before inversion.
    QPainterPath OutlinePath() const;
    bool Contains(int x, int y, QSize image) const;

  private:
    Shape shape_ = Shape::None;
    bool inverted_ = false;
    QRect box_;
    QPolygon polygon_;
    int polygonPoints_ = 0;
};

} // namespace zc::imaging

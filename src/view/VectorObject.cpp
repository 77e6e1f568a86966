/*
 * Holds the geometry and text of a drawn object. Its box is stored as Left/Top/Right/Bottom bitmap
 * pixels that may be reversed, which Bounds normalizes. Polyline points are stored as fractions of
 * the box, so moving or resizing the box carries them along. Hit tests per kind, PaintBounds
 * widens the box for pen, arrow head and shadow, and the text document is made lazily and shared
 * between plain copies unless Clone is used.
 */
#include "view/VectorObject.h"

#include <QLineF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace zc {
namespace {

double SegmentDistance(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    // The projection of p onto the segment is clamped to its ends. When a equals b, t is 0 and the
    // distance is to a.
    double t = len2 > 0 ? ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return QLineF(p, a + t * d).length();
}

} // namespace

QRect VectorObject::Bounds() const {
    return QRect(QPoint(std::min(Left, Right), std::min(Top, Bottom)),
                 QPoint(std::max(Left, Right), std::max(Top, Bottom)));
}

void VectorObject::MoveBy(int dx, int dy) {
    Left += dx;
    Right += dx;
    Top += dy;
    Bottom += dy;
}

void VectorObject::SetBox(const QRect& box) {
    const QRect b = box.normalized();
    if (Kind == VectorKind::Line) {
        // A line keeps its direction: with Left 50 and Right 10 beforehand, a box spanning 0..20
        // gives Left 20 and Right 0.
        const bool flipX = Left > Right, flipY = Top > Bottom;
        Left = flipX ? b.right() : b.left();
        Right = flipX ? b.left() : b.right();
        Top = flipY ? b.bottom() : b.top();
        Bottom = flipY ? b.top() : b.bottom();
        return;
    }
    Left = b.left();
    Top = b.top();
    Right = b.right();
    Bottom = b.bottom();
}

QPolygonF VectorObject::AbsolutePoints() const {
    const QRect b = Bounds();
    QPolygonF out;
    out.reserve(Points.size());
    for (const QPointF& f : Points)
        out << QPointF(b.left() + 0.5 + f.x() * (b.width() - 1), b.top() + 0.5 + f.y() * (b.height() - 1));
    return out;
}

void VectorObject::SetAbsolutePoints(const QPolygonF& points) {
    // Points are cleared first; an empty input leaves the box as it was.
    Points.clear();
    if (points.isEmpty())
        return;
    const QRectF r = points.boundingRect();
    const QRect b(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
                  QPoint(int(std::floor(r.right())), int(std::floor(r.bottom()))));
    Left = b.left();
    Top = b.top();
    Right = b.right();
    Bottom = b.bottom();
    // Flooring the bounds puts the box on the pixels holding the extreme points. w and h are at
    // least 1, so a single-column outline does not divide by zero. This inverts AbsolutePoints.
    const double w = std::max(1, b.width() - 1), h = std::max(1, b.height() - 1);
    for (const QPointF& p : points)
        Points << QPointF(std::clamp((p.x() - 0.5 - b.left()) / w, 0.0, 1.0),
                          std::clamp((p.y() - 0.5 - b.top()) / h, 0.0, 1.0));
}

bool VectorObject::Hit(QPointF p, double tolerance) const {
    const QRect b = Bounds();
    const QRectF box(b.left(), b.top(), b.width(), b.height());
    // reach adds half the pen width, so a thick line is picked along its full drawn width.
    const double reach = tolerance + PenWidth / 2.0;
    switch (Kind) {
    case VectorKind::Line:
        return SegmentDistance(p, QPointF(Left + 0.5, Top + 0.5), QPointF(Right + 0.5, Bottom + 0.5)) <=
               reach;
    case VectorKind::Polyline: {
        const QPolygonF pts = AbsolutePoints();
        // A single point is picked like a dot.
        if (pts.size() == 1)
            return QLineF(p, pts[0]).length() <= reach;
        for (int i = 1; i < pts.size(); ++i)
            if (SegmentDistance(p, pts[i - 1], pts[i]) <= reach)
                return true;
        return false;
    }
    case VectorKind::Ellipse: {
        const QPointF c = box.center();
        const double rx = box.width() / 2, ry = box.height() / 2;
        // A flat ellipse falls back to its widened box.
        if (rx <= 0 || ry <= 0)
            return box.adjusted(-reach, -reach, reach, reach).contains(p);
        // Radial distance to the outline, good enough for picking.
        const double dx = p.x() - c.x(), dy = p.y() - c.y();
        const double k = std::sqrt(dx * dx / (rx * rx) + dy * dy / (ry * ry));
        // |k − 1| scaled by the smaller radius approximates the distance to the outline.
        const double toOutline = std::abs(k - 1) * std::min(rx, ry);
        if (BrushSolid && k <= 1)
            return true;
        return toOutline <= reach;
    }
    case VectorKind::Box:
        if (!BrushSolid && !Highlight) {
            const QRectF outer = box.adjusted(-reach, -reach, reach, reach);
            const QRectF inner = box.adjusted(reach, reach, -reach, -reach);
            // A hollow box is picked only on its frame. When the box is thinner than twice reach,
            // inner is invalid and the whole widened box counts.
            return outer.contains(p) && !(inner.isValid() && inner.contains(p));
        }
        [[fallthrough]];
    case VectorKind::TextBox:
    case VectorKind::Picture:
        // Filled or highlighting boxes, text boxes and pictures are picked anywhere in the box
        // plus tolerance, without pen width.
        return box.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(p);
    }
    return false;
}

QRect VectorObject::PaintBounds() const {
    // A pen of 4 with an arrow end gives 2 + 2 + 16 + 12 = 32 pixels of margin. A shadow adds its
    // offset copy widened by 3 × radius + 2.
    int margin = PenWidth / 2 + 2;
    if (Kind == VectorKind::TextBox)
        margin = BorderWidth / 2 + 2;
    if (Kind == VectorKind::Line && End == VectorEnd::Arrow)
        margin += 4 * PenWidth + 12;
    QRect r = Bounds().adjusted(-margin, -margin, margin, margin);
    if (Shadow.Enabled) {
        const int blur = int(std::ceil(Shadow.Radius * 3)) + 2;
        r |= r.translated(Shadow.OffsetX, Shadow.OffsetY).adjusted(-blur, -blur, blur, blur);
    }
    return r;
}

VectorObject VectorObject::Clone() const {
    VectorObject o = *this;
    // A plain copy shares the document pointer; Clone gives the copy its own document, so editing
    // it leaves the original untouched.
    if (Text)
        o.Text.reset(Text->clone());
    return o;
}

QTextDocument* VectorObject::Document() {
    // Font, colour, alignment and spacing are read only here, when the document is first made.
    if (!Text) {
        Text = std::make_shared<QTextDocument>();
        Text->setDocumentMargin(2);
        Text->setDefaultFont(TextFont);
        QTextCursor c(Text.get());
        QTextCharFormat cf;
        cf.setFont(TextFont);
        cf.setForeground(QColor(TextColor));
        QTextBlockFormat bf;
        bf.setAlignment(TextAlign);
        bf.setLineHeight(LineSpacing, QTextBlockFormat::LineDistanceHeight);
        c.setBlockFormat(bf);
        c.setBlockCharFormat(cf);
        c.setCharFormat(cf);
    }
    return Text.get();
}

void VectorObject::SetLineSpacing(int spacing) {
    LineSpacing = spacing;
    if (!Text)
        return;
    QTextCursor c(Text.get());
    // Merging over the whole document sets line height on every block and leaves the rest of each
    // block's format as it was.
    c.select(QTextCursor::Document);
    QTextBlockFormat bf;
    bf.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);
    c.mergeBlockFormat(bf);
}

QString VectorObject::PlainText() const {
    // Without a document the text is empty.
    return Text ? Text->toPlainText() : QString();
}

} // namespace zc

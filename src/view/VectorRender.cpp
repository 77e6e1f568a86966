/*
 * Draws vector objects into a bitmap. PaintVectorShape dispatches on the kind to helpers for
 * lines, text boxes and the plain shapes. RenderVectorSprite paints that shape into an image
 * covering the object's reach. When a shadow is on, it paints an offset copy into a mask, blurs
 * it, scales its alpha by the intensity and lays the shape on top. RenderVectorObject composites
 * the sprite at the object's transparency and, for a highlighter box, then ANDs the pixels under
 * it. Objects are passed without const because the sprite clamps their values in place and text
 * layout sets the document's width.
 */
#include "view/VectorRender.h"

#include <QAbstractTextDocumentLayout>
#include <QLineF>
#include <QPainterPath>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zc {
namespace {

// Shrinks the box by half the pen on each side so that a stroke centred on the path stays inside
// it. A 10×10 box at 0,0 with pen 4 gives the rectangle 2,2 of size 6×6, whose stroke covers 0 to
// 10. The size stays non-negative when the pen is wider than the box.
QRectF InsetBox(const QRect& b, double pen) {
    const double h = pen / 2;
    return QRectF(b.left() + h, b.top() + h, std::max(0.0, b.width() - pen), std::max(0.0, b.height() - pen));
}

// The corner radius is half of kRoundCorner, matching a corner ellipse kRoundCorner across.
void AddBoxPath(QPainterPath& path, const QRectF& r, bool rounded) {
    if (rounded)
        path.addRoundedRect(r, kRoundCorner / 2.0, kRoundCorner / 2.0);
    else
        path.addRect(r);
}

// A width of 0 or less still gives a 1-pixel pen, so callers that must draw nothing at width 0
// test it themselves. Miter joins keep box corners square.
QPen SolidPen(QRgb colour, int width) {
    QPen pen{QColor(colour), double(std::max(width, 1))};
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void PaintArrowLine(QPainter& p, const VectorObject& o) {
    // Edges are pixel indices; adding 0.5 puts the ends on pixel centres.
    const QPointF a(o.Left + 0.5, o.Top + 0.5), b(o.Right + 0.5, o.Bottom + 0.5);
    QPen pen = SolidPen(o.PenColor, o.PenWidth);
    // With an arrow, the flat cap makes the shaft stop exactly where it is cut, inside the head.
    pen.setCapStyle(o.End == VectorEnd::Arrow ? Qt::FlatCap : Qt::RoundCap);
    const QLineF line(a, b);
    // A line shorter than one pixel has no usable direction for a head, so it is drawn without
    // one.
    if (o.End != VectorEnd::Arrow || line.length() < 1) {
        p.setPen(o.PenSolid ? pen : QPen(Qt::NoPen));
        p.drawLine(line);
        return;
    }
    // The head grows with the pen so a thick line still ends in a visible point.
    const double len = 3.0 * o.PenWidth + 9, half = 1.2 * o.PenWidth + 4;
    // u is the unit direction from start to end and n its perpendicular. The head's base lies len
    // back from the tip, with its corners half to each side; pen 2 gives len 15 and half 6.4.
    const QPointF u = (b - a) / line.length(), n(-u.y(), u.x());
    const QPointF base = b - u * len;
    if (o.PenSolid) {
        p.setPen(pen);
        // The shaft ends 0.8 of the head length short of the tip, inside the head, and is skipped
        // when the line is no longer than that.
        if (line.length() > len * 0.8)
            p.drawLine(QLineF(a, b - u * (len * 0.8)));
    }
    p.setPen(Qt::NoPen);
    // The head is filled with the brush colour, and it is drawn even when the pen is not solid.
    p.setBrush(QColor(o.BrushColor));
    p.drawPolygon(QPolygonF({b, base + n * half, base - n * half}));
}

// The fill covers the whole box, the border is inset by half its width, and the text sits inside
// the border plus 2 pixels.
void PaintTextBox(QPainter& p, VectorObject& o, bool antialias) {
    const QRect b = o.Bounds();
    const bool border = o.BorderSolid && o.BorderWidth > 0;
    const double bw = border ? o.BorderWidth : 0;
    if (o.BrushSolid) {
        QPainterPath path;
        AddBoxPath(path, QRectF(b.left(), b.top(), b.width(), b.height()), o.Rounded());
        p.fillPath(path, QColor(o.BrushColor));
    }
    if (border) {
        QPainterPath path;
        AddBoxPath(path, InsetBox(b, bw), o.Rounded());
        p.setPen(SolidPen(o.BorderColor, o.BorderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    if (!o.Text || o.Text->isEmpty())
        return;
    // With no border the text starts 2 pixels in; a box too small to leave room after the insets
    // shows no text.
    const double inset = bw + 2;
    const QRectF inner(b.left() + inset, b.top() + inset, b.width() - 2 * inset, b.height() - 2 * inset);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    QTextDocument* doc = o.Text.get();
    // Lays the document out to the inner width, which changes the object's document, shared by its
    // copies.
    doc->setTextWidth(inner.width());
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing, antialias);
    p.translate(inner.topLeft());
    const QRectF area(0, 0, inner.width(), inner.height());
    p.setClipRect(area, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = area;
    // Text without a colour of its own draws in black.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(&p, ctx);
    p.restore();
}

// The shape that casts the shadow: for the highlighter, its box.
void PaintShadowCaster(QPainter& p, VectorObject& o, bool antialias) {
    // PaintVectorShape draws nothing for a highlighter box, so a solid black rectangle of its box
    // casts its shadow instead.
    if (o.Kind == VectorKind::Box && o.Highlight) {
        const QRect b = o.Bounds();
        p.fillRect(QRectF(b.left(), b.top(), b.width(), b.height()), Qt::black);
        return;
    }
    PaintVectorShape(p, o, antialias);
}

// Running-sum box filter along one row or column (stride 1, or the row length for a column). The
// window counts pixels beyond the ends as 0 but always divides by its full width, so edges fade.
// Results go to tmp first because the sum still needs the old values ahead. With half 1, the data
// 0, 255, 0 become 85, 85, 85.
void BoxBlurLine(std::uint8_t* data, int count, int stride, int half, std::vector<int>& tmp) {
    tmp.assign(size_t(count), 0);
    int sum = 0;
    const int window = 2 * half + 1;
    for (int i = -half; i <= half; ++i)
        if (i >= 0 && i < count)
            sum += data[i * stride];
    for (int i = 0; i < count; ++i) {
        // Adding half the window before dividing rounds to nearest.
        tmp[size_t(i)] = (sum + window / 2) / window;
        const int out = i - half, in = i + half + 1;
        if (out >= 0)
            sum -= data[out * stride];
        if (in < count)
            sum += data[in * stride];
    }
    for (int i = 0; i < count; ++i)
        data[i * stride] = std::uint8_t(tmp[size_t(i)]);
}

} // namespace

void PaintVectorShape(QPainter& p, VectorObject& o, bool antialias) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRect b = o.Bounds();
    switch (o.Kind) {
    case VectorKind::TextBox:
        PaintTextBox(p, o, antialias);
        break;
    case VectorKind::Polyline: {
        QPen pen = SolidPen(o.PenColor, o.PenWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(o.PenSolid ? pen : QPen(Qt::NoPen));
        p.setBrush(Qt::NoBrush);
        const QPolygonF pts = o.AbsolutePoints();
        // A one-point stroke is drawn as a point, which the round cap makes a dot of the pen
        // width.
        if (pts.size() == 1)
            p.drawPoint(pts[0]);
        else
            p.drawPolyline(pts);
        break;
    }
    case VectorKind::Line:
        PaintArrowLine(p, o);
        break;
    case VectorKind::Box:
    case VectorKind::Ellipse: {
        if (o.Highlight)
            break; // the highlighter ANDs the pixels instead of painting over them
        // A pen of width 0 draws no outline and leaves the fill the full box.
        const bool pen = o.PenSolid && o.PenWidth > 0;
        const QRectF r = pen ? InsetBox(b, o.PenWidth) : QRectF(b.left(), b.top(), b.width(), b.height());
        QPainterPath path;
        if (o.Kind == VectorKind::Ellipse)
            path.addEllipse(r);
        else
            AddBoxPath(path, r, o.Rounded());
        if (o.BrushSolid)
            p.fillPath(path, QColor(o.BrushColor));
        if (pen) {
            p.setPen(SolidPen(o.PenColor, o.PenWidth));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        break;
    }
    case VectorKind::Picture:
        // The picture is scaled to the box and smoothed by the render hint set above.
        if (!o.Picture.isNull())
            p.drawImage(QRectF(b.left(), b.top(), b.width(), b.height()), o.Picture);
        break;
    }
    p.restore();
}

void BlurShadowMask(QImage& mask, double radius) {
    // Radii under half a pixel are left sharp. Otherwise radius 4 gives half 4, a window of 9, and
    // radius 1 gives half 1.
    if (radius < 0.5 || mask.isNull())
        return;
    // Three box passes of this width have about the Gaussian's variance.
    const int half = std::max(1, int(std::lround((std::sqrt(4 * radius * radius + 1) - 1) / 2)));
    const int w = mask.width(), h = mask.height();
    // Alpha is copied into a byte plane, blurred three times in rows then columns, and written
    // back as premultiplied black, so the mask's colours are dropped.
    std::vector<std::uint8_t> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = std::uint8_t(qAlpha(line[x]));
    }
    std::vector<int> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            BoxBlurLine(alpha.data() + size_t(y) * size_t(w), w, 1, half, tmp);
        for (int x = 0; x < w; ++x)
            BoxBlurLine(alpha.data() + x, h, w, half, tmp);
    }
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, alpha[size_t(y) * size_t(w) + size_t(x)]);
    }
}

VectorSprite RenderVectorSprite(VectorObject& o, bool antialias, const QRect& clip) {
    VectorSprite s;
    // Values from a hand-edited settings file can be anything; beyond these a shadow only
    // costs memory and time.
    o.Shadow.Radius = std::clamp(o.Shadow.Radius, 0.0, double(kMaxShadowRadius));
    o.Shadow.OffsetX = std::clamp(o.Shadow.OffsetX, -kMaxShadowOffset, kMaxShadowOffset);
    o.Shadow.OffsetY = std::clamp(o.Shadow.OffsetY, -kMaxShadowOffset, kMaxShadowOffset);
    // The clamped values are written into the object, which keeps them afterwards.
    o.PenWidth = std::clamp(o.PenWidth, 0, kMaxPenWidth);
    o.BorderWidth = std::clamp(o.BorderWidth, 0, kMaxPenWidth);
    const bool shadow = o.Shadow.Enabled && o.Shadow.Intensity > 0;
    // How far a shadow can fall from the shape: three radii of blur, 2 pixels of margin and the
    // larger offset. Radius 4 with offsets 5, 5 gives 12 + 2 + 5 = 19.
    const int reach = shadow ? int(std::ceil(o.Shadow.Radius * 3)) + 2 +
                                   std::max(std::abs(o.Shadow.OffsetX), std::abs(o.Shadow.OffsetY))
                             : 0;
    // Widening the clip keeps the shadow of a shape lying just outside the clip where the shadow
    // falls inside it.
    const QRect area = o.PaintBounds() & clip.adjusted(-reach, -reach, reach, reach);
    if (area.isEmpty())
        return s;
    QImage shape(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A failed allocation gives a null image, returned as an empty sprite.
    if (shape.isNull())
        return s;
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        // The image's top-left pixel is area.topLeft() in bitmap coordinates.
        p.translate(-area.left(), -area.top());
        PaintVectorShape(p, o, antialias);
    }
    s.Origin = area.topLeft();
    if (!shadow) {
        s.Image = std::move(shape);
        return s;
    }
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        // The shadow is the shape moved by the offset. Drawing the shape image at the area's
        // top-left undoes the translation except for that offset.
        p.translate(-area.left() + o.Shadow.OffsetX, -area.top() + o.Shadow.OffsetY);
        if (o.Kind == VectorKind::Box && o.Highlight)
            PaintShadowCaster(p, o, antialias);
        else
            p.drawImage(QPoint(area.left(), area.top()), shape);
    }
    BlurShadowMask(mask, std::max(0.0, o.Shadow.Radius));
    QPainter p(&mask);
    // DestinationIn with a black fill at this opacity multiplies every mask alpha by intensity /
    // 100: at 80, alpha 200 becomes 160.
    p.setOpacity(std::clamp(o.Shadow.Intensity, 0, 100) / 100.0);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(mask.rect(), Qt::black);
    p.setOpacity(1);
    if (o.Kind == VectorKind::Box && o.Highlight) {
        // The highlighter lets what lies below show through, so its own shadow would darken
        // the very pixels it marks; like an opaque shape's, it falls only beside the box.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(o.Bounds().translated(-area.topLeft()), Qt::black);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The shape goes on top of its shadow, so the sprite holds both in one image.
    p.drawImage(0, 0, shape);
    p.end();
    s.Image = std::move(mask);
    return s;
}

// Only pixels inside the target are touched. Transparency 0 changes nothing, and images that are
// not 32 bits deep are left as they are.
void ApplyHighlight(QImage& target, const QRect& box, QRgb colour, int transparency) {
    const QRect r = box & target.rect();
    const int t = std::clamp(transparency, 0, 255);
    if (r.isEmpty() || t == 0 || target.depth() != 32)
        return;
    // Setting the alpha byte in the mask keeps each pixel's alpha through the AND; a yellow
    // 0xFFFF00 turns 0xFF3080C0 into 0xFF308000.
    const QRgb mask = colour | 0xFF000000u;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb old = line[x];
            const QRgb anded = old & mask;
            if (t == 255) {
                line[x] = anded;
                continue;
            }
            // Weighted average rounded to nearest: at t 128, red 200 over an ANDed 0 gives 100.
            auto mix = [t](int a, int b) { return (a * (255 - t) + b * t + 127) / 255; };
            line[x] = qRgba(mix(qRed(old), qRed(anded)), mix(qGreen(old), qGreen(anded)),
                            mix(qBlue(old), qBlue(anded)), qAlpha(old));
        }
    }
}

void RenderVectorObject(QImage& target, VectorObject& o, bool antialias) {
    // The target's own rectangle is the clip, so only what lands in the bitmap, plus the shadow's
    // reach, is rendered.
    const VectorSprite s = RenderVectorSprite(o, antialias, target.rect());
    if (!s.Image.isNull()) {
        QPainter p(&target);
        // The whole sprite, shadow included, fades with the object's transparency.
        p.setOpacity(std::clamp(o.Transparency, 0, 255) / 255.0);
        p.drawImage(s.Origin, s.Image);
    }
    // For a highlighter the sprite holds only its shadow; the box itself is the AND applied
    // afterwards, over that shadow.
    if (o.Kind == VectorKind::Box && o.Highlight)
        ApplyHighlight(target, o.Bounds(), o.BrushColor, o.Transparency);
}

void RenderVectorObjects(QImage& target, std::vector<VectorObject>& objects, bool antialias) {
    // Each object is composited over those before it, so later objects end up on top.
    for (VectorObject& o : objects)
        RenderVectorObject(target, o, antialias);
}

} // namespace zc

#pragma once
// Drawing the vector objects: each object becomes a sprite (its shadow and its shape, before
// its transparency), which the view caches and the final render composites into the bitmap.
// The highlighter is not a sprite: it ANDs the pixels under its box with its colour. UI-free.
#include "view/VectorObject.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <vector>

namespace zc {

struct VectorSprite {
    QImage Image;  // premultiplied ARGB; null when nothing is drawn
    QPoint Origin; // bitmap position of the image's top-left pixel
};

// Paints the shape (not its shadow) in bitmap coordinates on a painter whose transform maps
// bitmap pixels to its device.
void PaintVectorShape(QPainter& p, VectorObject& o, bool antialias);

inline constexpr int kMaxShadowRadius = 100;
inline constexpr int kMaxShadowOffset = 500;
inline constexpr int kMaxPenWidth = 500;

// Shadow and shape of the object (its shadow radius, offsets and pen widths first clamped
// to the limits above), limited to `clip` (bitmap pixels) widened by the shadow's
// reach, so an absurdly large object never allocates more than the picture around it.
VectorSprite RenderVectorSprite(VectorObject& o, bool antialias, const QRect& clip);

// Blurs the alpha of a premultiplied image (three box passes, close to a Gaussian with this
// standard deviation); colour channels follow the alpha as black.
void BlurShadowMask(QImage& mask, double radius);

// Each pixel of `box` takes red, green and blue ANDed with `colour`, blended with the old
// pixel by transparency / 255. Alpha stays.
void ApplyHighlight(QImage& target, const QRect& box, QRgb colour, int transparency);

// One object composited into the bitmap (32-bit RGB or ARGB).
void RenderVectorObject(QImage& target, VectorObject& o, bool antialias);
// Every object, bottom of the stacking order first.
void RenderVectorObjects(QImage& target, std::vector<VectorObject>& objects, bool antialias);

} // namespace zc

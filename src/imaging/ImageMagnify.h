#pragma once
// Enlarging part of a picture by a fixed ratio, for the screen magnifier: bilinear (smooth)
// or by repeating pixels. UI-free; safe to call from any thread as long as nobody writes
// the source meanwhile (it is only read).
#include <QImage>
#include <QRect>
#include <QSize>

namespace zc::imaging {

// The size `size` becomes at `ratio`: each side round(ratio × side), halves to even, at least 1.
QSize MagnifiedSize(QSize size, double ratio);

// `part` of `source` (clipped to the source) enlarged to MagnifiedSize(part.size(), ratio), as
// Format_RGB32.
//  - smooth: bilinear between the four nearest source pixels, pixel centres aligned
//    (output x samples source x' = (x + ½) · sourceWidth / outputWidth − ½, clamped to the
//    part), weights in 1/256 steps. Flat areas stay exactly flat.
//  - not smooth: output x shows source pixel ⌊x · sourceWidth / outputWidth⌋, so at a whole
//    ratio every source pixel becomes a ratio × ratio block.
// `threads` (at least 1) share the rows. Null when the clipped part is empty, the result
// would be too large (see IsAcceptableSize) or memory runs out; never throws.
QImage Magnify(const QImage& source, const QRect& part, double ratio, bool smooth, int threads = 1);

} // namespace zc::imaging

#pragma once
// The screen magnifier's lens, apart from any window: its size, enlargement and shape from
// the settings, where it sits, and which part of a monitor's enlarged picture it shows.
//
// Coordinates are desktop-relative pixels (the frozen picture's pixels) unless a name says
// "on the monitor". Rounding is to the nearest integer with halves to even, and the lens
// arithmetic is done in whole numbers, so a position never lands one pixel off through a
// floating-point remainder.
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

namespace zc {

// MagnifierSize → the side of the square lens in pixels; 0 means the lens covers the whole
// monitor under the pointer (any value outside 0..8).
int MagnifierLensSize(int magnifierSize);

// An enlargement as a fraction, so that the lens positions stay whole numbers.
struct LensRatio {
    int num = 2;
    int den = 1;
    double Value() const { return double(num) / den; }
    bool operator==(const LensRatio&) const = default;
};
// MagnifierRatio → 1.5, 2, 2.5, else 3.
LensRatio MagnifierLensRatio(int magnifierRatio);

enum class LensShape { Square, RoundedSquare, Ellipse };
// MagnifierShape → 0 square, 1 rounded corners, else ellipse; the whole-monitor lens is
// always square.
LensShape MagnifierLensShape(int magnifierShape, int lensSize);
// The corner ellipse of the rounded lens.
inline constexpr int kLensCornerEllipse = 18;
// The lens window's region over (0, 0, size): empty for the square (no region), the round
// rectangle with an 18 × 18 corner ellipse, or the ellipse filling the square.
QRegion LensWindowRegion(LensShape shape, QSize size);

// Where the lens goes for a pointer at `pointer`: a square of `lensSize` centred on it
// (left = x − round(side / 2)), or `monitor` itself for the whole-monitor lens (size 0).
QRect LensRect(int lensSize, QPoint pointer, const QRect& monitor);

// The point of the lens on which the pointer's own pixel is shown, as a fraction of the lens
// (numerator over denominator, per axis): the middle of a lens of fixed size; for the
// whole-monitor lens the pointer's own fraction of the monitor, so the enlarged pixel under
// the pointer appears right where the pointer is.
struct LensAnchor {
    QPoint num;
    QSize den;
};
LensAnchor LensAnchorFor(bool wholeMonitor, QPoint onMonitor, QSize monitorSize);

// What one lens paint copies: `from` (in the monitor's enlarged picture) to `to` (in the
// lens). The rest of the lens, beyond the monitor's edge, is grey (kLensBackground).
struct LensCopy {
    QPoint to;
    QRect from; // empty when nothing of the picture falls into the lens
};
inline constexpr unsigned kLensBackground = 0xFF808080u; // RGB(128,128,128)
// `lens`: the lens size; `onMonitor`: the pointer relative to the monitor's top-left;
// `picture`: the size of the monitor's enlarged picture.
LensCopy LensPaintCopy(QSize lens, LensRatio ratio, QPoint onMonitor, const LensAnchor& anchor,
                       QSize picture);

// n / d (d > 0) rounded to the nearest integer, halves to even.
long long RoundQuotientHalfEven(long long n, long long d);

} // namespace zc

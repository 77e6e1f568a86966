/*
 * Turns the magnifier settings into a lens side, an enlargement fraction and a shape, then places
 * the lens and works out which part of a monitor's enlarged picture one paint copies into it.
 * LensRect and LensAnchorFor supply the inputs of LensPaintCopy, which solves each axis on its own
 * with whole-number floor, ceiling and half-even divisions.
 */
#include "capture/UMagnifierLens.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <iterator>

namespace zc {

namespace {

// C++ division truncates toward zero, so a nonzero remainder with opposite signs steps the
// quotient down: −7 / 2 gives −3, corrected to −4.
long long FloorDiv(long long n, long long d) {
    long long q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0)))
        --q;
    return q;
}

// Ceiling through the floor of the negation: CeilDiv(7, 2) = −FloorDiv(−7, 2) = 4.
long long CeilDiv(long long n, long long d) {
    return -FloorDiv(-n, d);
}

// One axis of the lens paint: the offset into the lens, and where the copy starts in the
// enlarged picture.
struct AxisCopy {
    long long to;
    long long from;
};

AxisCopy Axis(long long lens, const LensRatio& r, long long pos, long long anchorNum, long long anchorDen) {
    // The part of the monitor the lens shows is lens / ratio wide, placed so that the
    // anchor falls on the pointer; what of it lies before the monitor's edge stays grey.
    const long long source = CeilDiv(lens * r.den, r.num);
    const long long start = pos - FloorDiv(source * anchorNum, anchorDen);
    // With lens 200, ratio 2/1, anchor 1/2 and pointer 30: source = 100 monitor pixels, start = 30
    // − 50 = −20, so to = 40 grey lens pixels and from = max(60 − 100, 0) = 0.
    const long long to = start < 0 ? CeilDiv(-start * r.num, r.den) : 0;
    const long long from = std::max(
        RoundQuotientHalfEven(pos * r.num, r.den) - RoundQuotientHalfEven(lens * anchorNum, anchorDen), 0LL);
    return {to, from};
}

} // namespace

long long RoundQuotientHalfEven(long long n, long long d) {
    const long long q = FloorDiv(n, d);
    // The rest lies in 0..d−1 only because FloorDiv rounds down and d is positive; 5 / 2 gives q =
    // 2, rest 1, a tie kept at the even 2, while 7 / 2 ties at 3 and goes to 4.
    const long long rest = n - q * d; // 0 ≤ rest < d
    if (2 * rest > d)
        return q + 1;
    if (2 * rest == d)
        return q + (q & 1);
    return q;
}

int MagnifierLensSize(int magnifierSize) {
    static constexpr int kSides[] = {100, 150, 200, 300, 400, 500, 550, 600, 650};
    // Any index outside the table, negative ones included, gives 0, the whole-monitor lens.
    return magnifierSize >= 0 && magnifierSize < int(std::size(kSides)) ? kSides[magnifierSize] : 0;
}

LensRatio MagnifierLensRatio(int magnifierRatio) {
    switch (magnifierRatio) {
    case 0:
        return {3, 2};
    case 1:
        return {2, 1};
    case 2:
        return {5, 2};
    default:
        return {3, 1};
    }
}

LensShape MagnifierLensShape(int magnifierShape, int lensSize) {
    // A size of 0 or less is the whole-monitor lens, which stays square whatever the shape
    // setting.
    if (lensSize <= 0 || magnifierShape == 0)
        return LensShape::Square;
    return magnifierShape == 1 ? LensShape::RoundedSquare : LensShape::Ellipse;
}

QRegion LensWindowRegion(LensShape shape, QSize size) {
    if (size.isEmpty())
        return {};
    switch (shape) {
    case LensShape::Square:
        return {};
    case LensShape::RoundedSquare: {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), kLensCornerEllipse / 2.0,
                            kLensCornerEllipse / 2.0);
        // The corner radius is half the ellipse, 9 pixels; the curved path is flattened to an
        // integer polygon for the region.
        return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
    }
    case LensShape::Ellipse:
        return QRegion(0, 0, size.width(), size.height(), QRegion::Ellipse);
    }
    return {};
}

QRect LensRect(int lensSize, QPoint pointer, const QRect& monitor) {
    if (lensSize <= 0)
        return monitor;
    const int half = int(RoundQuotientHalfEven(lensSize, 2));
    return QRect(pointer.x() - half, pointer.y() - half, lensSize, lensSize);
}

LensAnchor LensAnchorFor(bool wholeMonitor, QPoint onMonitor, QSize monitorSize) {
    if (!wholeMonitor || monitorSize.isEmpty())
        return {QPoint(1, 1), QSize(2, 2)};
    // The clamp runs to the width inclusive, so the anchor fraction stays within 0..1 even for a
    // pointer past the monitor's edge.
    return {QPoint(std::clamp(onMonitor.x(), 0, monitorSize.width()),
                   std::clamp(onMonitor.y(), 0, monitorSize.height())),
            monitorSize};
}

LensCopy LensPaintCopy(QSize lens, LensRatio ratio, QPoint onMonitor, const LensAnchor& anchor,
                       QSize picture) {
    LensCopy copy;
    // Invalid input returns the default copy: to at (0, 0) and an empty from, so nothing is
    // copied.
    if (lens.isEmpty() || ratio.num <= 0 || ratio.den <= 0 || anchor.den.isEmpty())
        return copy;
    const AxisCopy x = Axis(lens.width(), ratio, onMonitor.x(), anchor.num.x(), anchor.den.width());
    const AxisCopy y = Axis(lens.height(), ratio, onMonitor.y(), anchor.num.y(), anchor.den.height());
    copy.to = QPoint(int(x.to), int(y.to));
    const long long w = std::min<long long>(lens.width(), picture.width() - x.from);
    const long long h = std::min<long long>(lens.height(), picture.height() - y.from);
    // The copy is cut to what remains of the picture after from; when the grey part fills a whole
    // axis, or the picture ends, from stays empty.
    if (w > 0 && h > 0 && x.to < lens.width() && y.to < lens.height())
        copy.from = QRect(int(x.from), int(y.from), int(w), int(h));
    return copy;
}

} // namespace zc

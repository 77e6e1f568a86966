/*
 * Implements the capture geometry helpers: band arithmetic, magnifier placement, freehand outline
 * tests and cutting, and exclusive-or drawing into 32-bit images. The row and column flips clamp
 * their spans to the image, so figures may pass coordinates beyond its edges. Each figure returns
 * the area it changed, so the caller can repaint only that area.
 */
#include "capture/UCaptureGeometry.h"

#include <QPolygon>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zc {

namespace {

// Both ends count: Extent(10, 13) is 4, and equal coordinates give 1.
int Extent(int a, int b) {
    return std::abs(a - b) + 1;
}

QSize BandSize(QPoint anchor, QPoint corner) {
    return {Extent(anchor.x(), corner.x()), Extent(anchor.y(), corner.y())};
}

// The flips index scan lines as QRgb arrays, so only 32-bit formats are drawn on; any other format
// makes every figure draw nothing and return an empty region.
bool IsXorImage(const QImage& image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

// The span is clamped first, then skipped if the row lies off the image or nothing is left: x0=-5,
// x1=2 flips pixels 0 to 2 only.
void FlipRow(QImage& image, int y, int x0, int x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, image.width() - 1);
    if (y < 0 || y >= image.height() || x0 > x1)
        return;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = x0; x <= x1; ++x)
        line[x] ^= kXorPenBits;
}

void FlipColumn(QImage& image, int x, int y0, int y1) {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, image.height() - 1);
    if (x < 0 || x >= image.width() || y0 > y1)
        return;
    for (int y = y0; y <= y1; ++y)
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] ^= kXorPenBits;
}

} // namespace

QRect NormalizedBand(QPoint anchor, QPoint corner) {
    return QRect(QPoint(std::min(anchor.x(), corner.x()), std::min(anchor.y(), corner.y())),
                 QPoint(std::max(anchor.x(), corner.x()), std::max(anchor.y(), corner.y())));
}

QString SizeLabelText(QPoint anchor, QPoint corner) {
    const QSize s = BandSize(anchor, corner);
    return QStringLiteral(" %1x%2 ").arg(s.width()).arg(s.height());
}

// Only a corner both left of and above the anchor puts the label up-left: anchor (200,200), corner
// (100,50) and a 60x20 text give (25,15).
QPoint SizeLabelOrigin(QPoint anchor, QPoint corner, QSize textSize) {
    if (corner.x() < anchor.x() && corner.y() < anchor.y())
        return {corner.x() - textSize.width() - 15, corner.y() - textSize.height() - 15};
    return {corner.x() + 15, corner.y() + 15};
}

QString RectangleReadout(QPoint pointer, std::optional<QSize> band) {
    const QSize s = band.value_or(QSize(0, 0));
    return QStringLiteral("X , Y=%1 , %2    W x H=%3 x %4")
        .arg(pointer.x())
        .arg(pointer.y())
        .arg(s.width())
        .arg(s.height());
}

QString FreehandReadout(QPoint pointer) {
    return QStringLiteral("X , Y = %1 , %2").arg(pointer.x()).arg(pointer.y());
}

// The second place ends exactly at the monitor's bottom-right pixel, hence the +1 after
// subtracting the size.
ZoomPanelPlaces ZoomPanelRects(const QRect& monitor) {
    const QSize s = kZoomPanelSize;
    return {QRect(monitor.topLeft(), s),
            QRect(QPoint(monitor.right() - s.width() + 1, monitor.bottom() - s.height() + 1), s)};
}

// The first panel is tested before the second. The pointer at (10,10) near a shown first panel
// gives {false, true}; a pointer near neither keeps the current choice.
ZoomPanelShown PlaceZoomPanel(QPoint pointer, const ZoomPanelPlaces& places, ZoomPanelShown now) {
    const int m = kZoomPanelMargin;
    const bool neither = !now.first && !now.second;
    if (places.first.adjusted(-m, -m, m, m).contains(pointer) && (now.first || neither))
        return {false, true};
    if (places.second.adjusted(-m, -m, m, m).contains(pointer) && (now.second || neither))
        return {true, false};
    if (neither)
        return {true, false};
    return now;
}

// With a size of 40, the centre (100,100) gives the block from (80,80) to (119,119), so the centre
// sits just past the middle.
QRect ZoomSourceRect(QPoint center) {
    const int half = kZoomSourceSize / 2;
    return QRect(center - QPoint(half, half), QSize(kZoomSourceSize, kZoomSourceSize));
}

// Both axes must be within the distance, so the test area is a 7x7 square around the first vertex.
bool IsNearFirstPoint(std::span<const QPoint> path, QPoint p) {
    return path.size() > 2 && std::abs(path.front().x() - p.x()) <= kCloseDistance &&
           std::abs(path.front().y() - p.y()) <= kCloseDistance;
}

// This needs more vertices than IsNearFirstPoint, so the closing vertex is never one of just
// three.
bool IsPathClosed(std::span<const QPoint> path) {
    return path.size() > 3 && IsNearFirstPoint(path, path.back());
}

// Each comparison uses the vertex before as already moved: (0,0),(5,0),(5,5) becomes
// (0,0),(6,0),(5,6).
void WidenOutline(std::vector<QPoint>& path) {
    for (std::size_t i = 1; i < path.size(); ++i) {
        const QPoint before = path[i - 1];
        QPoint& p = path[i];
        if (p.x() > before.x())
            p.rx() += 1;
        if (p.y() > before.y())
            p.ry() += 1;
    }
}

QRegion OutlineRegion(std::span<const QPoint> path) {
    if (path.size() < 3)
        return {};
    return QRegion(QPolygon(QList<QPoint>(path.begin(), path.end())), Qt::WindingFill);
}

// The source is converted to RGB32 so rows can be copied as QRgb runs. Each rectangle of the
// clipped region is copied row by row, offset by the box's top-left, and every other pixel keeps
// `back`.
QImage CutOutline(const QImage& clean, const QRegion& region, QRgb back) {
    const QRegion inside = region.intersected(clean.rect());
    if (inside.isEmpty())
        return {};
    const QRect box = inside.boundingRect();
    QImage source =
        clean.format() == QImage::Format_RGB32 ? clean : clean.convertToFormat(QImage::Format_RGB32);
    QImage result(box.size(), QImage::Format_RGB32);
    // If the result image cannot be allocated, the function returns a null image rather than
    // writing into it.
    if (result.isNull())
        return {};
    result.fill(back);
    for (const QRect& r : inside) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y)) + r.left();
            auto* to = reinterpret_cast<QRgb*>(result.scanLine(y - box.top())) + (r.left() - box.left());
            std::memcpy(to, from, std::size_t(r.width()) * sizeof(QRgb));
        }
    }
    return result;
}

// Bresenham's line with dy negated. The loop stops on reaching `to` before storing it, so the
// reserved count max(dx,|dy|) is exact: (0,0) to (3,1) gives (0,0),(1,0),(2,1).
std::vector<QPoint> LinePixels(QPoint from, QPoint to) {
    std::vector<QPoint> out;
    const int dx = std::abs(to.x() - from.x()), dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1, sy = from.y() < to.y() ? 1 : -1;
    out.reserve(std::size_t(std::max(dx, -dy)));
    int err = dx + dy;
    QPoint p = from;
    while (p != to) {
        out.push_back(p);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.rx() += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.ry() += sy;
        }
    }
    return out;
}

QRegion LineDamage(QPoint from, QPoint to) {
    // Strips along the line, each covering up to 32 of its pixels.
    constexpr std::size_t kChunk = 32;
    const std::vector<QPoint> pixels = LinePixels(from, to);
    QRegion damage;
    // A line never turns back along either axis, so the rectangle spanned by a chunk's first and
    // last pixels holds every pixel in between.
    for (std::size_t i = 0; i < pixels.size(); i += kChunk) {
        const std::size_t end = std::min(pixels.size(), i + kChunk) - 1;
        damage += QRect(pixels[i], pixels[end]).normalized();
    }
    return damage;
}

// Pixels off the image are skipped. The returned region is the bounding box of the pixels flipped,
// and a pixel listed twice is flipped back.
QRegion XorPixels(QImage& image, std::span<const QPoint> pixels) {
    if (!IsXorImage(image) || pixels.empty())
        return {};
    QRect box;
    for (const QPoint p : pixels) {
        if (!image.rect().contains(p))
            continue;
        reinterpret_cast<QRgb*>(image.scanLine(p.y()))[p.x()] ^= kXorPenBits;
        box |= QRect(p, QSize(1, 1));
    }
    return box;
}

// The row and column are each split around `at`, so the crossing pixel is never flipped. The
// damage is still the full row and column.
QRegion XorCrosshair(QImage& image, QPoint at) {
    if (!IsXorImage(image) || !image.rect().contains(at))
        return {};
    const int w = image.width(), h = image.height();
    FlipRow(image, at.y(), 0, at.x() - 1);
    FlipRow(image, at.y(), at.x() + 1, w - 1);
    FlipColumn(image, at.x(), 0, at.y() - 1);
    FlipColumn(image, at.x(), at.y() + 1, h - 1);
    return QRegion(QRect(0, at.y(), w, 1)).united(QRect(at.x(), 0, 1, h));
}

QRegion XorBandOutline(QImage& image, const QRect& band) {
    if (!IsXorImage(image) || band.isEmpty())
        return {};
    const QRect b = band.normalized();
    FlipRow(image, b.top(), b.left(), b.right());
    if (b.bottom() != b.top())
        FlipRow(image, b.bottom(), b.left(), b.right());
    // The columns leave out the top and bottom rows so the corners flip once. A band one pixel
    // high or wide skips the second row or column, so the band is not flipped twice.
    FlipColumn(image, b.left(), b.top() + 1, b.bottom() - 1);
    if (b.right() != b.left())
        FlipColumn(image, b.right(), b.top() + 1, b.bottom() - 1);
    const QRect clip = image.rect();
    QRegion damage;
    for (const QRect& edge :
         {QRect(b.left(), b.top(), b.width(), 1), QRect(b.left(), b.bottom(), b.width(), 1),
          QRect(b.left(), b.top(), 1, b.height()), QRect(b.right(), b.top(), 1, b.height())})
        damage += edge.intersected(clip);
    return damage;
}

// `at` may lie off the image: the strokes are clamped and the 9x9 damage box is clipped to the
// image.
QRegion XorMarker(QImage& image, QPoint at) {
    if (!IsXorImage(image))
        return {};
    FlipRow(image, at.y(), at.x() - 4, at.x() - 1);
    FlipRow(image, at.y(), at.x() + 1, at.x() + 4);
    FlipColumn(image, at.x(), at.y() - 4, at.y() - 1);
    FlipColumn(image, at.x(), at.y() + 1, at.y() + 4);
    return QRect(at - QPoint(4, 4), QSize(9, 9)).intersected(image.rect());
}

} // namespace zc

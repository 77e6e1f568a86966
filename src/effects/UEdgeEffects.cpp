/*
 * Applies a capture's edge effects. DrawEdgeEffects paints torn strips along the bottom and/or
 * right edge in the key colour, turns that colour transparent, and grows the canvas with a blurred
 * shadow behind what stays opaque. It then stamps the watermark and flattens the result onto
 * white. The tear's shape comes from TornEdgeWalk, which draws from the shared seed through
 * EdgeRandom, so the seed set before a call fixes every tear drawn after it. Per-pixel passes
 * split the rows over two threads through OnBothCores.
 */
#include "effects/UEdgeEffects.h"

#include "codecs/ImageCodecs.h"
#include "imaging/GaussianBlur.h"
#include "util/Guarded.h"

#include <QFileInfo>
#include <QPainter>
#include <QPolygon>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <thread>

namespace zc {
namespace {

// The one state of the random sequence, shared by every draw in the process. EdgeRandom advances
// it, and SetEdgeRandomSeed and SeedEdgeRandomFromClock overwrite it.
std::uint32_t g_seed = 0;

constexpr long double kPi = 3.14159265358979323846264338327950288L;

// One step of the torn line from the last point; true when it reached the end of the edge.
struct Walk {
    // The line so far. TornEdgeWalk places the first point before Next is called.
    std::vector<QPoint> points;
    // The side the next turn usually takes: 99 of the 125 draws swing against it. It flips
    // whenever the line hits either side of the strip.
    int sign = 1;
    // A margin of 0..2 pixels, redrawn at each bounce, that keeps the line off both sides of the
    // strip.
    int band = 0;
    // The strip's width across the edge.
    int depth = 0;
    // The edge's length; the last walked point ends exactly at this x.
    int limit = 0;

    bool Next() {
        const int lx = points.back().x(), ly = points.back().y();
        // A step is 3 or 4 pixels long, and its angle comes from one draw of 0..124.
        int step = EdgeRandom(2) + 3;
        int d = EdgeRandom(125);
        if (d <= 25)
            d *= sign;
        else
            d = RoundHalfEven((d - 25) / 4.0L) * -sign;
        // A zero is pushed out too, so every step leans 40 to 65 degrees from the edge. For
        // example, a draw of 10 with sign 1 gives 50 degrees, and a draw of 124 gives round(99 /
        // 4) = 25 against the sign, so −65. Even cos 65° × 3 rounds to 1, so an unclamped step
        // always moves x forward.
        d = d > 0 ? d + 40 : d - 40;
        // Within 3 pixels of the end, one long step of 20 at no more than 50 degrees carries x
        // past the limit, unless a side of the strip cuts it short.
        if (lx + 3 > limit) { // the final step
            d = std::clamp(d, -50, 50);
            step = 20;
        }
        const long double a = d * kPi / 180.0L;
        int nx = lx + RoundHalfEven(std::cos(a) * step);
        int ny = ly + RoundHalfEven(std::sin(a) * step);
        // The upper bound is the band, or the current y if the line already lies above it, so the
        // point never jumps back across the strip.
        const int low = std::min(band, ly);
        // When the line is stopped on a side, x slides back along the same angle to where the line
        // meets that side, the turn flips and a new band is drawn. After this, nx may equal lx.
        if (ny < low) {
            ny = low;
            nx = lx + RoundHalfEven((ny - ly) / std::tan(a));
            sign = -sign;
            band = EdgeRandom(3);
        } else {
            // The lower bound keeps band + 6 pixels clear of the image-edge side, or is the
            // current y if the line is already beyond it.
            const int high = std::max(ly, depth - band - 6);
            if (ny > high) {
                ny = high;
                nx = lx + RoundHalfEven((ny - ly) / std::tan(a));
                sign = -sign;
                band = EdgeRandom(3);
            }
        }
        bool done = false;
        // Past the end of the edge, the point is cut back to x = limit on the same line and the
        // walk reports done.
        if (nx > limit) {
            nx = limit;
            ny = ly + RoundHalfEven(std::tan(a) * (nx - lx));
            done = true;
        }
        points.emplace_back(nx, ny);
        return done;
    }
};

// Paints hard-edged, opaque pixels in exactly the key colour. Antialiasing or blending would give
// the outline mixed pixels that KeyToTransparent would not match, and they would stay visible.
void FillPolygon(QImage& image, const QPolygon& polygon, QRgb colour) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(colour | 0xff000000u));
    p.drawPolygon(polygon, Qt::WindingFill);
}

// Runs body(first, last) over [0, count) on both cores.
template <class F> void OnBothCores(int count, const F& body) {
    // Short jobs run on the calling thread alone.
    if (count < 64) {
        body(0, count);
        return;
    }
    const int half = count / 2;
    std::thread other;
    try {
        // The thread holds references to count and body, and the join below comes before they go
        // out of scope. body must accept two disjoint ranges at the same time.
        other = std::thread([&] { body(half, count); });
    } catch (...) {
        body(0, count); // no thread to spare
        return;
    }
    body(0, half);
    other.join();
}

// Runs body(row) for every row of `image`, which must be ARGB32 or RGB32, on both cores.
template <class F> void ForEachRow(QImage& image, const F& body) {
    uchar* bits = image.bits(); // detaches once, before the threads start
    const qsizetype stride = image.bytesPerLine();
    const int width = image.width();
    // Both halves write through the same bits pointer, each to its own rows.
    OnBothCores(image.height(), [&](int first, int last) {
        for (int y = first; y < last; ++y)
            body(reinterpret_cast<QRgb*>(bits + y * stride), width);
    });
}

// Matches on the colour bytes only, whatever the alpha. Matched pixels keep their colour with
// alpha 0, which the non-premultiplied ARGB32 format allows.
void KeyToTransparent(QImage& argb, QRgb key) {
    const QRgb rgb = key & 0x00ffffffu;
    ForEachRow(argb, [rgb](QRgb* row, int width) {
        for (int x = 0; x < width; ++x)
            if ((row[x] & 0x00ffffffu) == rgb)
                row[x] = rgb; // alpha 0
    });
}

// Every pixel blended onto white by its alpha, in place; the result is opaque true colour.
void FlattenOnWhite(QImage& argb) {
    if (argb.format() != QImage::Format_ARGB32)
        argb = argb.convertToFormat(QImage::Format_ARGB32);
    ForEachRow(argb, [](QRgb* row, int width) {
        for (int x = 0; x < width; ++x) {
            const int a = qAlpha(row[x]);
            if (a == 255) // most of a picture: nothing to blend
                continue;
            // The +127 rounds to nearest. For example, black at alpha 128 gives (0 + 255 × 127 +
            // 127) / 255 = 127.
            auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
            row[x] = qRgb(mix(qRed(row[x])), mix(qGreen(row[x])), mix(qBlue(row[x])));
        }
    });
    // Every pixel now has alpha 255, so the format is relabelled without a copy.
    argb.reinterpretAsFormat(QImage::Format_RGB32);
}

void StampWatermark(QImage& argb, const EdgeEffectsArgs& a) {
    // Does nothing on an empty name, an opacity outside 1..10, a path that is not a file, or an
    // image that cannot be read.
    if (a.WatermarkFile.isEmpty() || a.WatermarkTrans < 1 || a.WatermarkTrans > 10 ||
        !QFileInfo(a.WatermarkFile).isFile())
        return;
    const QImage mark = codecs::ReadImage(a.WatermarkFile);
    if (mark.isNull())
        return;
    // The offsets are added to the anchor and may push the mark partly off the picture, which
    // QPainter clips.
    const QPoint at =
        WatermarkOrigin(argb.size(), mark.size(), a.WatermarkPos) + QPoint(a.WatermarkX, a.WatermarkY);
    QPainter p(&argb);
    p.setOpacity(WatermarkOpacity(a.WatermarkTrans) / 255.0);
    p.drawImage(at, mark);
}

} // namespace

void SetEdgeRandomSeed(std::uint32_t seed) {
    g_seed = seed;
}
std::uint32_t EdgeRandomSeed() {
    return g_seed;
}

void SeedEdgeRandomFromClock() {
    const QTime t = QTime::currentTime();
    // Milliseconds since midnight; for example, 01:02:03.004 gives 3723004. Two seeds taken in the
    // same millisecond give the same tear.
    g_seed = std::uint32_t(((t.hour() * 60 + t.minute()) * 60 + t.second()) * 1000 + t.msec());
}

int EdgeRandom(int n) {
    // For example, if the new seed is 2^31 and n is 3, then (2^31 × 3) >> 32 = 1. n = 0 always
    // gives 0.
    g_seed = g_seed * 134775813u + 1u;
    return int((std::uint64_t(g_seed) * std::uint64_t(std::uint32_t(n))) >> 32);
}

int RoundHalfEven(long double value) {
    // The default rounding mode rounds halves to even.
    return int(std::nearbyint(value));
}

std::vector<QPoint> TornEdgeWalk(int depth, int limit) {
    Walk walk;
    walk.depth = depth;
    walk.limit = limit;
    // The line starts half-way across the strip at the start of the edge, and the first band is
    // drawn before any step.
    walk.points.emplace_back(0, depth / 2);
    walk.band = EdgeRandom(3);
    // Each step moves on by at least a pixel on average; the bound only guards against a walk
    // that could not, so the list can never run away.
    const size_t most = size_t(std::max(limit, 0)) * 4 + 64;
    while (!walk.Next() && walk.points.size() < most) {
    }
    walk.points.emplace_back(limit, depth);
    walk.points.emplace_back(0, depth);
    return walk.points;
}

QImage AddSoftShadow(const QImage& argbIn, int radius, int dx, int dy, bool adaptSize, QRgb colour,
                     int intensity) {
    // Converted once, so the row reads below can take ARGB32 pixels as they are.
    const QImage argb =
        argbIn.format() == QImage::Format_ARGB32 ? argbIn : argbIn.convertToFormat(QImage::Format_ARGB32);
    // For example, radius 3 and offsets (3, 3) grow the canvas by max(6 + 15, 1) = 21: 10 on the
    // left and top, 11 on the right and bottom. Without adaptSize nothing grows, and the shadow is
    // cut at the border.
    const int g = adaptSize ? std::max(2 * std::max(std::abs(dx), std::abs(dy)) + int(5 * radius), 1) : 0;
    const int w = argb.width(), h = argb.height(), width = w + g, height = h + g;
    const int left = g / 2, top = g / 2;

    // The alpha on the grown canvas, as a plane of its own, blurred.
    std::vector<std::uint8_t> plane(size_t(width) * size_t(height), 0);
    OnBothCores(h, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            std::uint8_t* p = plane.data() + size_t(y + top) * size_t(width) + size_t(left);
            for (int x = 0; x < w; ++x)
                p[x] = std::uint8_t(qAlpha(row[x]));
        }
    });
    // Blurred after the copy, so the alpha spreads into the new margin.
    BlurSamples(plane.data(), width, height, width, 1, GaussianWeights(radius));

    // keep 0 gives the colour itself. For example, intensity 80 on black gives round(255 × 20 /
    // 100) = 51.
    const int keep = std::clamp(100 - intensity, 0, 100);
    // Exact in integers up to the last division: c + (255 − c) × keep / 100.
    auto tone = [keep](int c) { return std::min(255, RoundHalfEven((c * 100 + (255 - c) * keep) / 100.0L)); };
    const QRgb shade = qRgb(tone(qRed(colour)), tone(qGreen(colour)), tone(qBlue(colour))) & 0x00ffffffu;

    // One pass over the new canvas: the image where it is opaque, else the moved shadow.
    QImage out(width, height, QImage::Format_ARGB32);
    // If the grown canvas cannot be allocated, the converted input comes back without a shadow.
    if (out.isNull())
        return argb;
    out.setDotsPerMeterX(argb.dotsPerMeterX());
    out.setDotsPerMeterY(argb.dotsPerMeterY());
    OnBothCores(height, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            const int iy = y - top, sy = y - dy;
            const auto* in =
                iy >= 0 && iy < h ? reinterpret_cast<const QRgb*>(argb.constScanLine(iy)) : nullptr;
            const std::uint8_t* srow =
                sy >= 0 && sy < height ? plane.data() + size_t(sy) * size_t(width) : nullptr;
            for (int x = 0; x < width; ++x) {
                const int ix = x - left;
                QRgb px = in && ix >= 0 && ix < w ? in[ix] : 0;
                // Only fully transparent pixels take the shadow. A pixel with any alpha keeps its
                // own value.
                if (qAlpha(px) == 0 && srow) {
                    const int sx = x - dx;
                    if (sx >= 0 && sx < width && srow[sx] > 0)
                        px = shade | (QRgb(srow[sx]) << 24);
                }
                o[x] = px;
            }
        }
    });
    return out;
}

QPoint WatermarkOrigin(QSize image, QSize mark, int pos) {
    const int W = image.width(), H = image.height(), w = mark.width(), h = mark.height();
    // The halves are taken on each size separately; for example, W 101 and w 21 give 50 − 10 = 40.
    // An unknown anchor falls back to top left.
    switch (pos) {
    case 0:
        return {0, 0};
    case 1:
        return {W / 2 - w / 2, 0};
    case 2:
        return {W - w, 0};
    case 3:
        return {W / 2 - w / 2, H / 2 - h / 2};
    case 4:
        return {0, H - h};
    case 5:
        return {W / 2 - w / 2, H - h};
    case 6:
        return {W - w, H - h};
    default:
        return {0, 0};
    }
}

int WatermarkOpacity(int trans) {
    return RoundHalfEven(trans * 255.0L / 10.0L);
}

EdgeEffectsArgs EdgeEffectsFromSettings(const TProgramSettings& s, QRgb keyColor,
                                        const std::function<bool(const QString&)>& fileExists) {
    EdgeEffectsArgs a;
    a.KeyColor = keyColor;
    a.FreshSeed = true;
    if (s.UseDropShadow) {
        a.ShadowSize = std::clamp(s.DropShadowSize, 1, 10);
        a.ShadowBlur = std::clamp(s.DropShadowBlur, 1, 10);
        a.ShadowDark = std::clamp(s.DropShadowDark, 1, 10);
    }
    if (s.UseTornEdge) {
        // The size is not clamped here. The combo's index 0..2 becomes border 1..3.
        a.TornSize = s.TornEdgeSize;
        a.TornBorder = s.TornEdgeBorder + 1;
    }
    // An empty fileExists function means no watermark.
    if (s.UseWatermark && !s.WatermarkFile.isEmpty() && fileExists && fileExists(s.WatermarkFile)) {
        a.WatermarkFile = s.WatermarkFile;
        a.WatermarkPos = s.WatermarkPos;
        a.WatermarkX = s.WatermarkX;
        a.WatermarkY = s.WatermarkY;
        a.WatermarkTrans = std::clamp(s.WatermarkTrans, 1, 10);
    }
    return a;
}

bool EdgeEffectsWanted(const TProgramSettings& s, bool force) {
    return (force || s.UseEffects) && (s.UseDropShadow || s.UseTornEdge || s.UseWatermark);
}

void DrawEdgeEffects(QImage& bitmap, const EdgeEffectsArgs& a) {
    if (bitmap.isNull())
        return;
    QImage img;
    try {
        // True colour already carries an opaque alpha byte: taken over without a copy when
        // the caller's picture is not shared.
        img = std::move(bitmap);
        bitmap = QImage();
        if (img.format() == QImage::Format_RGB32)
            img.reinterpretAsFormat(QImage::Format_ARGB32);
        else
            img = img.convertToFormat(QImage::Format_ARGB32);
        // Seed 0 when asked, so the preview repeats its tear.
        if (a.FreshSeed)
            SeedEdgeRandomFromClock();
        else
            SetEdgeRandomSeed(0);
        const int W = img.width(), H = img.height();
        // The strip is 8 pixels wider than the setting, but at most 10 pixels short of the image's
        // size. For example, size 30 on a picture 30 high gives min(20, 38) = 20.
        int depth = a.TornSize + 8;
        const bool tearable = a.TornSize > 0 && W >= 30 && H >= 30;
        if (tearable && (a.TornBorder == 1 || a.TornBorder == 3)) {
            depth = std::min(H - 10, depth);
            QPolygon polygon;
            for (const QPoint& p : TornEdgeWalk(depth, W))
                polygon << QPoint(p.x(), H + p.y() - depth);
            FillPolygon(img, polygon, a.KeyColor);
        }
        if (tearable && (a.TornBorder == 2 || a.TornBorder == 3)) {
            // Clamped from the value the bottom tear left, when that tear ran.
            depth = std::min(W - 10, depth);
            QPolygon polygon;
            for (const QPoint& p : TornEdgeWalk(depth, H))
                polygon << QPoint(W + p.y() - depth, p.x());
            FillPolygon(img, polygon, a.KeyColor);
        }
        // Every pixel of the key colour turns transparent here, torn or not, and the shadow then
        // follows that outline.
        if (a.ShadowBlur > 0 || a.TornSize > 0) {
            KeyToTransparent(img, a.KeyColor);
            // ShadowSize is the offset in both directions, and ShadowDark × 10 is the intensity,
            // so dark 8 gives 80.
            if (a.ShadowBlur != 0)
                img = AddSoftShadow(img, a.ShadowBlur, a.ShadowSize, a.ShadowSize, true, qRgb(0, 0, 0),
                                    a.ShadowDark * 10);
            else // a tear alone: a thin dark line along the torn outline
                img = AddSoftShadow(img, 1, 1, 1, true, qRgb(0, 0, 0), 100);
        }
        // Stamped after the shadow, so the anchors refer to the grown canvas.
        StampWatermark(img, a);
        FlattenOnWhite(img);
        bitmap = std::move(img);
    } catch (...) {
        LogCaught();
        // bitmap was emptied above, so without this the caller would get an empty picture. The
        // partial result is flattened and handed back inside Guarded.
        if (!img.isNull())
            Guarded([&] {
                FlattenOnWhite(img);
                bitmap = std::move(img);
            });
    }
}

} // namespace zc

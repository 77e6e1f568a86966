/*
 * Scales a 32-bit image with a separable Lanczos-3 filter or with bilinear interpolation, and
 * places an image unscaled on a new canvas. For Lanczos, MakeTaps builds fixed-point weight tables
 * once for columns and once for rows. ResampleRows then builds each output row in two steps: it
 * sums the source rows that row needs into a 32-bit accumulator across the whole source width
 * (StartSum, AddSum), narrows that to a 16-bit line with six extra fraction bits (FinishMid), and
 * RowPass filters the line horizontally into the destination row. ResampleLanczos3 splits the
 * output rows between the calling thread and one more. Both threads read the same source and
 * tables and write disjoint rows. Each public function first passes the source through Editable,
 * so every pixel is four bytes.
 */
#include "imaging/ImageResample.h"

#include "imaging/ImageSnapshots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

namespace zc::imaging {
namespace {

// Built for AVX2 too, chosen at run time: the sums are 32-bit multiplies, slow without it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#define ZC_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZC_VECTOR_CLONES
#endif

// Weights are 14-bit fixed point, so kOne = 16384 stands for 1.0. The int16 weight type leaves
// room for weights up to about 2.0.
constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;
// The intermediate line holds grey levels × 64 as 16 bits: room for the lobes' overshoot.
constexpr int kMidShift = kWeightBits - 6;
// The second pass multiplies 14-bit weights by values already scaled by 64, so 20 bits come off.
// Example: grey 200 is 12800 in the intermediate line; with weights summing to 16384 this gives
// 209715200 >> 20 = 200.
constexpr int kOutShift = kWeightBits + 6;

// Computes sinc(t)·sinc(t/3) in the form 3·sin(πt)·sin(πt/3)/(πt)². The value 1 near zero avoids
// dividing 0 by 0, and the window ends at |t| = 3.
double Lanczos3(double t) {
    t = std::abs(t);
    if (t < 1e-9)
        return 1.0;
    if (t >= 3.0)
        return 0.0;
    const double a = std::numbers::pi * t;
    return 3.0 * std::sin(a) * std::sin(a / 3.0) / (a * a);
}

// For each output position, `count` consecutive source positions from first[o], with their
// weights (zero where the window is shorter). Taps beyond the edges are folded onto the edge.
struct Taps {
    int count = 0;
    std::vector<int> first;
    std::vector<std::int16_t> weights; // count per output position
};

// Shrinking stretches the kernel so it covers 3/scale source pixels. Example: 1000 → 250 gives
// support 12 and count 25; enlarging 100 → 300 gives support 3 and count 7. The count is capped at
// src, so a tiny source never has a window longer than itself.
Taps MakeTaps(int src, int dst) {
    const double scale = double(dst) / src;
    const double stretch = std::min(1.0, scale); // shrinking widens the filter
    const double support = 3.0 / stretch;
    Taps t;
    t.count = std::min(src, int(std::ceil(support)) * 2 + 1);
    t.first.resize(size_t(dst));
    t.weights.assign(size_t(dst) * size_t(t.count), 0);
    std::vector<double> folded;
    for (int o = 0; o < dst; ++o) {
        // Maps the centre of output pixel o into source coordinates. For 100 → 300, o = 0 gives
        // 0.5/3 − 0.5 ≈ −0.333.
        const double centre = (o + 0.5) / scale - 0.5;
        // These are the integer positions strictly inside the support. For centre −0.333 and
        // support 3 they are −3 .. 2, and −3 .. −1 lie beyond the left edge.
        const int lo = int(std::floor(centre - support)) + 1, hi = int(std::floor(centre + support));
        const int base = std::clamp(lo, 0, src - 1);
        folded.assign(size_t(std::clamp(hi, 0, src - 1) - base + 1), 0.0);
        int minIdx = src;
        double total = 0;
        for (int i = lo; i <= hi; ++i) {
            const double v = Lanczos3((i - centre) * stretch);
            if (v == 0)
                continue;
            // A position beyond the edges adds its weight to the edge pixel, which is what repeats
            // the edge.
            const int idx = std::clamp(i, 0, src - 1);
            folded[size_t(idx - base)] += v;
            minIdx = std::min(minIdx, idx);
            total += v;
        }
        // Pulls the window back so that first + count stays within src, because ResampleRows and
        // RowPass read count consecutive positions without bounds checks. Example: src 100, count
        // 7, minIdx 97 gives first 93.
        int first = std::min(minIdx, src - t.count);
        first = std::max(0, first);
        t.first[size_t(o)] = first;
        std::int16_t* out = t.weights.data() + size_t(o) * size_t(t.count);
        int sum = 0, biggest = 0;
        for (int k = 0; k < t.count; ++k) {
            const int idx = first + k;
            // Positions of the window outside the folded range get weight 0. Dividing by total
            // makes the real weights sum to one before rounding.
            const double v =
                idx >= base && idx - base < int(folded.size()) ? folded[size_t(idx - base)] / total : 0.0;
            out[k] = std::int16_t(std::lround(v * kOne));
            sum += out[k];
            if (out[k] > out[biggest])
                biggest = k;
        }
        // Exactly one in fixed point, so a flat area comes out unchanged.
        out[biggest] = std::int16_t(out[biggest] + (kOne - sum));
    }
    return t;
}

// Assigns instead of adding, so the accumulator needs no clearing. ResampleRows therefore always
// applies tap 0 with it, even when that weight is zero.
ZC_VECTOR_CLONES
void StartSum(const std::uint8_t* row, std::int32_t* acc, int len, std::int32_t w) {
    for (int i = 0; i < len; ++i)
        acc[i] = w * row[i];
}

ZC_VECTOR_CLONES
void AddSum(const std::uint8_t* row, std::int32_t* acc, int len, std::int32_t w) {
    for (int i = 0; i < len; ++i)
        acc[i] += w * row[i];
}

// Rounds by adding 128 before shifting away 8 of the 14 weight bits, which leaves grey × 64.
// Example: grey 100 at full weight is 1638400, plus 128, shifted right by 8, gives 6400.
ZC_VECTOR_CLONES
void FinishMid(const std::int32_t* acc, std::int16_t* mid, int len) {
    for (int i = 0; i < len; ++i)
        mid[i] = std::int16_t((acc[i] + (1 << (kMidShift - 1))) >> kMidShift);
}

// For each output x, forms the dot product of the count taps with count consecutive four-byte
// pixels starting at first[x]. Each accumulator starts at 2^19, half of the final 2^20 divisor, so
// the shift rounds. The clamp catches the negative lobes' under- and overshoot.
ZC_VECTOR_CLONES
void RowPass(const std::int16_t* mid, std::uint8_t* out, int dstW, const Taps& t, bool opaque) {
    const int n = t.count;
    for (int x = 0; x < dstW; ++x) {
        const std::int16_t* w = t.weights.data() + size_t(x) * size_t(n);
        const std::int16_t* m = mid + size_t(t.first[size_t(x)]) * 4;
        std::int32_t acc[4] = {1 << (kOutShift - 1), 1 << (kOutShift - 1), 1 << (kOutShift - 1),
                               1 << (kOutShift - 1)};
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < 4; ++c)
                acc[c] += std::int32_t(w[k]) * m[4 * k + c];
        for (int c = 0; c < 4; ++c)
            out[4 * x + c] = std::uint8_t(std::clamp(acc[c] >> kOutShift, 0, 255));
        // For an RGB32 source, byte 3 of every output pixel is forced to 255, whatever the filter
        // produced there.
        if (opaque)
            out[4 * x + 3] = 255;
    }
}

// Handles output rows [y0, y1). acc and mid are local to each call, so two threads calling this
// never share scratch space.
void ResampleRows(const QImage& src, QImage& dst, const Taps& cols, const Taps& rows, int y0, int y1) {
    const int len = src.width() * 4;
    std::vector<std::int32_t> acc(static_cast<size_t>(len));
    std::vector<std::int16_t> mid(static_cast<size_t>(len));
    const bool opaque = src.format() == QImage::Format_RGB32;
    for (int y = y0; y < y1; ++y) {
        const std::int16_t* w = rows.weights.data() + size_t(y) * size_t(rows.count);
        const int first = rows.first[size_t(y)];
        StartSum(src.constScanLine(first), acc.data(), len, w[0]);
        for (int k = 1; k < rows.count; ++k)
            if (w[k] != 0)
                AddSum(src.constScanLine(first + k), acc.data(), len, w[k]);
        FinishMid(acc.data(), mid.data(), len);
        RowPass(mid.data(), dst.scanLine(y), dst.width(), cols, opaque);
    }
}

// Returns the source itself when it is already RGB32 or ARGB32. Otherwise it converts, keeping an
// alpha channel only if the source has one. A failed conversion gives a null image, which callers
// test.
QImage Editable(const QImage& source) {
    if (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32)
        return source;
    return source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

} // namespace

QImage ResampleLanczos3(const QImage& source, int width, int height) {
    if (source.isNull() || !IsAcceptableSize(width, height))
        return {};
    const QImage src = Editable(source);
    if (src.isNull())
        return {};
    QImage dst(width, height, src.format());
    if (dst.isNull())
        return {};
    dst.setDotsPerMeterX(src.dotsPerMeterX());
    dst.setDotsPerMeterY(src.dotsPerMeterY());
    const Taps cols = MakeTaps(src.width(), width);
    const Taps rows = MakeTaps(src.height(), height);
    // Images under 64 rows stay on this thread. Taller ones are split at height / 2, for example
    // 1080 rows into 0 .. 539 and 540 .. 1079.
    const int half = height >= 64 ? height / 2 : height;
    std::thread other;
    if (half < height) {
        // Starting a thread can throw. In that case `other` stays unjoinable and the second half
        // runs after the first.
        try {
            // The lambda captures by reference; the join before returning keeps src, dst and the
            // tables alive while it runs.
            other = std::thread([&] { ResampleRows(src, dst, cols, rows, half, height); });
        } catch (...) {
            // No thread to spare: both halves on this one.
        }
    }
    ResampleRows(src, dst, cols, rows, 0, half);
    if (other.joinable())
        other.join();
    else if (half < height)
        ResampleRows(src, dst, cols, rows, half, height);
    return dst;
}

QImage ResampleLinear(const QImage& source, int width, int height) {
    if (source.isNull() || !IsAcceptableSize(width, height))
        return {};
    const QImage src = Editable(source);
    QImage dst(width, height, src.format());
    if (src.isNull() || dst.isNull())
        return {};
    const int sw = src.width(), sh = src.height();
    // 8-bit fractions of each output column's source position.
    std::vector<int> x0(static_cast<size_t>(width)), fx(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        // The source position is clamped to [0, sw − 1], so edge pixels repeat. Example: sw 100,
        // width 50, x = 0 gives s = 0.5, so x0 = 0 and fx = 128.
        const double s = std::clamp((x + 0.5) * sw / width - 0.5, 0.0, double(sw - 1));
        x0[size_t(x)] = std::min(int(s), sw - 1);
        fx[size_t(x)] = int((s - x0[size_t(x)]) * 256);
    }
    for (int y = 0; y < height; ++y) {
        const double s = std::clamp((y + 0.5) * sh / height - 0.5, 0.0, double(sh - 1));
        const int ya = std::min(int(s), sh - 1), yb = std::min(ya + 1, sh - 1);
        const int fy = int((s - ya) * 256);
        const std::uint8_t* a = src.constScanLine(ya);
        const std::uint8_t* b = src.constScanLine(yb);
        std::uint8_t* out = dst.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // xb is clamped to the last column, so the rightmost samples blend a pixel with
            // itself.
            const int xa = x0[size_t(x)], xb = std::min(xa + 1, sw - 1), f = fx[size_t(x)];
            for (int c = 0; c < 4; ++c) {
                const int top = a[4 * xa + c] * (256 - f) + a[4 * xb + c] * f;
                const int bottom = b[4 * xa + c] * (256 - f) + b[4 * xb + c] * f;
                // top and bottom carry a factor of 256 each, so the blend carries 65536; adding
                // 32768 rounds before the shift by 16.
                out[4 * x + c] = std::uint8_t((top * (256 - fy) + bottom * fy + 32768) >> 16);
            }
        }
    }
    return dst;
}

QImage ResizeCanvas(const QImage& source, int width, int height, HAlign h, VAlign v, QColor background) {
    if (source.isNull() || !IsAcceptableSize(width, height))
        return {};
    const QImage src = Editable(source);
    QImage dst(width, height, src.format());
    if (src.isNull() || dst.isNull())
        return {};
    dst.setDotsPerMeterX(src.dotsPerMeterX());
    dst.setDotsPerMeterY(src.dotsPerMeterY());
    // An RGB32 canvas gets 0xff in its alpha byte whatever the alpha of background.
    dst.fill(src.format() == QImage::Format_RGB32 ? (background.rgb() | 0xff000000u) : background.rgba());
    // Maps the alignment's enum order (start, centre, end) to 0, 1 or 2. Example: canvas 100 with
    // image 51 centred gives 24; canvas 50 with image 101 gives −25, which crops.
    auto offset = [](int canvas, int image, int where) {
        return where == 0 ? 0 : where == 1 ? (canvas - image) / 2 : canvas - image;
    };
    const int dx = offset(width, src.width(), int(h)), dy = offset(height, src.height(), int(v));
    // Clipping to the canvas handles both a negative offset and a source larger than the canvas.
    // With no overlap, bottom < top and nothing is copied.
    const QRect into = QRect(dx, dy, src.width(), src.height()).intersected(dst.rect());
    // Source and canvas share one four-byte format, so each overlapping row span is copied as raw
    // bytes.
    for (int y = into.top(); y <= into.bottom(); ++y)
        std::memcpy(dst.scanLine(y) + size_t(into.left()) * 4,
                    src.constScanLine(y - dy) + size_t(into.left() - dx) * 4, size_t(into.width()) * 4);
    return dst;
}

} // namespace zc::imaging

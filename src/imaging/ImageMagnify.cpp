#include "imaging/ImageMagnify.h"

#include "imaging/ImageResample.h"
#include "imaging/LargeImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace zc::imaging {
namespace {

// Built for AVX2 too, chosen at run time: the row blend is 32-bit multiplies.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) &&                            \
    !defined(__SANITIZE_THREAD__)
#define ZC_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZC_VECTOR_CLONES
#endif

// Where each output column (or row) samples the source: the first of two neighbours, the
// step to the second (0 at the far edge) and the second's weight in 1/256.
struct Axis {
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> step;
    std::vector<std::int32_t> weight;
};

Axis LinearAxis(int src, int dst) {
    Axis a;
    a.first.resize(std::size_t(dst));
    a.step.resize(std::size_t(dst));
    a.weight.resize(std::size_t(dst));
    for (int o = 0; o < dst; ++o) {
        const double s = std::clamp((o + 0.5) * src / dst - 0.5, 0.0, double(src - 1));
        int i = int(s);
        int w = int(std::lround((s - i) * 256));
        if (w >= 256) {
            ++i;
            w = 0;
        }
        i = std::min(i, src - 1);
        a.first[std::size_t(o)] = i;
        a.step[std::size_t(o)] = i + 1 < src ? 1 : 0;
        a.weight[std::size_t(o)] = w;
    }
    return a;
}

// One source row scaled across: 16 bits per channel (grey level × 256).
void ScaleRowAcross(const std::uint32_t* in, const Axis& across, std::uint16_t* out, int width) {
    const std::int32_t* first = across.first.data();
    const std::int32_t* step = across.step.data();
    const std::int32_t* weight = across.weight.data();
    for (int x = 0; x < width; ++x) {
        const std::uint32_t a = in[first[x]];
        const std::uint32_t b = in[first[x] + step[x]];
        const std::uint32_t wb = std::uint32_t(weight[x]), wa = 256 - wb;
        // Blue and red, then green and alpha, two channels per multiply: each 16-bit half
        // holds at most 255 × 256.
        const std::uint32_t rb = (a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb;
        const std::uint32_t ag = ((a >> 8) & 0x00FF00FFu) * wa + ((b >> 8) & 0x00FF00FFu) * wb;
        std::uint16_t* o = out + 4 * x;
        o[0] = std::uint16_t(rb);
        o[1] = std::uint16_t(ag);
        o[2] = std::uint16_t(rb >> 16);
        o[3] = std::uint16_t(ag >> 16);
    }
}

// out = (upper · (256 − w) + lower · w) / 65536, rounded, for `count` channels. The rows
// hold grey levels × 256; the weights are taken as 16-bit fractions, so every step is a
// 16-bit high-half multiply (16 channels per instruction with AVX2) and flat stays flat.
ZC_VECTOR_CLONES
void BlendRows(const std::uint16_t* upper, const std::uint16_t* lower, std::uint32_t w, std::uint8_t* out,
               int count) {
    if (w == 0) {
        for (int i = 0; i < count; ++i)
            out[i] = std::uint8_t((upper[i] + 128u) >> 8);
        return;
    }
    const std::uint16_t wu = std::uint16_t((256 - w) << 8), wl = std::uint16_t(w << 8);
    for (int i = 0; i < count; ++i) {
        const std::uint16_t a = std::uint16_t((std::uint32_t(upper[i]) * wu) >> 16);
        const std::uint16_t b = std::uint16_t((std::uint32_t(lower[i]) * wl) >> 16);
        out[i] = std::uint8_t(std::uint16_t(a + b + 128) >> 8);
    }
}

// The rows of the result, written by several threads: addressed through its memory, taken
// once before they start (QImage::scanLine would count a detach on every call, from every
// thread).
struct Rows {
    uchar* bits;
    qsizetype bytesPerLine;
    int width;
    uchar* Row(int y) const { return bits + y * bytesPerLine; }
};

void LinearBand(const QImage& src, const Rows& dst, const Axis& across, const Axis& down, int y0, int y1) {
    const int width = dst.width;
    // The across-scaled rows of the two source rows in use, reused while the output rows
    // stay between the same two source rows (ratio times in a row).
    std::vector<std::uint16_t> rows[2] = {std::vector<std::uint16_t>(std::size_t(width) * 4),
                                          std::vector<std::uint16_t>(std::size_t(width) * 4)};
    int held[2] = {-1, -1};
    auto rowOf = [&](int sy) -> const std::uint16_t* {
        for (int k = 0; k < 2; ++k)
            if (held[k] == sy)
                return rows[k].data();
        // Replace the one that is not the other row in use.
        const int k = held[0] < held[1] ? 0 : 1;
        ScaleRowAcross(reinterpret_cast<const std::uint32_t*>(src.constScanLine(sy)), across, rows[k].data(),
                       width);
        held[k] = sy;
        return rows[k].data();
    };
    for (int y = y0; y < y1; ++y) {
        const int sy = down.first[std::size_t(y)];
        const int w = down.weight[std::size_t(y)];
        const std::uint16_t* upper = rowOf(sy);
        // The lookup of the lower row never drops the upper one: rows only move down.
        const std::uint16_t* lower = w ? rowOf(sy + down.step[std::size_t(y)]) : upper;
        BlendRows(upper, lower, std::uint32_t(w), dst.Row(y), width * 4);
    }
}

void NearestBand(const QImage& src, const Rows& dst, int height, const std::vector<std::int32_t>& columns,
                 int y0, int y1) {
    const int width = dst.width;
    const std::int64_t sh = src.height(), dh = height;
    int lastRow = -1;
    for (int y = y0; y < y1; ++y) {
        const int sy = int(std::int64_t(y) * sh / dh);
        auto* out = reinterpret_cast<std::uint32_t*>(dst.Row(y));
        if (sy == lastRow) {
            std::memcpy(out, dst.Row(y - 1), std::size_t(width) * 4);
            continue;
        }
        const auto* in = reinterpret_cast<const std::uint32_t*>(src.constScanLine(sy));
        for (int x = 0; x < width; ++x)
            out[x] = in[columns[std::size_t(x)]];
        lastRow = sy;
    }
}

// Runs band(y0, y1) over [0, rows) in `threads` contiguous bands, this thread taking the first.
template <typename Band> void ShareRows(int rows, int threads, const Band& band) {
    threads = std::clamp(threads, 1, std::max(1, rows / 64));
    std::vector<std::thread> helpers;
    const auto edge = [&](int k) { return int(std::int64_t(rows) * k / threads); };
    try {
        for (int k = 1; k < threads; ++k)
            helpers.emplace_back([&band, a = edge(k), b = edge(k + 1)] { band(a, b); });
    } catch (...) {
        // No thread to be had: this one does the rest.
        const int done = edge(int(helpers.size()) + 1);
        band(0, edge(1));
        band(done, rows);
        for (std::thread& t : helpers)
            t.join();
        return;
    }
    band(0, edge(1));
    for (std::thread& t : helpers)
        t.join();
}

} // namespace

QSize MagnifiedSize(QSize size, double ratio) {
    const auto side = [ratio](int n) {
        return std::max(1.0, std::nearbyint(ratio * n)); // the default rounding: halves to even
    };
    const double w = side(size.width()), h = side(size.height());
    if (!(w < 65536 && h < 65536))
        return QSize(65536, 65536);
    return QSize(int(w), int(h));
}

QImage Magnify(const QImage& source, const QRect& part, double ratio, bool smooth, int threads) {
    try {
        const QRect area = part.intersected(source.rect());
        if (area.isEmpty() || !(ratio > 0))
            return {};
        const QSize size = MagnifiedSize(area.size(), ratio);
        if (!IsAcceptableSize(size.width(), size.height()))
            return {};
        // Rows are read in place where the source is already 32-bit opaque.
        QImage src;
        QRect from = area;
        if (source.format() == QImage::Format_RGB32) {
            src = source;
        } else {
            src = source.copy(area).convertToFormat(QImage::Format_RGB32);
            from = src.rect();
        }
        if (src.isNull())
            return {};
        // Huge pages where the system has them: a 4K monitor at 3× is 300 MB, and a page
        // fault per 4 KB page would cost more than the scaling.
        QImage dst = AllocateLargeImage(size, QImage::Format_RGB32);
        if (dst.isNull())
            return {};
        // A view of the part: the same memory, starting at its top-left pixel.
        const QImage view(src.constScanLine(from.top()) + std::size_t(from.left()) * 4, from.width(),
                          from.height(), src.bytesPerLine(), QImage::Format_RGB32);
        const Rows rows{dst.bits(), dst.bytesPerLine(), size.width()};
        if (smooth) {
            const Axis across = LinearAxis(view.width(), size.width());
            const Axis down = LinearAxis(view.height(), size.height());
            ShareRows(size.height(), threads,
                      [&](int y0, int y1) { LinearBand(view, rows, across, down, y0, y1); });
        } else {
            std::vector<std::int32_t> columns(std::size_t(size.width()));
            for (int x = 0; x < size.width(); ++x)
                columns[std::size_t(x)] = std::int32_t(std::int64_t(x) * view.width() / size.width());
            ShareRows(size.height(), threads,
                      [&](int y0, int y1) { NearestBand(view, rows, size.height(), columns, y0, y1); });
        }
        return dst;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace zc::imaging

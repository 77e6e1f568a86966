/*
 * Adjusts the pixels of an area of a 32-bit image in place. Each public operation skips parameters
 * that change nothing, then Prepare converts the format, clips the box and checks the mask.
 * Per-channel maps become lookup tables applied by ApplyTables, and unmasked brightness uses
 * saturating SSE2 adds. HSL and sharpening compute each pixel, and Blur blurs a padded copy
 * through BlurSamples. InTwoBands splits the rows between the calling thread and one more, and
 * only the calling thread's band reports progress.
 */
#include "imaging/ColorAdjust.h"

#include "imaging/GaussianBlur.h"
#include "imaging/ImageSnapshots.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#include <immintrin.h>
#define ZC_BYTE_PERMUTE 1
#endif

namespace zc::imaging {
namespace {

// The area's rows, each with its mask line (null: every pixel of the row).
struct Rows {
    QRect box;
    const QImage* mask;
    const uchar* MaskLine(int y) const {
        // Mask rows are indexed from the box's top, and callers index the line from the box's
        // left, so a mask only fits an unclipped box.
        return mask && !mask->isNull() ? mask->constScanLine(y - box.top()) : nullptr;
    }
};

// False means there is nothing to do; the image may already have been converted to a 32-bit format
// by then.
bool Prepare(QImage& image, const AdjustArea& area, Rows& rows) {
    if (image.isNull())
        return false;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        // An image with alpha becomes ARGB32 and one without becomes RGB32, so the loops below can
        // treat every pixel as one QRgb.
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        RequireAllocated(image);
    }
    // Example: a 50 x 50 box at (−10, −10) on a 40 x 40 image is clipped to the whole image. With
    // a mask, that clipping then fails the check below.
    rows.box = area.box.isEmpty() ? image.rect() : area.box.intersected(image.rect());
    rows.mask = &area.mask;
    // A mask must cover the box it came with; one that does not is not trusted.
    if (!area.mask.isNull() && (area.mask.size() != area.box.size() || rows.box != area.box ||
                                area.mask.format() != QImage::Format_Grayscale8))
        return false;
    return !rows.box.isEmpty();
}

// Runs body(firstRow, lastRow, reportsProgress) over the box's rows in two bands, one of them
// on a second thread when the picture is worth it; only the calling thread reports.
void InTwoBands(const QRect& box, const Progress& progress, const std::function<void(int, int, bool)>& body) {
    if (progress)
        progress(0);
    const int top = box.top(), bottom = box.bottom() + 1;
    // Boxes of 65536 pixels or more are split at their middle row. A box 700 wide and 100 high
    // from row 10 gives bands 10..59 and 60..109, while a 200 x 200 box stays one band, with half
    // equal to bottom.
    const int half = box.height() * box.width() >= 65536 ? top + box.height() / 2 : bottom;
    std::thread other;
    if (half < bottom) {
        try {
            other = std::thread([&] { body(half, bottom, false); });
        } catch (...) {
        }
    }
    body(top, half, true);
    if (other.joinable())
        other.join();
    else if (half < bottom)
        body(half, bottom, true);
    if (progress)
        progress(100);
}

void ReportRow(const Progress& progress, bool reports, int y, int y0, int y1) {
    // Reports once every 64 rows, as a share of this band only: with y0 0 and y1 1000, row 63
    // reports 6.
    if (progress && reports && (y - y0) % 64 == 63)
        progress(int(qint64(y - y0) * 100 / std::max(1, y1 - y0)));
}

// One table per channel, pre-shifted into place.
struct ChannelTables {
    // Entries are already shifted into the channel's bit position, so a pixel is rebuilt by OR-ing
    // three lookups with its own alpha.
    std::array<QRgb, 256> r, g, b;
};

#if ZC_BYTE_PERMUTE
// Where the processor has byte permutes over 128-byte tables (AVX-512 VBMI), 16 pixels go
// through the three tables at once: two permutes and a blend per table look 64 bytes up.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void
TableRowsVbmi(QImage& image, const QRect& box, int y0, int y1, const ChannelTables& t) {
    alignas(64) std::uint8_t bytes[3][256];
    for (int i = 0; i < 256; ++i) {
        bytes[0][i] = std::uint8_t(t.b[size_t(i)]);
        bytes[1][i] = std::uint8_t(t.g[size_t(i)] >> 8);
        bytes[2][i] = std::uint8_t(t.r[size_t(i)] >> 16);
    }
    __m512i q[3][4];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 4; ++k)
            q[c][k] = _mm512_load_si512(bytes[c] + 64 * k);
    // Each mask picks one byte of every four, in memory order blue, green and red, so the alpha
    // byte passes through unchanged.
    const __mmask64 channel[3] = {0x1111111111111111ull, 0x2222222222222222ull, 0x4444444444444444ull};
    for (int y = y0; y < y1; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y)) + box.left();
        int x = 0;
        for (; x + 16 <= box.width(); x += 16) {
            const __m512i v = _mm512_loadu_si512(line + x);
            // The top bit of each byte says whether its value is 128 or more, choosing between the
            // two 128-byte halves of the table.
            const __mmask64 high = _mm512_movepi8_mask(v);
            __m512i out = v;
            for (int c = 0; c < 3; ++c) {
                // The permute indexes with the low seven bits of each byte. A value of 200 has its
                // top bit set and index 72, which selects entry 8 of the fourth register, table
                // entry 200.
                const __m512i lo = _mm512_permutex2var_epi8(q[c][0], v, q[c][1]);
                const __m512i hi = _mm512_permutex2var_epi8(q[c][2], v, q[c][3]);
                out = _mm512_mask_mov_epi8(out, channel[c], _mm512_mask_blend_epi8(high, lo, hi));
            }
            _mm512_storeu_si512(line + x, out);
        }
        for (; x < box.width(); ++x) {
            const QRgb p = line[x];
            line[x] = (p & 0xff000000u) | t.r[(p >> 16) & 255] | t.g[(p >> 8) & 255] | t.b[p & 255];
        }
    }
}

bool HasBytePermute() {
    static const bool has = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return has;
}
#endif

void ApplyTables(QImage& image, const Rows& rows, const ChannelTables& t, const Progress& progress) {
    InTwoBands(rows.box, progress, [&](int y0, int y1, bool reports) {
        const int x0 = rows.box.left(), w = rows.box.width();
#if ZC_BYTE_PERMUTE
        // MaskLine is null on every row exactly when the area has no mask, so the band's first row
        // decides for all of it.
        if (rows.MaskLine(y0) == nullptr && HasBytePermute()) {
            // Works sixty-four rows at a time so progress can be reported between chunks, as the
            // share of the band done before each chunk.
            for (int y = y0; y < y1; y += 64) {
                TableRowsVbmi(image, rows.box, y, std::min(y + 64, y1), t);
                if (progress && reports)
                    progress(int(qint64(y - y0) * 100 / std::max(1, y1 - y0)));
            }
            return;
        }
#endif
        for (int y = y0; y < y1; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y)) + x0;
            const uchar* m = rows.MaskLine(y);
            for (int x = 0; x < w; ++x)
                if (!m || m[x]) {
                    const QRgb p = line[x];
                    line[x] = (p & 0xff000000u) | t.r[(p >> 16) & 255] | t.g[(p >> 8) & 255] | t.b[p & 255];
                }
            ReportRow(progress, reports, y, y0, y1);
        }
    });
}

#if defined(__SSE2__)
// Adds per-channel offsets to whole unmasked rows with saturating byte arithmetic: as fast as
// the memory allows. `up` and `down` hold the positive and negative parts, alpha 0.
void AddSaturated(QImage& image, const Rows& rows, QRgb up, QRgb down, const Progress& progress) {
    InTwoBands(rows.box, progress, [&](int y0, int y1, bool reports) {
        const __m128i vu = _mm_set1_epi32(int(up)), vd = _mm_set1_epi32(int(down));
        const int x0 = rows.box.left(), w = rows.box.width();
        for (int y = y0; y < y1; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y)) + x0;
            int x = 0;
            for (; x + 4 <= w; x += 4) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
                // Adds the positive parts, then takes away the negative ones, each saturating at 0
                // or 255. Alpha's bytes are 0 in both, so alpha stays. Example: adding 30 to red
                // takes 240 to 255; subtracting 30 takes 20 to 0.
                v = _mm_subs_epu8(_mm_adds_epu8(v, vu), vd);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), v);
            }
            for (; x < w; ++x) {
                __m128i v = _mm_cvtsi32_si128(int(line[x]));
                line[x] = QRgb(_mm_cvtsi128_si32(_mm_subs_epu8(_mm_adds_epu8(v, vu), vd)));
            }
            ReportRow(progress, reports, y, y0, y1);
        }
    });
}
#endif

// perChannel gets channel 0, 1 or 2 for red, green and blue, and the level 0..255.
template <class Fn> ChannelTables MakeTables(Fn perChannel) {
    ChannelTables t;
    for (int i = 0; i < 256; ++i) {
        t.r[size_t(i)] = QRgb(perChannel(0, i)) << 16;
        t.g[size_t(i)] = QRgb(perChannel(1, i)) << 8;
        t.b[size_t(i)] = QRgb(perChannel(2, i));
    }
    return t;
}

std::uint8_t Clamp8(int v) {
    return std::uint8_t(std::clamp(v, 0, 255));
}

// A copy of `box` grown by `margin` on every side, pixels beyond the image repeating its edge.
QImage PaddedCopy(const QImage& image, const QRect& box, int margin) {
    // Always ARGB32, so the blur sees four bytes per pixel.
    QImage out(box.width() + 2 * margin, box.height() + 2 * margin, QImage::Format_ARGB32);
    RequireAllocated(out);
    const int w = image.width(), h = image.height();
    for (int y = 0; y < out.height(); ++y) {
        // Coordinates outside the image are clamped: with margin 2 and box left 0, padded column 0
        // reads image column 0 in place of column −2.
        const int sy = std::clamp(box.top() - margin + y, 0, h - 1);
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(sy));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            dst[x] = src[std::clamp(box.left() - margin + x, 0, w - 1)];
    }
    return out;
}

// Writes the interior of `padded` back over the area's pixels.
void WriteBack(QImage& image, const Rows& rows, const QImage& padded, int margin) {
    // RGB32 pixels get their top byte forced to 255, because the copy's fourth byte was blurred
    // along with the colours. ARGB32 pixels take the blurred byte as it is.
    const QRgb keep = image.format() == QImage::Format_RGB32 ? 0xff000000u : 0u;
    for (int y = rows.box.top(); y <= rows.box.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y)) + rows.box.left();
        const QRgb* src =
            reinterpret_cast<const QRgb*>(padded.constScanLine(y - rows.box.top() + margin)) + margin;
        const uchar* m = rows.MaskLine(y);
        for (int x = 0; x < rows.box.width(); ++x)
            if (!m || m[x])
                line[x] = src[x] | keep;
    }
}

} // namespace

void IntensityRGBall(QImage& image, const AdjustArea& area, int r, int g, int b, const Progress& progress) {
    Rows rows;
    if ((r == 0 && g == 0 && b == 0) || !Prepare(image, area, rows))
        return;
#if defined(__SSE2__)
    if (area.mask.isNull()) {
        // Negative parts become 0, so per channel only one of up and down is non-zero: r = −300
        // gives red 0 in up and 255 in down.
        auto part = [](int v) { return QRgb(std::clamp(v, 0, 255)); };
        AddSaturated(image, rows, qRgba(int(part(r)), int(part(g)), int(part(b)), 0),
                     qRgba(int(part(-r)), int(part(-g)), int(part(-b)), 0), progress);
        return;
    }
#endif
    const int add[3] = {r, g, b};
    ApplyTables(image, rows, MakeTables([&](int c, int i) { return Clamp8(i + add[c]); }), progress);
}

std::int32_t ContrastFactor(int c) {
    // Examples: c = −25 gives 1 − 5 / 10 = 0.5, or 32768; c = 50 gives 6, or 393216; c = −100
    // gives 0, which flattens every channel to its mean.
    const double k = c < 0 ? 1.0 - std::sqrt(double(-c)) / 10.0 : c / 10.0 + 1.0;
    return std::int32_t(k * 65536.0);
}

void Contrast(QImage& image, const AdjustArea& area, int c, const Progress& progress) {
    Rows rows;
    if (c == 0 || !Prepare(image, area, rows))
        return;
    std::uint64_t sum[3] = {0, 0, 0}, count = 0;
    for (int y = rows.box.top(); y <= rows.box.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + rows.box.left();
        const uchar* m = rows.MaskLine(y);
        int x = 0;
#if defined(__SSE2__)
        // Unmasked rows are summed four pixels at a time; masked rows and the tail take the
        // per-pixel loop below.
        if (!m) {
            // Byte sums of each channel, four pixels at a time.
            const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi32(0xff);
            __m128i acc[3] = {zero, zero, zero};
            for (; x + 4 <= rows.box.width(); x += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
                // Each channel is shifted to the low byte and masked. Summing absolute differences
                // against zero then adds eight bytes into each 64-bit half.
                acc[0] = _mm_add_epi64(acc[0], _mm_sad_epu8(_mm_and_si128(_mm_srli_epi32(v, 16), low), zero));
                acc[1] = _mm_add_epi64(acc[1], _mm_sad_epu8(_mm_and_si128(_mm_srli_epi32(v, 8), low), zero));
                acc[2] = _mm_add_epi64(acc[2], _mm_sad_epu8(_mm_and_si128(v, low), zero));
            }
            for (int c = 0; c < 3; ++c)
                sum[c] += std::uint64_t(_mm_cvtsi128_si64(acc[c])) +
                          std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc[c], acc[c])));
            count += std::uint64_t(x);
        }
#endif
        for (; x < rows.box.width(); ++x)
            if (!m || m[x]) {
                sum[0] += qRed(line[x]);
                sum[1] += qGreen(line[x]);
                sum[2] += qBlue(line[x]);
                ++count;
            }
    }
    if (count == 0)
        return;
    const std::int64_t k = ContrastFactor(c);
    ApplyTables(image, rows, MakeTables([&](int ch, int i) {
                    const int mean = int(sum[ch] / count);
                    // Example: with mean 100 and c = 50, level 150 maps to 100 + 50 × 6 = 400,
                    // clamped to 255. With factor 0.5, level 99 maps to 100 + (−32768 / 65536,
                    // truncated to 0) = 100.
                    return Clamp8(mean + int(std::int64_t(i - mean) * k / 65536));
                }),
                progress);
}

std::array<std::uint8_t, 256> GammaTable(double gamma) {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] =
            gamma > 0 ? Clamp8(int(std::lround(255.0 * std::pow(i / 255.0, 1.0 / gamma)))) : std::uint8_t(i);
    return t;
}

void GammaCorrect(QImage& image, const AdjustArea& area, double gamma, const Progress& progress) {
    Rows rows;
    if (gamma <= 0 || gamma == 1.0 || !Prepare(image, area, rows))
        return;
    const auto table = GammaTable(gamma);
    ApplyTables(image, rows, MakeTables([&](int, int i) { return table[size_t(i)]; }), progress);
}

Hsl RgbToHsl(QRgb c) {
    const double r = qRed(c) / 255.0, g = qGreen(c) / 255.0, b = qBlue(c) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    Hsl out{0, 0, (hi + lo) / 2};
    const double d = hi - lo;
    if (d <= 0)
        return out;
    out.s = out.l <= 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
    double h;
    // The sextant depends on the largest channel; adding 6 keeps hues near red non-negative before
    // the division by 6. Example: pure red gives l 0.5, s 1, h 0.
    if (hi == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (hi == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    out.h = h / 6;
    return out;
}

namespace {
double HueChannel(double p, double q, double t) {
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}
} // namespace

QRgb HslToRgb(const Hsl& hsl, int alpha) {
    auto level = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    if (hsl.s <= 0) {
        const int v = level(hsl.l);
        return qRgba(v, v, v, alpha);
    }
    // Example: l 0.5, s 1, h 0 give q 1 and p 0. Red reads t = 1/3 → 1, green t = 0 → 0 and blue t
    // = 2/3 → 0, giving (255, 0, 0) again.
    const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
    const double p = 2 * hsl.l - q;
    return qRgba(level(HueChannel(p, q, hsl.h + 1.0 / 3)), level(HueChannel(p, q, hsl.h)),
                 level(HueChannel(p, q, hsl.h - 1.0 / 3)), alpha);
}

void HSLvar(QImage& image, const AdjustArea& area, int h, int s, int l, const Progress& progress) {
    Rows rows;
    if ((h == 0 && s == 0 && l == 0) || !Prepare(image, area, rows))
        return;
    const double dh = h / 360.0, ds = s / 100.0, dl = l / 100.0;
    InTwoBands(rows.box, progress, [&](int y0, int y1, bool reports) {
        for (int y = y0; y < y1; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y)) + rows.box.left();
            const uchar* m = rows.MaskLine(y);
            for (int x = 0; x < rows.box.width(); ++x) {
                if (m && !m[x])
                    continue;
                Hsl v = RgbToHsl(line[x]);
                // Wraps into 0..1: 0.9 + 0.25 becomes 0.15, and 0.1 − 0.25 becomes 0.85.
                v.h = v.h + dh - std::floor(v.h + dh);
                v.s = std::clamp(v.s + ds, 0.0, 1.0);
                v.l = std::clamp(v.l + dl, 0.0, 1.0);
                line[x] = HslToRgb(v, qAlpha(line[x]));
            }
            ReportRow(progress, reports, y, y0, y1);
        }
    });
}

void Blur(QImage& image, const AdjustArea& area, double sigma, const Progress& progress) {
    Rows rows;
    if (sigma <= 0 || !Prepare(image, area, rows))
        return;
    // Weights run from the centre outwards, so r is the kernel's radius. A sigma too small for a
    // second weight gives r 0 and no change.
    const auto weights = GaussianWeights(sigma);
    const int r = int(weights.size()) - 1;
    if (r <= 0)
        return;
    if (progress)
        progress(0);
    // The margin of r pixels lets the blur near the box's edge read the image beyond it. It also
    // absorbs the zero padding BlurSamples uses beyond the copy; only the interior is written
    // back.
    QImage padded = PaddedCopy(image, rows.box, r);
    BlurSamples(padded.bits(), padded.width(), padded.height(), padded.bytesPerLine(), 4, weights);
    if (progress)
        progress(90);
    WriteBack(image, rows, padded, r);
    if (progress)
        progress(100);
}

void Sharpen(QImage& image, const AdjustArea& area, int amount, const Progress& progress) {
    Rows rows;
    if (amount <= 0 || !Prepare(image, area, rows))
        return;
    // The copy is taken before any write, so every pixel sharpens against unsharpened neighbours,
    // whichever band reaches it first.
    const QImage padded = PaddedCopy(image, rows.box, 1);
    const qsizetype stride = padded.bytesPerLine() / 4;
    InTwoBands(rows.box, progress, [&](int y0, int y1, bool reports) {
        for (int y = y0; y < y1; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y)) + rows.box.left();
            // c sits one row and one column into the copy, so c[x ± 1] and c[x ± stride] reach the
            // border even at the box's edges.
            const QRgb* c = reinterpret_cast<const QRgb*>(padded.constScanLine(y - rows.box.top() + 1)) + 1;
            const uchar* m = rows.MaskLine(y);
            for (int x = 0; x < rows.box.width(); ++x) {
                if (m && !m[x])
                    continue;
                const QRgb v = c[x], n = c[x - stride], s = c[x + stride], w = c[x - 1], e = c[x + 1];
                int out[3];
                for (int ch = 0; ch < 3; ++ch) {
                    const int shift = 16 - 8 * ch;
                    auto at = [shift](QRgb p) { return int((p >> shift) & 255); };
                    // Example: amount 10, value 100 and neighbours 90 give d = 10 × 40 = 400, so
                    // the result is 100 + 40 = 140. d = 15 rounds to 2 and d = −15 to −2.
                    const int d = amount * (4 * at(v) - at(n) - at(s) - at(w) - at(e));
                    // Halves away from zero, so a sharpened edge is symmetric.
                    out[ch] = Clamp8(at(v) + (d >= 0 ? (d + 5) / 10 : -((-d + 5) / 10)));
                }
                line[x] = (line[x] & 0xff000000u) | QRgb(out[0]) << 16 | QRgb(out[1]) << 8 | QRgb(out[2]);
            }
            ReportRow(progress, reports, y, y0, y1);
        }
    });
}

} // namespace zc::imaging

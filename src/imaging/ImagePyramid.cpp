/*
 * Keeps a list of ever smaller copies of an image: level 0 is the base, each further level is
 * HalveImage of the one before. HalveImage averages 2 × 2 blocks, two channels per 32-bit add.
 * LevelFor walks down while half the current scale still covers the requested one, appending
 * levels as it goes; BuiltLevelFor walks the same way over the existing levels only. Both stop at
 * a level with a side of 16 or less.
 */
#include "imaging/ImagePyramid.h"

#include <algorithm>

namespace zc::imaging {

QImage HalveImage(const QImage& src) {
    // Odd sides round up: a width of 5 gives 3, and for x = 2 both x0 and x1 are 4, so the last
    // column is averaged with itself.
    const int w = (src.width() + 1) / 2, h = (src.height() + 1) / 2;
    if (src.isNull() || w < 1 || h < 1)
        return {};
    QImage out(w, h, src.format());
    if (out.isNull())
        return {};
    const int sw = src.width(), sh = src.height();
    for (int y = 0; y < h; ++y) {
        const auto* r0 = reinterpret_cast<const QRgb*>(src.constScanLine(2 * y));
        const auto* r1 = reinterpret_cast<const QRgb*>(src.constScanLine(std::min(2 * y + 1, sh - 1)));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int x0 = 2 * x, x1 = std::min(2 * x + 1, sw - 1);
            const QRgb a = r0[x0], b = r0[x1], c = r1[x0], d = r1[x1];
            // Two channels at a time: 0x00ff00ff lanes never carry into each other for 4 × 255.
            const quint32 rb =
                ((a & 0xff00ffu) + (b & 0xff00ffu) + (c & 0xff00ffu) + (d & 0xff00ffu) + 0x020002u) >> 2;
            const quint32 ag = (((a >> 8) & 0xff00ffu) + ((b >> 8) & 0xff00ffu) + ((c >> 8) & 0xff00ffu) +
                                ((d >> 8) & 0xff00ffu) + 0x020002u) >>
                               2;
            // Each shifted lane keeps only its low 8 bits; the mask drops bits that the shift
            // moved in from the lane above. The +2 per lane rounds: samples 1, 1, 1, 2 give (5 +
            // 2) >> 2 = 1.
            o[x] = (rb & 0xff00ffu) | ((ag & 0xff00ffu) << 8);
        }
    }
    out.setDotsPerMeterX(src.dotsPerMeterX());
    out.setDotsPerMeterY(src.dotsPerMeterY());
    return out;
}

void ImagePyramid::Reset(const QImage& base) {
    levels_.clear();
    if (!base.isNull())
        levels_.push_back(base);
}

const QImage& ImagePyramid::LevelFor(double scale, double* levelScale) {
    static const QImage kNone;
    // An empty pyramid gives a null image at scale 1.
    if (levels_.empty()) {
        *levelScale = 1;
        return kNone;
    }
    size_t level = 0;
    double s = 1;
    // For scale 0.3: 0.5 ≥ 0.3 takes level 1, then 0.25 < 0.3 stops, giving level 1 at ½.
    while (s / 2 >= scale) {
        if (level + 1 >= levels_.size()) {
            const QImage& last = levels_.back();
            if (last.width() <= 16 || last.height() <= 16)
                break;
            QImage next = HalveImage(last);
            if (next.isNull())
                break; // no memory: draw from the larger level
            levels_.push_back(std::move(next));
        }
        ++level;
        s /= 2;
    }
    *levelScale = s;
    return levels_[level];
}

const QImage& ImagePyramid::BuiltLevelFor(double scale, double* levelScale, bool* exact) const {
    static const QImage kNone;
    *exact = true;
    *levelScale = 1;
    if (levels_.empty())
        return kNone;
    size_t level = 0;
    double s = 1;
    while (s / 2 >= scale) {
        // The same 16-pixel stop as LevelFor, so both end on the same level when every level is
        // built.
        const QImage& last = levels_[level];
        if (last.width() <= 16 || last.height() <= 16)
            break;
        if (level + 1 >= levels_.size()) {
            *exact = false;
            break;
        }
        ++level;
        s /= 2;
    }
    *levelScale = s;
    return levels_[level];
}

} // namespace zc::imaging

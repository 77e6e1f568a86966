#pragma once
// The colour and sharpness adjustments of the editor on 32-bit images (RGB32 or ARGB32; others
// are converted first). Each works on the pixels of an area — a box with an optional mask, or
// the whole image — and leaves alpha alone. UI-free.
#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>

namespace zc::imaging {

// The pixels of `box` whose byte in `mask` (8-bit, covering `box`) is non-zero; a null mask
// takes all of `box`, an empty box the whole image.
struct AdjustArea {
    QRect box;
    QImage mask;
};

// Called with 0..100 while an operation runs, on the calling thread.
using Progress = std::function<void(int percent)>;

// Adds r, g and b to the three channels, clamped to 0..255.
void IntensityRGBall(QImage& image, const AdjustArea& area, int r, int g, int b,
                     const Progress& progress = {});

// The contrast factor for c in −100..100 in 16.16 fixed point, truncated:
// 1 − √(−c) / 10 below zero, c / 10 + 1 from zero up.
std::int32_t ContrastFactor(int c);
// Each channel moves away from (or towards) its mean over the area by ContrastFactor(c):
// mean + (value − mean) × factor, the product truncated towards zero, clamped. The means are
// whole numbers (the sum divided by the count, truncated).
void Contrast(QImage& image, const AdjustArea& area, int c, const Progress& progress = {});

// round(255 × (i / 255)^(1 / gamma)) for every grey level i, clamped.
std::array<std::uint8_t, 256> GammaTable(double gamma);
void GammaCorrect(QImage& image, const AdjustArea& area, double gamma, const Progress& progress = {});

// Hue, saturation and lightness on 0..1 scales (the usual double-hexcone model).
struct Hsl {
    double h, s, l;
};
Hsl RgbToHsl(QRgb c);
QRgb HslToRgb(const Hsl& hsl, int alpha = 255);
// Adds h / 360 to the hue (wrapping), s / 100 to the saturation and l / 100 to the lightness
// (both clamped to 0..1).
void HSLvar(QImage& image, const AdjustArea& area, int h, int s, int l, const Progress& progress = {});

// The drop shadow's Gaussian (GaussianWeights, same bytes) with standard deviation `sigma`.
// Unlike the shadow, pixels beyond the image's edge repeat the edge rather than count as
// black, so a blurred photograph keeps its border colours; around a selection the blur reads
// the image outside it.
void Blur(QImage& image, const AdjustArea& area, double sigma, const Progress& progress = {});

// Sharpening against the four direct neighbours (edges repeated):
// value + round(amount × (4 × value − up − down − left − right) / 10), clamped; amount 10 is
// the classic 5/−1 kernel, 1 a tenth of it. Neighbours outside the area are read as they are.
void Sharpen(QImage& image, const AdjustArea& area, int amount, const Progress& progress = {});

} // namespace zc::imaging

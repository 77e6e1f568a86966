#pragma once
// The Gaussian blur of the drop shadow: 16.16 fixed-point weights, rows then columns, every
// intermediate sample rounded down to 8 bits, on both cores. The arithmetic is fixed (the
// shadow's pixels are compared against stored results), so every faster path here must give
// the very same bytes.
#include <QImage>

#include <cstdint>
#include <vector>

namespace zc {

// The Gaussian's 16.16 weights for offsets 0, 1, 2… (symmetric), cut at the first 0 and at 100.
std::vector<std::int32_t> GaussianWeights(double sigma);

// Blurs `channels` interleaved 8-bit samples per pixel (1 or 4) in place with those weights;
// samples outside the picture count as 0. Each sample becomes
// min(255, (32768 + Σ weight × sample) >> 16), first along the rows, then down the columns.
void BlurSamples(std::uint8_t* data, int width, int height, qsizetype stride, int channels,
                 const std::vector<std::int32_t>& weights);

namespace detail {
// The same with the two bands one after the other on this thread, as when no second thread
// can be had (the order in which the in-place writes are most likely to hurt).
void BlurSamplesInTurn(std::uint8_t* data, int width, int height, qsizetype stride, int channels,
                       const std::vector<std::int32_t>& weights);
} // namespace detail

// Blurs every channel of a 32-bit image (other formats become ARGB32 first); true colour
// stays opaque.
void GaussianBlur(QImage& argb, double sigma);

} // namespace zc

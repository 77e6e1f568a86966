#pragma once
// Scaling and canvas changes of a whole 32-bit image (RGB32 or ARGB32; other formats are
// converted first). UI-free.
#include <QColor>
#include <QImage>

#include <cstdint>

namespace zc::imaging {

// No operation makes an image of more pixels than this: a typing slip of one digit more
// would otherwise ask for gigabytes.
inline constexpr std::int64_t kMaxResultPixels = std::int64_t(1) << 28;
// Sides of 1 .. 65535 whose product stays within kMaxResultPixels.
constexpr bool IsAcceptableSize(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= 65535 && height <= 65535 &&
           width * height <= kMaxResultPixels;
}

// Lanczos-3 scaling to width × height. The filter is widened by the reduction factor when
// shrinking; pixels beyond the edges repeat the edge, and each output pixel's weights sum to
// exactly one, so flat areas stay flat up to the border. Columns first (whole rows at a time,
// which vectorises), then rows from that intermediate line; weights are 14-bit fixed point,
// the intermediate keeps 6 bits below the grey level. Two threads share the rows.
// Null when the size is not acceptable or memory runs out.
QImage ResampleLanczos3(const QImage& source, int width, int height);

// Bilinear scaling for small previews: quick, no filtering when shrinking.
QImage ResampleLinear(const QImage& source, int width, int height);

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Centre, Bottom };

// A canvas of width × height filled with `background`, the source placed on it by the two
// alignments without scaling (centred: offset (new − old) / 2, rounded towards zero); a
// smaller canvas crops. Null when the size is not acceptable or memory runs out.
QImage ResizeCanvas(const QImage& source, int width, int height, HAlign h, VAlign v, QColor background);

} // namespace zc::imaging

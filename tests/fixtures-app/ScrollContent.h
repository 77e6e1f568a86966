#pragma once
// The content the scrolling tests capture: a picture in which no block of pixels comes back
// anywhere else, so a step measured wrongly or a strip stitched one row off shows.
#include <QImage>
#include <QRgb>

#include <cstdint>

namespace zc::test {

inline QRgb ScrollContentPixel(int x, int y) {
    std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ (std::uint32_t(y) * 0x85EBCA77u + 0x165667B1u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return 0xFF000000u | (h & 0x00FFFFFFu);
}

inline QImage ScrollContentImage(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = ScrollContentPixel(x, y);
    }
    return img;
}

} // namespace zc::test

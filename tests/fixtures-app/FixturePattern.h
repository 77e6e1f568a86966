#pragma once
// The known picture the fixture program paints: a function of the screen position, so a
// grab of any rectangle can be checked pixel by pixel.
#include <QImage>
#include <QRgb>

namespace zc::test {

inline QRgb FixturePattern(int x, int y) {
    return qRgb((x * 7 + y) & 255, (y * 13 + (x >> 3)) & 255, ((x ^ y) * 3) & 255);
}

// The pattern as a picture: every pixel differs from its neighbours, so a stray figure or an
// off-by-one pixel shows.
inline QImage FixturePatternImage(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = FixturePattern(x, y);
    }
    return img;
}

} // namespace zc::test

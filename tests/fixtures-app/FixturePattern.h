#pragma once
// The known picture the fixture program paints: a function of the screen position, so a
// grab of any rectangle can be checked pixel by pixel.
#include <QRgb>

namespace zc::test {

inline QRgb FixturePattern(int x, int y) {
    return qRgb((x * 7 + y) & 255, (y * 13 + (x >> 3)) & 255, ((x ^ y) * 3) & 255);
}

} // namespace zc::test

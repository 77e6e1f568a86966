#pragma once
// Pixel arithmetic the grab tests check pointer drawing with.
#include <QColor>

namespace zc::test {

// A premultiplied source pixel over an opaque destination, channel by channel.
inline QRgb Over(QRgb src, QRgb dst) {
    const int a = qAlpha(src);
    auto ch = [&](int s, int d) { return s + (d * (255 - a) + 127) / 255; };
    return qRgb(ch(qRed(src), qRed(dst)), ch(qGreen(src), qGreen(dst)), ch(qBlue(src), qBlue(dst)));
}

// Equal within 2 in every colour channel.
inline bool Near(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2 && qAbs(qBlue(a) - qBlue(b)) <= 2;
}

} // namespace zc::test

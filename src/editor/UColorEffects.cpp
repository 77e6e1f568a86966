/*
 * Per-pixel colour effects for 32-bit images. One shared loop visits each pixel of an inclusive
 * box, optionally filtered by an 8-bit mask, and replaces it with the result of an effect
 * function. A separate pass makes everything outside a region transparent.
 */
#include "editor/UColorEffects.h"

#include <algorithm>
#include <cmath>

namespace zc {

namespace {

// Maps the 0..99 scale onto 0..255 with rounding. For example, 86 gives 86 × 255 / 99 = 221.5,
// which rounds to 222.
int Scale99(int v) {
    return int(std::lround(v / 99.0 * 255.0));
}

template <class Op> void ForMasked(QImage& image, const QImage& mask, QRect box, Op op) {
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (box.isEmpty())
        box = image.rect();
    const QRect area = box & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The mask is indexed from the box's top-left, not from the clipped area. Rows and columns
        // of the box that lie outside the image skip their mask bytes. With an empty box, the box
        // becomes the image rectangle, so the mask lines up with the image.
        const uchar* m = mask.isNull() ? nullptr : mask.constScanLine(y - box.top());
        for (int x = area.left(); x <= area.right(); ++x)
            if (!m || m[x - box.left()])
                line[x] = op(line[x]);
    }
}

} // namespace

QRgb SepiaColor(QRgb c) {
    // The weights sum to 100, and dividing by 256 lands on 0..99. White gives 25500 / 256 = 99.
    const int v = (21 * qRed(c) + 71 * qGreen(c) + 8 * qBlue(c)) / 256;
    const int f = 40 % 60;
    const int r = v;
    // Worked for white: v = 99, g = 99 − 79200 / 5940 = 86, b = 99 − 40 = 59. Scale99 turns these
    // into 255, 222 and 152. Adding 8 and clamping gives (255, 230, 160).
    const int g = v - 40 * v * (60 - f) / 5940;
    const int b = v - 40 * v / 99;
    auto channel = [](int x) { return std::clamp(Scale99(x) + 8, 0, 255); };
    return qRgba(channel(r), channel(g), channel(b), qAlpha(c));
}

void ApplySepia(QImage& image, QRect area) {
    ForMasked(image, QImage(), area, SepiaColor);
}

void ApplyGrayScale(QImage& image, const QImage& mask, QRect box) {
    ForMasked(image, mask, box, [](QRgb c) {
        // Here the weights are divided by their sum, 100, so v stays within 0..255. White stays
        // 255.
        const int v = (21 * qRed(c) + 71 * qGreen(c) + 8 * qBlue(c)) / 100;
        return qRgba(v, v, v, qAlpha(c));
    });
}

void ApplyNegative(QImage& image, const QImage& mask, QRect box) {
    ForMasked(image, mask, box,
              [](QRgb c) { return qRgba(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c), qAlpha(c)); });
}

void MakeOutsideTransparent(QImage& image, const QRegion& shape) {
    if (image.isNull())
        return;
    image = image.convertToFormat(QImage::Format_ARGB32);
    QImage inside(image.size(), QImage::Format_Grayscale8);
    inside.fill(0);
    for (const QRect& r : shape) {
        const QRect c = r & image.rect();
        for (int y = c.top(); y <= c.bottom(); ++y)
            std::fill_n(inside.scanLine(y) + c.left(), c.width(), uchar(1));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* in = inside.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (!in[x])
                line[x] &= 0x00ffffffu;
    }
}

} // namespace zc

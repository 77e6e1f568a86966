#pragma once
// The editor's own colour changes on 32-bit images (RGB32 or ARGB32). UI-free; the frame
// records the undo step and repaints.
#include <QImage>
#include <QRect>
#include <QRegion>

namespace zc {

// Sepia of one colour: value from the 21/71/8 weights on a 0..99 scale, hue 40°, saturation
// 40, then +8 per channel. White gives (255, 230, 160).
QRgb SepiaColor(QRgb c);
// Sepia over the inclusive box `area` (clipped to the image; the whole image when empty).
void ApplySepia(QImage& image, QRect area);

// Grey scale and negative over the pixels of `box` where `mask` is non-zero; `mask` (8-bit,
// one byte a pixel) covers `box`. A null mask takes every pixel of `box`, an empty box the
// whole image. Alpha is kept.
void ApplyGrayScale(QImage& image, const QImage& mask, QRect box);
void ApplyNegative(QImage& image, const QImage& mask, QRect box);

// Every pixel outside `shape` becomes fully transparent; the image gets an alpha channel.
void MakeOutsideTransparent(QImage& image, const QRegion& shape);

} // namespace zc

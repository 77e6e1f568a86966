// The editor's own colour changes, checked against values worked out by hand.
#include "editor/UColorEffects.h"

#include <gtest/gtest.h>

using namespace zc;

namespace {

TEST(ColorEffects, SepiaValues) {
    // White: V = 99 → (99, 86, 59) on the 0..99 scale → (255, 222, 152) + 8.
    EXPECT_EQ(SepiaColor(qRgb(255, 255, 255)), qRgb(255, 230, 160));
    // Black: V = 0 → only the +8.
    EXPECT_EQ(SepiaColor(qRgb(0, 0, 0)), qRgb(8, 8, 8));
    // Pure green: V = 71 × 255 div 256 = 70 → G' = 70 − 40×70×20 div 5940 = 61, B' = 70 − 28 = 42.
    EXPECT_EQ(SepiaColor(qRgb(0, 255, 0)), qRgb(180 + 8, 157 + 8, 108 + 8));
    EXPECT_EQ(qAlpha(SepiaColor(qRgba(255, 255, 255, 40))), 40);
}

TEST(ColorEffects, SepiaOnlyInsideTheInclusiveBox) {
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    ApplySepia(img, QRect(QPoint(1, 1), QPoint(4, 10))); // rows beyond the image are skipped
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 230, 160));
    EXPECT_EQ(img.pixel(4, 3), qRgb(255, 230, 160));
    EXPECT_EQ(img.pixel(5, 3), qRgb(255, 255, 255));
}

TEST(ColorEffects, GreyAndNegativeFollowTheMask) {
    QImage img(4, 1, QImage::Format_ARGB32);
    img.fill(qRgba(200, 100, 0, 77));
    QImage mask(2, 1, QImage::Format_Grayscale8);
    mask.setPixel(0, 0, 255);
    mask.setPixel(1, 0, 0);
    ApplyNegative(img, mask, QRect(1, 0, 2, 1));
    EXPECT_EQ(img.pixel(0, 0), qRgba(200, 100, 0, 77));
    EXPECT_EQ(img.pixel(1, 0), qRgba(55, 155, 255, 77));
    EXPECT_EQ(img.pixel(2, 0), qRgba(200, 100, 0, 77));
    ApplyGrayScale(img, QImage(), QRect());
    // (200, 100, 0): 0.21 × 200 + 0.71 × 100 = 42 + 71 = 113.
    EXPECT_EQ(img.pixel(0, 0), qRgba(113, 113, 113, 77));
}

TEST(ColorEffects, GreyLevelsOfKnownColours) {
    // Weights 21/71/8 per cent, rounded down: worked out by hand for the primaries, so a
    // swapped weight or a rounding change shows.
    const struct {
        QRgb in;
        int grey;
    } cases[] = {
        {qRgb(255, 255, 255), 255}, // the weights add up to 100
        {qRgb(0, 0, 0), 0},         // black stays black
        {qRgb(255, 0, 0), 53},      // 5355 / 100
        {qRgb(0, 255, 0), 181},     // 18105 / 100
        {qRgb(0, 0, 255), 20},      // 2040 / 100
        {qRgb(0, 255, 255), 201},   // cyan: 20145 / 100
        {qRgb(0, 1, 0), 0},         // 0.71 is rounded down, not to the nearest
    };
    QImage img(int(std::size(cases)), 1, QImage::Format_RGB32);
    for (int i = 0; i < img.width(); ++i)
        img.setPixel(i, 0, cases[i].in);
    ApplyGrayScale(img, QImage(), QRect());
    for (int i = 0; i < img.width(); ++i)
        EXPECT_EQ(img.pixel(i, 0), qRgb(cases[i].grey, cases[i].grey, cases[i].grey)) << i;
}

TEST(ColorEffects, OutsideTheShapeBecomesTransparent) {
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(qRgb(17, 77, 177)); // the colour a key-colour method would mistake for outside
    MakeOutsideTransparent(img, QRegion(2, 2, 5, 5, QRegion::Ellipse));
    EXPECT_TRUE(img.hasAlphaChannel());
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(img.pixel(4, 4), qRgba(17, 77, 177, 255));
    EXPECT_EQ(qAlpha(img.pixel(9, 9)), 0);
}

} // namespace

// The colour adjustments on tiny pictures whose results can be worked out by hand, the
// selection mask keeping the rest untouched, and the blur against the shadow's.
#include "imaging/ColorAdjust.h"
#include "imaging/GaussianBlur.h"

#include <gtest/gtest.h>

#include <random>

using namespace zc::imaging;

namespace {

// Builds tiny rows and seeded noise pictures, runs each adjustment on them and checks the result
// against hand-worked values, the gamma lookup table or the shadow's blur. Each adjustment edits
// its picture in place and takes an area: {} covers the whole picture, while a rectangle with a
// Grayscale8 mask limits the change to the selected mask pixels. Mask coordinates count from the
// rectangle's corner. Cases that reuse a start picture copy it before every call.
QImage Row(std::initializer_list<QRgb> pixels) {
    QImage img(int(pixels.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (QRgb p : pixels)
        img.setPixel(x++, 0, p);
    return img;
}

// The std::mt19937 seed fixes the picture, so a failing case repeats exactly.
QImage Noise(int w, int h, unsigned seed) {
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
    return img;
}

} // namespace

TEST(ColorAdjust, BrightnessClampsEachChannel) {
    QImage img = Row({qRgb(0, 100, 250), qRgb(255, 5, 20)});
    // Each channel takes its own offset and is clamped to 0..255: 250 + 10 gives 255 and 5 − 10
    // gives 0.
    IntensityRGBall(img, {}, 10, -10, 10);
    EXPECT_EQ(img.pixel(0, 0), qRgb(10, 90, 255));
    EXPECT_EQ(img.pixel(1, 0), qRgb(255, 0, 30));
    // This runs on the already shifted row: red 10 − 255 clamps to 0, green 90 + 255 clamps to
    // 255, and blue stays at 255.
    IntensityRGBall(img, {}, -255, 255, 0);
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 255, 255));
}

TEST(ColorAdjust, ContrastScalesAboutTheAreaMean) {
    // Channel means 150 (red), 100 (green) and 50 (blue, from 40 and 61: truncated).
    const QImage start = Row({qRgb(100, 90, 40), qRgb(200, 110, 61)});
    struct Case {
        int c;
        QRgb first, second;
    };
    // Each result is mean + (value − mean)·factor, clamped. With factor 2, red 100 becomes 150 −
    // 50·2 = 50 and blue 61 becomes 50 + 11·2 = 72. At −100 every pixel collapses onto the means.
    const Case cases[] = {
        {10, qRgb(50, 80, 30), qRgb(250, 120, 72)},   // factor 2
        {50, qRgb(0, 40, 0), qRgb(255, 160, 116)},    // factor 6, clamped
        {-25, qRgb(125, 95, 45), qRgb(175, 105, 55)}, // factor ½
        {-100, qRgb(150, 100, 50), qRgb(150, 100, 50)},
    };
    // The same pair repeated over a wider row takes the vector path for the means.
    QImage wide(10, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            wide.setPixel(x, y, start.pixel(x % 2, 0));
    // Every case starts from fresh copies. Pixel (9, 1) of the wide row is the second of the pair
    // because 9 is odd.
    for (const Case& k : cases) {
        QImage img = start;
        Contrast(img, {}, k.c);
        EXPECT_EQ(img.pixel(0, 0), k.first) << k.c;
        EXPECT_EQ(img.pixel(1, 0), k.second) << k.c;
        QImage w = wide;
        Contrast(w, {}, k.c);
        EXPECT_EQ(w.pixel(0, 0), k.first) << k.c;
        EXPECT_EQ(w.pixel(9, 1), k.second) << k.c;
    }
    EXPECT_EQ(ContrastFactor(-2), 56267); // 1 − √2 / 10, truncated
    EXPECT_EQ(ContrastFactor(0), 65536);
}

TEST(ColorAdjust, ContrastMeansComeFromTheSelectedPixelsOnly) {
    QImage img = Row({qRgb(0, 0, 0), qRgb(100, 100, 100), qRgb(200, 200, 200)});
    QImage mask(2, 1, QImage::Format_Grayscale8);
    mask.fill(255);
    // The mask's two columns map to image columns 1 and 2, so pixel 0 is outside the area. The
    // mean is (100 + 200) / 2 = 150, and factor 2 sends the pixels to 50 and 250.
    Contrast(img, {QRect(1, 0, 2, 1), mask}, 10); // mean 150 of the two selected
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), qRgb(50, 50, 50));
    EXPECT_EQ(img.pixel(2, 0), qRgb(250, 250, 250));
}

TEST(ColorAdjust, GammaTableForTwoAndAHalf) {
    // The expected values fit 255·(in/255)^(1/2.5), rounded: 64 gives 146.7, so 147, and 1 gives
    // 27.8, so 28.
    const auto t = GammaTable(2.5);
    const std::pair<int, int> expected[] = {{0, 0},     {1, 28},    {16, 84},  {64, 147},
                                            {128, 194}, {200, 231}, {255, 255}};
    for (auto [in, out] : expected)
        EXPECT_EQ(t[size_t(in)], out) << in;
    QImage img = Row({qRgb(64, 128, 16)});
    GammaCorrect(img, {}, 2.5);
    EXPECT_EQ(img.pixel(0, 0), qRgb(147, 194, 84));
}

TEST(ColorAdjust, WideRowsGiveTheTablesValues) {
    // Wide enough for every vector path, with a ragged tail; alpha must pass untouched.
    QImage img = Noise(301, 5, 11).convertToFormat(QImage::Format_ARGB32);
    img.setPixel(7, 2, qRgba(200, 100, 50, 77));
    const auto table = GammaTable(0.4);
    QImage out = img;
    GammaCorrect(out, {}, 0.4);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 301; ++x) {
            const QRgb p = img.pixel(x, y);
            ASSERT_EQ(out.pixel(x, y), qRgba(table[size_t(qRed(p))], table[size_t(qGreen(p))],
                                             table[size_t(qBlue(p))], qAlpha(p)))
                << x << "," << y;
        }
}

TEST(ColorAdjust, MaskKeepsUnselectedPixels) {
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(qRgb(100, 100, 100));
    QImage mask(2, 2, QImage::Format_Grayscale8);
    mask.fill(0);
    mask.setPixel(1, 1, 255);
    // Only mask pixel (1, 1) is set, which is image pixel (2, 1) after adding the corner (1, 0).
    // All three adjustments must leave the other five pixels at grey 100.
    const AdjustArea area{QRect(1, 0, 2, 2), mask};
    IntensityRGBall(img, area, 50, 50, 50);
    HSLvar(img, area, 0, 0, 10);
    Sharpen(img, area, 5);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x != 2 || y != 1) {
                EXPECT_EQ(img.pixel(x, y), qRgb(100, 100, 100)) << x << "," << y;
            }
        }
    EXPECT_NE(img.pixel(2, 1), qRgb(100, 100, 100));
}

TEST(ColorAdjust, HslRoundTripsAndShifts) {
    // Steps of 15 reach 255 exactly (17·15), so both ends of every channel are covered.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15)
                ASSERT_EQ(HslToRgb(RgbToHsl(qRgb(r, g, b))), qRgb(r, g, b)) << r << "," << g << "," << b;
    const Hsl red = RgbToHsl(qRgb(255, 0, 0));
    EXPECT_DOUBLE_EQ(red.h, 0);
    EXPECT_DOUBLE_EQ(red.s, 1);
    EXPECT_DOUBLE_EQ(red.l, 0.5);

    QImage img = Row({qRgb(255, 0, 0), qRgb(20, 200, 90)});
    const QImage before = img;
    HSLvar(img, {}, 60, 0, 0); // 60° on: red becomes yellow
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 0));
    HSLvar(img, {}, -60, 0, 0);
    EXPECT_EQ(img, before);
    HSLvar(img, {}, 0, 0, 100);
    EXPECT_EQ(img.pixel(1, 0), qRgb(255, 255, 255));
    img = before;
    HSLvar(img, {}, 0, -100, 0);
    EXPECT_EQ(qRed(img.pixel(0, 0)), qGreen(img.pixel(0, 0)));
}

TEST(ColorAdjust, BlurIsTheShadowsBlurAwayFromTheEdgesAndKeepsFlatBorders) {
    const QImage src = Noise(64, 48, 5);
    QImage ours = src, shadow = src;
    Blur(ours, {}, 3);
    zc::GaussianBlur(shadow, 3);
    // Only pixels beyond the kernel's reach from every edge are compared. The shadow's blur counts
    // outside as 0 and darkens its border, while Blur keeps a flat picture flat.
    const int reach = int(zc::GaussianWeights(3).size()) - 1;
    for (int y = reach; y < 48 - reach; ++y)
        for (int x = reach; x < 64 - reach; ++x)
            ASSERT_EQ(ours.pixel(x, y), shadow.pixel(x, y)) << x << "," << y;

    QImage flat(20, 10, QImage::Format_RGB32);
    flat.fill(qRgb(250, 128, 3));
    const QImage expected = flat;
    Blur(flat, {}, 3);
    EXPECT_EQ(flat, expected);
    Blur(flat, {}, 0); // a blur of 0 changes nothing
    EXPECT_EQ(flat, expected);
}

TEST(ColorAdjust, SharpenAmplifiesAgainstTheFourNeighbours) {
    QImage img(3, 3, QImage::Format_RGB32);
    img.fill(qRgb(50, 50, 50));
    img.setPixel(1, 1, qRgb(100, 100, 100));
    QImage gentle = img;
    // Each channel moves by amount·(k·p − sum of its k in-picture neighbours)/10. Pixel (1, 0) has
    // three neighbours: (150 − 200)/10 = −5.
    Sharpen(gentle, {}, 1);
    EXPECT_EQ(gentle.pixel(1, 1), qRgb(120, 120, 120)); // 100 + 200 / 10
    EXPECT_EQ(gentle.pixel(1, 0), qRgb(45, 45, 45));    // 50 − 50 / 10
    EXPECT_EQ(gentle.pixel(0, 0), qRgb(50, 50, 50));    // the corner is no direct neighbour
    Sharpen(img, {}, 10);
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 0, 0));
}

// Enlarging a monitor's part of the frozen desktop: sizes, repeated pixels at a whole ratio,
// the bilinear blend against a plain floating-point reference, and the rows shared among
// threads giving the very same picture.
#include "imaging/ImageMagnify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace zc;
using namespace zc::imaging;

namespace {

// A picture whose every pixel differs from its neighbours.
QImage Pattern(int w, int h) {
    // The three channels change at different rates along x and y, so a pixel taken from the wrong
    // row or column shows up as a mismatch.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y + 13) % 256));
    return img;
}

// Bilinear by the book, in doubles, pixel centres aligned.
QRgb Reference(const QImage& src, QRect part, QSize out, int x, int y) {
    // This maps an output index to a source position with pixel centres lined up; for example,
    // with 10 source and 30 output pixels, index 0 gives −0.33 and is clamped to 0, and index 15
    // gives 4.67.
    const auto at = [](int o, int s, int d) {
        return std::clamp((o + 0.5) * s / d - 0.5, 0.0, double(s - 1));
    };
    const double sx = at(x, part.width(), out.width()), sy = at(y, part.height(), out.height());
    const int x0 = int(sx), y0 = int(sy);
    // Neighbours are clamped to the last row and column of the part, so the reference never reads
    // pixels outside it.
    const int x1 = std::min(x0 + 1, part.width() - 1), y1 = std::min(y0 + 1, part.height() - 1);
    const double fx = sx - x0, fy = sy - y0;
    const auto px = [&](int xx, int yy) { return src.pixel(part.x() + xx, part.y() + yy); };
    const auto mix = [&](int (*channel)(QRgb)) {
        const double top = channel(px(x0, y0)) * (1 - fx) + channel(px(x1, y0)) * fx;
        const double bottom = channel(px(x0, y1)) * (1 - fx) + channel(px(x1, y1)) * fx;
        // lround rounds halves away from zero, which is one reason the comparison allows one level
        // of difference.
        return int(std::lround(top * (1 - fy) + bottom * fy));
    };
    return qRgb(mix(qRed), mix(qGreen), mix(qBlue));
}

} // namespace

// Halves go to the even neighbour; std::lround would give 1619 for 1618.5, not 1618.
TEST(Magnify, SizesRoundHalvesToEven) {
    EXPECT_EQ(MagnifiedSize({1920, 1080}, 2.0), QSize(3840, 2160));
    EXPECT_EQ(MagnifiedSize({1081, 1079}, 1.5), QSize(1622, 1618)); // 1621.5 → 1622, 1618.5 → 1618
    EXPECT_EQ(MagnifiedSize({3, 5}, 2.5), QSize(8, 12));            // 7.5 → 8, 12.5 → 12
    EXPECT_EQ(MagnifiedSize({1080, 1200}, 3.0), QSize(3240, 3600));
}

TEST(Magnify, AtRatioThreeWithoutSmoothingEachPixelIsAThreeByThreeBlock) {
    const QImage src = Pattern(17, 9);
    const QRect part(4, 2, 10, 6);
    const QImage out = Magnify(src, part, 3.0, false);
    ASSERT_EQ(out.size(), QSize(30, 18));
    ASSERT_EQ(out.format(), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            ASSERT_EQ(out.pixel(x, y), src.pixel(part.x() + x / 3, part.y() + y / 3)) << x << "," << y;
}

TEST(Magnify, NearestAtHalfRatiosRepeatsPixelsOneOrTwoTimes) {
    const QImage src = Pattern(8, 6);
    // 8×6 at 1.5 gives 12×9; x × 8 / 12 maps x = 0 to 5 onto source columns 0, 0, 1, 2, 2, 3, so
    // columns repeat once or twice.
    const QImage out = Magnify(src, src.rect(), 1.5, false);
    ASSERT_EQ(out.size(), QSize(12, 9));
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            ASSERT_EQ(out.pixel(x, y), src.pixel(x * 8 / 12, y * 6 / 9)) << x << "," << y;
}

TEST(Magnify, BilinearMatchesTheTextbookWithinOneLevel) {
    const QImage src = Pattern(41, 23);
    for (double ratio : {1.5, 2.0, 2.5, 3.0}) {
        const QRect part(3, 2, 31, 17);
        const QImage out = Magnify(src, part, ratio, true);
        ASSERT_EQ(out.size(), MagnifiedSize(part.size(), ratio));
        int worst = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb got = out.pixel(x, y), want = Reference(src, part, out.size(), x, y);
                worst = std::max({worst, std::abs(qRed(got) - qRed(want)),
                                  std::abs(qGreen(got) - qGreen(want)), std::abs(qBlue(got) - qBlue(want))});
                // Every output pixel must be opaque even though the source is RGB32.
                ASSERT_EQ(qAlpha(got), 255);
            }
        EXPECT_LE(worst, 1) << ratio;
    }
}

// The part is filled with one colour and surrounded by red, so any red in the output would show a
// read outside the part, for both smoothing modes.
TEST(Magnify, FlatStaysFlatAndEdgesDoNotBleedFromOutsideThePart) {
    QImage src(40, 20, QImage::Format_RGB32);
    src.fill(qRgb(255, 0, 0));
    const QRect part(10, 5, 20, 10);
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            src.setPixel(x, y, qRgb(12, 200, 99));
    for (bool smooth : {true, false}) {
        const QImage out = Magnify(src, part, 2.5, smooth);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                ASSERT_EQ(out.pixel(x, y), qRgb(12, 200, 99)) << smooth << " " << x << "," << y;
    }
}

TEST(Magnify, ThreadsShareTheRowsWithTheSameResult) {
    const QImage src = Pattern(320, 200);
    for (bool smooth : {true, false})
        for (double ratio : {1.5, 2.0, 3.0}) {
            // The single-thread picture is the reference; 3 threads do not divide the row count
            // evenly, so uneven shares are covered as well.
            const QImage one = Magnify(src, src.rect(), ratio, smooth, 1);
            for (int threads : {2, 3, 8})
                EXPECT_EQ(Magnify(src, src.rect(), ratio, smooth, threads), one) << smooth << " " << ratio;
        }
}

TEST(Magnify, OddInputs) {
    const QImage src = Pattern(10, 10);
    EXPECT_TRUE(Magnify(src, QRect(20, 20, 5, 5), 2.0, true).isNull()) << "outside the picture";
    EXPECT_TRUE(Magnify(QImage(), QRect(0, 0, 5, 5), 2.0, true).isNull());
    EXPECT_TRUE(Magnify(src, QRect(0, 0, 5, 5), 0.0, true).isNull());
    // Clipped to the picture.
    EXPECT_EQ(Magnify(src, QRect(-5, 5, 10, 10), 2.0, false).size(), QSize(10, 10));
    // One pixel.
    const QImage one = Magnify(src, QRect(3, 3, 1, 1), 3.0, true);
    ASSERT_EQ(one.size(), QSize(3, 3));
    EXPECT_EQ(one.pixel(2, 2), src.pixel(3, 3));
    // Other formats are read as true colour.
    const QImage argb = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(Magnify(argb, argb.rect(), 2.0, false), Magnify(src, src.rect(), 2.0, false));
    // Far too large: refused, not attempted.
    EXPECT_TRUE(Magnify(QImage(40000, 2, QImage::Format_RGB32), QRect(0, 0, 40000, 2), 3.0, true).isNull());
}

// Lanczos-3 scaling against a plain double-precision evaluation, flat pictures through every
// kind of size change, and canvas changes with their bands and crops.
#include "imaging/ImageResample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace zc::imaging;

namespace {

// Compares the resamplers and the canvas change with independent expectations. Lanczos-3 halving
// is checked against a direct double-precision evaluation. Flat pictures are pushed through
// enlargements, reductions, identity and extreme aspect changes and must come out exactly flat.
// Sizes out of range must give a null image. Canvas changes are checked for where the anchor puts
// the source and for the crop it keeps.
QImage Noise(int w, int h, unsigned seed) {
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
    return img;
}

// The textbook definition, one output pixel at a time: the kernel sinc(t)·sinc(t/3) widened by
// the reduction, centres at (o + ½)·src/dst − ½, edge pixels repeated, weights normalised.
double ReferenceChannel(const QImage& src, double cx, double cy, double stretchX, double stretchY,
                        int shift) {
    // sinc(t)·sinc(t/3) with sinc(t) = sin(πt)/(πt), written as 3·sin(a)·sin(a/3)/a². It is zero
    // from |t| = 3 on.
    auto kernel = [](double t) {
        t = std::abs(t);
        if (t == 0)
            return 1.0;
        if (t >= 3)
            return 0.0;
        const double a = std::numbers::pi * t;
        return 3 * std::sin(a) * std::sin(a / 3) / (a * a);
    };
    double sum = 0, total = 0;
    // The kernel's support widens to 3/stretch source pixels when reducing. One more pixel on each
    // side covers the truncation of cx and cy by int(). For halving, stretch 0.5 gives 6 + 1 = 7.
    const int rx = int(std::ceil(3 / stretchX)) + 1, ry = int(std::ceil(3 / stretchY)) + 1;
    for (int j = int(cy) - ry; j <= int(cy) + ry; ++j)
        for (int i = int(cx) - rx; i <= int(cx) + rx; ++i) {
            const double w = kernel((i - cx) * stretchX) * kernel((j - cy) * stretchY);
            // Clamping the coordinate repeats the edge pixel for taps that fall outside the
            // picture.
            const QRgb p = src.pixel(std::clamp(i, 0, src.width() - 1), std::clamp(j, 0, src.height() - 1));
            sum += w * ((p >> shift) & 255);
            total += w;
        }
    // Dividing by the weights' total normalises the sum. The clamp removes the overshoot from the
    // kernel's negative lobes.
    return std::clamp(sum / total, 0.0, 255.0);
}

} // namespace

TEST(Resample, HalvingMatchesTheDoublePrecisionDefinition) {
    const QImage src = Noise(40, 30, 7);
    const QImage out = ResampleLanczos3(src, 20, 15);
    ASSERT_EQ(out.size(), QSize(20, 15));
    int worst = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            for (int shift : {0, 8, 16}) {
                // For halving, output x maps to source centre (x + 0.5)·2 − 0.5 = 2x + 0.5. Shifts
                // 0, 8 and 16 take blue, green and red.
                const double want =
                    ReferenceChannel(src, (x + 0.5) * 2 - 0.5, (y + 0.5) * 2 - 0.5, 0.5, 0.5, shift);
                const int got = int((out.pixel(x, y) >> shift) & 255);
                // The rounded reference may differ from the integer result by at most 1 in any
                // channel.
                worst = std::max(worst, int(std::abs(got - std::lround(want))));
            }
    EXPECT_LE(worst, 1);
}

TEST(Resample, FlatPicturesStayFlatUpToTheBorder) {
    struct Case {
        QSize from, to;
    };
    // The cases cover enlarging, reducing, collapsing to one pixel, keeping the size, growing a
    // single pixel, and flattening one axis while stretching the other. Every output pixel must
    // equal the colour exactly, so normalisation may not leak error even at the border.
    const Case cases[] = {{{37, 23}, {100, 50}}, {{37, 23}, {10, 7}}, {{37, 23}, {1, 1}},
                          {{37, 23}, {37, 23}},  {{1, 1}, {5, 4}},    {{300, 2}, {7, 9}},
                          {{5, 200}, {640, 3}}};
    const QRgb colour = qRgb(200, 10, 90);
    for (const Case& c : cases) {
        QImage src(c.from, QImage::Format_RGB32);
        src.fill(colour);
        const QImage out = ResampleLanczos3(src, c.to.width(), c.to.height());
        ASSERT_EQ(out.size(), c.to);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                ASSERT_EQ(out.pixel(x, y), colour)
                    << c.from.width() << "x" << c.from.height() << " -> " << c.to.width() << "x"
                    << c.to.height() << " at " << x << "," << y;
    }
}

TEST(Resample, RefusesSizesOutOfReach) {
    const QImage src = Noise(4, 4, 1);
    // Zero and negative sides are refused, and so is 70000 × 2 despite its small area, so a side's
    // length alone can rule a size out.
    for (QSize s : {QSize(0, 10), QSize(10, 0), QSize(-5, 10), QSize(70000, 2), QSize(20000, 20000)}) {
        EXPECT_TRUE(ResampleLanczos3(src, s.width(), s.height()).isNull()) << s.width() << "x" << s.height();
        EXPECT_TRUE(ResampleLinear(src, s.width(), s.height()).isNull());
        EXPECT_TRUE(ResizeCanvas(src, s.width(), s.height(), HAlign::Left, VAlign::Top, Qt::red).isNull());
    }
    // With width 16384, height 16384 is still accepted and 16385 is not.
    EXPECT_TRUE(IsAcceptableSize(16384, 16384));
    EXPECT_FALSE(IsAcceptableSize(16384, 16385));
}

TEST(Resample, LinearKeepsFlatAndScalesBothWays) {
    QImage src(30, 20, QImage::Format_RGB32);
    src.fill(qRgb(1, 2, 3));
    for (QSize s : {QSize(7, 5), QSize(90, 61)}) {
        const QImage out = ResampleLinear(src, s.width(), s.height());
        ASSERT_EQ(out.size(), s);
        EXPECT_EQ(out.pixel(0, 0), qRgb(1, 2, 3));
        EXPECT_EQ(out.pixel(s.width() - 1, s.height() - 1), qRgb(1, 2, 3));
    }
}

TEST(ResizeCanvas, PlacesTheImageByItsAnchor) {
    QImage src(100, 50, QImage::Format_RGB32);
    src.fill(qRgb(0, 0, 255));
    struct Case {
        QSize canvas;
        HAlign h;
        VAlign v;
        QRect image; // where the source lands, the rest is background
    };
    // Spare width or height is split by the anchor. Centring 120 × 50 puts the source at x = 10.
    // On 121 × 51, the odd spare pixel goes right and down, keeping (10, 0).
    const Case cases[] = {
        {{120, 50}, HAlign::Centre, VAlign::Centre, {10, 0, 100, 50}},
        {{120, 60}, HAlign::Right, VAlign::Bottom, {20, 10, 100, 50}},
        {{120, 60}, HAlign::Left, VAlign::Top, {0, 0, 100, 50}},
        {{121, 51}, HAlign::Centre, VAlign::Centre, {10, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        const QImage out =
            ResizeCanvas(src, c.canvas.width(), c.canvas.height(), c.h, c.v, QColor(255, 0, 0));
        ASSERT_EQ(out.size(), c.canvas);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                ASSERT_EQ(out.pixel(x, y), c.image.contains(x, y) ? qRgb(0, 0, 255) : qRgb(255, 0, 0))
                    << x << "," << y << " on " << c.canvas.width() << "x" << c.canvas.height();
    }
}

TEST(ResizeCanvas, SmallerCanvasCropsAtTheAnchor) {
    const QImage src = Noise(100, 100, 3);
    // A smaller canvas keeps the part at the anchor: left and top keep (0, 0), right and bottom
    // keep (50, 50), and centring keeps (25, 25).
    EXPECT_EQ(ResizeCanvas(src, 50, 50, HAlign::Left, VAlign::Top, Qt::white), src.copy(0, 0, 50, 50));
    EXPECT_EQ(ResizeCanvas(src, 50, 50, HAlign::Right, VAlign::Bottom, Qt::white), src.copy(50, 50, 50, 50));
    EXPECT_EQ(ResizeCanvas(src, 50, 50, HAlign::Centre, VAlign::Centre, Qt::white), src.copy(25, 25, 50, 50));
}

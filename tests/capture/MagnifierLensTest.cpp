// The magnifier's lens as tables: sizes, enlargements and shapes from the settings, where
// the lens goes, and which part of the enlarged picture it shows (offsets near a monitor's
// edges, the whole-monitor lens's anchor).
#include "capture/UMagnifierLens.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zc;

TEST(MagnifierLens, SizesRatiosAndShapesFromTheSettings) {
    const int sides[] = {100, 150, 200, 300, 400, 500, 550, 600, 650, 0, 0, 0};
    const int settings[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 10};
    for (std::size_t i = 0; i < std::size(settings); ++i)
        EXPECT_EQ(MagnifierLensSize(settings[i]), sides[i]) << settings[i];

    const struct {
        int setting;
        double ratio;
    } ratios[] = {{0, 1.5}, {1, 2.0}, {2, 2.5}, {3, 3.0}, {4, 3.0}, {-1, 3.0}};
    for (const auto& r : ratios)
        EXPECT_EQ(MagnifierLensRatio(r.setting).Value(), r.ratio) << r.setting;

    EXPECT_EQ(MagnifierLensShape(0, 200), LensShape::Square);
    EXPECT_EQ(MagnifierLensShape(1, 200), LensShape::RoundedSquare);
    EXPECT_EQ(MagnifierLensShape(2, 200), LensShape::Ellipse);
    EXPECT_EQ(MagnifierLensShape(7, 200), LensShape::Ellipse);
    // The whole-monitor lens is always square-cornered.
    for (int shape : {0, 1, 2})
        EXPECT_EQ(MagnifierLensShape(shape, 0), LensShape::Square) << shape;
}

TEST(MagnifierLens, RegionsOfTheShapes) {
    const QSize size(200, 200);
    EXPECT_TRUE(LensWindowRegion(LensShape::Square, size).isEmpty()) << "no region: the whole square";

    const QRegion round = LensWindowRegion(LensShape::RoundedSquare, size);
    EXPECT_EQ(round.boundingRect(), QRect(0, 0, 200, 200));
    for (QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 199), QPoint(199, 199)})
        EXPECT_FALSE(round.contains(corner)) << corner.x() << "," << corner.y();
    // Only the corners are cut, by the 18 × 18 ellipse: 9 pixels along each edge.
    for (QPoint edge : {QPoint(100, 0), QPoint(0, 100), QPoint(199, 100), QPoint(100, 199), QPoint(10, 0),
                        QPoint(0, 10), QPoint(100, 100), QPoint(4, 4)})
        EXPECT_TRUE(round.contains(edge)) << edge.x() << "," << edge.y();

    const QRegion ellipse = LensWindowRegion(LensShape::Ellipse, size);
    EXPECT_TRUE(QRect(0, 0, 200, 200).contains(ellipse.boundingRect()));
    EXPECT_GE(ellipse.boundingRect().width(), 198);
    EXPECT_GE(ellipse.boundingRect().height(), 198);
    // Outside the circle of radius 100 round (100, 100), and inside it.
    for (QPoint out : {QPoint(0, 0), QPoint(25, 25), QPoint(175, 175), QPoint(199, 0)})
        EXPECT_FALSE(ellipse.contains(out)) << out.x() << "," << out.y();
    for (QPoint in : {QPoint(100, 1), QPoint(1, 100), QPoint(100, 100), QPoint(40, 40), QPoint(160, 160)})
        EXPECT_TRUE(ellipse.contains(in)) << in.x() << "," << in.y();
}

TEST(MagnifierLens, TheLensIsCentredOnThePointerOrCoversTheMonitor) {
    const QRect monitor(1920, 0, 1080, 1200);
    EXPECT_EQ(LensRect(200, QPoint(500, 400), monitor), QRect(400, 300, 200, 200));
    EXPECT_EQ(LensRect(150, QPoint(10, 10), monitor), QRect(-65, -65, 150, 150)); // round(75)
    EXPECT_EQ(LensRect(0, QPoint(2000, 10), monitor), monitor);
}

TEST(MagnifierLens, HalvesRoundToEven) {
    const struct {
        long long n, d, want;
    } cases[] = {{5, 2, 2}, {7, 2, 4},  {3, 2, 2},  {1, 2, 0},   {-1, 2, 0}, {-3, 2, -2},
                 {9, 4, 2}, {10, 4, 2}, {11, 4, 3}, {-5, 4, -1}, {6, 3, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundQuotientHalfEven(c.n, c.d), c.want) << c.n << "/" << c.d;
}

// The copy of a lens of fixed size, worked out by hand from the rule: the lens shows
// ceil(W / r) monitor pixels, the pointer's in the middle; what lies before the monitor's
// top-left stays grey, and the copy starts at round(P · r) − round(W / 2) of the picture.
TEST(MagnifierLens, FixedLensCopiesAndGreyNearTheTopLeft) {
    const QSize picture(3840, 2160); // a 1920 × 1080 monitor at 2×
    const LensAnchor middle = LensAnchorFor(false, {}, {});
    const struct {
        const char* what;
        int side;
        LensRatio r;
        QPoint p;
        QPoint to;
        QRect from;
    } cases[] = {
        {"well inside", 200, {2, 1}, {500, 400}, {0, 0}, {900, 700, 200, 200}},
        {"at the top-left pixel", 200, {2, 1}, {0, 0}, {100, 100}, {0, 0, 200, 200}},
        {"near the top-left", 200, {2, 1}, {10, 20}, {80, 60}, {0, 0, 200, 200}},
        {"near the left only", 200, {2, 1}, {10, 500}, {80, 0}, {0, 900, 200, 200}},
        {"just past the grey", 200, {2, 1}, {50, 50}, {0, 0}, {0, 0, 200, 200}},
        {"1.5× near the top-left", 150, {3, 2}, {7, 3}, {65, 71}, {0, 0, 150, 150}},
        {"2.5× inside", 100, {5, 2}, {101, 201}, {0, 0}, {202, 452, 100, 100}},
        {"3× at the top-left", 300, {3, 1}, {0, 0}, {150, 150}, {0, 0, 300, 300}},
        // Past the bottom-right the copy is cut at the picture's edge.
        {"near the bottom-right", 200, {2, 1}, {1910, 1075}, {0, 0}, {3720, 2050, 120, 110}},
    };
    for (const auto& c : cases) {
        const LensCopy copy = LensPaintCopy(QSize(c.side, c.side), c.r, c.p, middle, picture);
        EXPECT_EQ(copy.to, c.to) << c.what;
        EXPECT_EQ(copy.from, c.from) << c.what;
    }
}

// Independently of the rule's arithmetic: whatever the lens shows of the picture shows the
// pointer's own enlarged pixel in the lens's middle (give or take the rounding of half a
// lens pixel), wherever the pointer is.
TEST(MagnifierLens, TheMiddleOfAFixedLensShowsThePointersPixel) {
    const QSize monitor(1920, 1080);
    for (int setting = 0; setting < 4; ++setting) {
        const LensRatio r = MagnifierLensRatio(setting);
        const QSize picture(int(std::nearbyint(r.Value() * monitor.width())),
                            int(std::nearbyint(r.Value() * monitor.height())));
        for (int side : {100, 150, 550, 650})
            for (QPoint p : {QPoint(0, 0), QPoint(3, 7), QPoint(77, 13), QPoint(960, 540), QPoint(1919, 1079),
                             QPoint(1900, 5)}) {
                const LensCopy c =
                    LensPaintCopy(QSize(side, side), r, p, LensAnchorFor(false, p, monitor), picture);
                // The picture pixel shown at the lens's middle.
                const QPoint middle(side / 2, side / 2);
                const QPointF shown = QPointF(c.from.topLeft() + middle - c.to) / r.Value();
                EXPECT_NEAR(shown.x(), p.x(), 1.0) << side << " at " << r.Value() << "x, x " << p.x();
                EXPECT_NEAR(shown.y(), p.y(), 1.0) << side << " at " << r.Value() << "x, y " << p.y();
            }
    }
}

// The whole-monitor lens: the pointer's fraction of the monitor is its fraction of the lens,
// so the enlarged pixel under the pointer shows right where the pointer is, and nothing is
// grey, from corner to corner.
TEST(MagnifierLens, WholeMonitorAnchorsKeepThePointersPixelUnderThePointer) {
    const QSize monitor(1080, 1200);
    for (int setting = 0; setting < 4; ++setting) {
        const LensRatio r = MagnifierLensRatio(setting);
        const QSize picture(int(std::nearbyint(r.Value() * monitor.width())),
                            int(std::nearbyint(r.Value() * monitor.height())));
        for (QPoint p :
             {QPoint(0, 0), QPoint(1, 1), QPoint(540, 600), QPoint(333, 1001), QPoint(1079, 1199)}) {
            const LensAnchor a = LensAnchorFor(true, p, monitor);
            EXPECT_EQ(a.num, p);
            EXPECT_EQ(a.den, monitor);
            const LensCopy c = LensPaintCopy(monitor, r, p, a, picture);
            EXPECT_EQ(c.to, QPoint(0, 0)) << r.Value() << " at " << p.x() << "," << p.y();
            // The lens pixel at the pointer shows the picture pixel round(p · r).
            const QPoint shown = c.from.topLeft() + p;
            EXPECT_EQ(shown.x(), RoundQuotientHalfEven(p.x() * r.num, r.den)) << r.Value() << " x " << p.x();
            EXPECT_EQ(shown.y(), RoundQuotientHalfEven(p.y() * r.num, r.den)) << r.Value() << " y " << p.y();
            EXPECT_EQ(c.from.size(), monitor) << "the lens is filled: " << r.Value() << " at " << p.x();
        }
    }
    // By hand: 2× at (540, 600) shows the picture from (540, 600); at the bottom-right
    // corner from (1079, 1199), the monitor's last 1080 × 1200 enlarged pixels.
    const LensRatio two{2, 1};
    EXPECT_EQ(
        LensPaintCopy(monitor, two, {540, 600}, LensAnchorFor(true, {540, 600}, monitor), {2160, 2400}).from,
        QRect(540, 600, 1080, 1200));
    EXPECT_EQ(
        LensPaintCopy(monitor, two, {1079, 1199}, LensAnchorFor(true, {1079, 1199}, monitor), {2160, 2400})
            .from,
        QRect(1079, 1199, 1080, 1200));
}

TEST(MagnifierLens, NothingToCopyFromAMissingPicture) {
    const LensCopy c = LensPaintCopy({200, 200}, {2, 1}, {100, 100}, LensAnchorFor(false, {}, {}), QSize());
    EXPECT_TRUE(c.from.isEmpty());
    EXPECT_TRUE(
        LensPaintCopy({}, {2, 1}, {100, 100}, LensAnchorFor(false, {}, {}), {400, 400}).from.isEmpty());
}

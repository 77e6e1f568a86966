/*
 * Tests the geometry and pixel helpers behind screen capture: the selection band and its size
 * label, the readouts, where two zoom panels go as the pointer moves, the rules for closing and
 * widening a freehand outline, cutting an outline out of an image, and exclusive-or drawing of
 * figures and lines. The pixel tests draw on Noise images, so a changed pixel stands out against
 * varied colours. Changed lists every pixel in which a drawn copy differs from the clean one.
 */
#include "capture/UCaptureGeometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

using namespace zc;

namespace {

// A fixed seed makes each run produce the same pixels. Each linear congruential step puts its top
// 24 bits into RGB, and the alpha byte is forced to 0xFF.
QImage Noise(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    quint32 v = 12345;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            v = v * 1103515245u + 12345u;
            img.setPixel(x, y, 0xFF000000u | (v >> 8));
        }
    return img;
}

// Pixels where the two images differ.
std::set<std::pair<int, int>> Changed(const QImage& a, const QImage& b) {
    // Walks a's width and height, so both images are expected to be the same size.
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                out.insert({x, y});
    return out;
}

} // namespace

// The band includes both the anchor and the corner, in any drag direction. Equal points give 1x1,
// and (50,40) with (20,30) gives 50-20+1 = 31 by 40-30+1 = 11. The label shows the same size
// padded with one space on each side.
TEST(CaptureGeometry, BandIncludesBothCornersAndLabelsItsSize) {
    struct Case {
        QPoint anchor, corner;
        QRect band;
        const char* label;
    } cases[] = {
        {{10, 10}, {10, 15}, QRect(10, 10, 1, 6), " 1x6 "},
        {{50, 40}, {20, 30}, QRect(20, 30, 31, 11), " 31x11 "}, // up-left
        {{5, 5}, {9, 1}, QRect(5, 1, 5, 5), " 5x5 "},           // up-right
        {{7, 7}, {7, 7}, QRect(7, 7, 1, 1), " 1x1 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizedBand(c.anchor, c.corner), c.band) << c.label;
        EXPECT_EQ(SizeLabelText(c.anchor, c.corner), QString::fromLatin1(c.label));
    }
}

// The label sits 15 pixels below and right of the corner. Only when the corner is both left of and
// above the anchor does it move above-left, back by the text size plus 15. Corner (60,70) then
// gives (60-40-15, 70-13-15) = (5,42).
TEST(CaptureGeometry, SizeLabelSitsUpLeftOnlyWhenDraggingUpLeft) {
    const QSize text(40, 13);
    const QPoint anchor(100, 100);
    struct Case {
        QPoint corner;
        QPoint origin;
    } cases[] = {
        {{60, 70}, {60 - 40 - 15, 70 - 13 - 15}}, // up-left
        {{160, 70}, {175, 85}},                   // up-right
        {{60, 170}, {75, 185}},                   // down-left
        {{160, 170}, {175, 185}},                 // down-right
        {{100, 70}, {115, 85}},                   // straight up: not left of the anchor
        {{60, 100}, {75, 115}},                   // straight left: not above it
    };
    for (const Case& c : cases)
        EXPECT_EQ(SizeLabelOrigin(anchor, c.corner, text), c.origin) << c.corner.x() << "," << c.corner.y();
}

// With no size the rectangle readout shows 0 x 0; the freehand readout has spaces around its
// equals sign, unlike the rectangle one.
TEST(CaptureGeometry, Readouts) {
    EXPECT_EQ(RectangleReadout({100, 200}, std::nullopt), QStringLiteral("X , Y=100 , 200    W x H=0 x 0"));
    EXPECT_EQ(RectangleReadout({3, 4}, QSize(31, 11)), QStringLiteral("X , Y=3 , 4    W x H=31 x 11"));
    EXPECT_EQ(FreehandReadout({100, 200}), QStringLiteral("X , Y = 100 , 200"));
}

// ZoomPanelRects puts a 204x354 panel in the top-left and in the bottom-right corner of the
// screen. The shown panel gives way when the pointer comes within 50 pixels of it: (253,403) is 50
// past the first panel's last pixel (203,353) and switches, while (254,404) is 51 past and does
// not. Near the hidden panel or far from both, the current choice is kept. With none shown, the
// first appears unless the pointer is near it.
TEST(CaptureGeometry, ZoomPanelsGiveWayToThePointer) {
    const ZoomPanelPlaces places = ZoomPanelRects(QRect(0, 0, 1920, 1080));
    ASSERT_EQ(places.first, QRect(0, 0, 204, 354));
    ASSERT_EQ(places.second, QRect(1920 - 204, 1080 - 354, 204, 354));
    const ZoomPanelShown none{}, first{true, false}, second{false, true};
    struct Case {
        QPoint pointer;
        ZoomPanelShown now, want;
        const char* what;
    } cases[] = {
        {{900, 500}, none, first, "far from both: the first appears"},
        {{253, 403}, none, second, "within 50 of the first"},
        {{254, 404}, none, first, "just outside the margin"},
        {{10, 10}, first, second, "onto the shown first panel"},
        {{10, 10}, second, second, "near the hidden first: stays"},
        {{1900, 1070}, second, first, "onto the shown second panel"},
        {{900, 500}, second, second, "far away: left as it is"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceZoomPanel(c.pointer, places, c.now), c.want) << c.what;
    // On a second monitor the panels sit in its corners.
    EXPECT_EQ(ZoomPanelRects(QRect(1920, 0, 1280, 1024)).second.bottomRight(), QPoint(3199, 1023));
}

// (13,7), about 4.24 from (10,10), counts as near, while (14,10), exactly 4 away, does not, so
// nearness is not a plain Euclidean radius. IsPathClosed needs four vertices with the last one
// near the first; with three it stays open even when the last point is near.
TEST(CaptureGeometry, FreehandClosingRules) {
    const std::vector<QPoint> two{{10, 10}, {50, 10}};
    const std::vector<QPoint> three{{10, 10}, {50, 10}, {50, 50}};
    const std::vector<QPoint> threeBack{{10, 10}, {50, 10}, {12, 13}};
    const std::vector<QPoint> fourBack{{10, 10}, {50, 10}, {50, 50}, {13, 7}};
    const std::vector<QPoint> fourOff{{10, 10}, {50, 10}, {50, 50}, {14, 10}};
    EXPECT_FALSE(IsNearFirstPoint(two, {10, 10})) << "needs more than 2 vertices";
    EXPECT_TRUE(IsNearFirstPoint(three, {13, 7}));
    EXPECT_FALSE(IsNearFirstPoint(three, {14, 10}));
    EXPECT_FALSE(IsNearFirstPoint(three, {10, 6}));
    EXPECT_FALSE(IsPathClosed(threeBack)) << "3 vertices never close";
    EXPECT_TRUE(IsPathClosed(fourBack));
    EXPECT_FALSE(IsPathClosed(fourOff));
}

// In the square, (9,0) becomes (10,0) and (9,9) becomes (9,10), while the vertices at x 0 stay. In
// the straight drag, (1,0) goes to (2,0); the third vertex then equals its moved predecessor and
// stays, and (3,0) goes to (4,0). A single vertex is left as it is.
TEST(CaptureGeometry, WideningComparesWithTheVertexBeforeAsMoved) {
    struct Case {
        std::vector<QPoint> in, out;
    } cases[] = {
        {{{0, 0}, {9, 0}, {9, 9}, {0, 9}}, {{0, 0}, {10, 0}, {9, 10}, {0, 9}}},
        // Along a drag the comparison with the moved vertex skips every other step.
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {2, 0}, {2, 0}, {4, 0}}},
        {{{5, 5}, {4, 6}, {3, 4}}, {{5, 5}, {4, 7}, {3, 4}}},
        {{{5, 5}}, {{5, 5}}},
    };
    for (Case& c : cases) {
        std::vector<QPoint> v = c.in;
        WidenOutline(v);
        EXPECT_EQ(v, c.out);
    }
}

// The cut is the size of the region's bounding box. Inside the region it copies the image, and
// elsewhere it uses the background colour. Both loops belong to the region even though they wind
// opposite ways, while (20,5), above the crossing, does not.
TEST(CaptureGeometry, OutlineCutFillsBothLoopsOfAFigureEightOnTheBackground) {
    const QImage clean = Noise({40, 30});
    const QRgb back = qRgb(17, 77, 177);
    // Two triangles meeting at (20,15), traced as one crossing outline: the loops wind in
    // opposite directions.
    const std::vector<QPoint> eight{{0, 0}, {40, 30}, {40, 0}, {0, 30}};
    const QRegion region = OutlineRegion(eight);
    EXPECT_TRUE(region.contains(QPoint(5, 15))) << "left loop";
    EXPECT_TRUE(region.contains(QPoint(35, 15))) << "right loop";
    EXPECT_FALSE(region.contains(QPoint(20, 5))) << "above the crossing";
    const QImage cut = CutOutline(clean, region, back);
    const QRect box = region.boundingRect();
    ASSERT_EQ(cut.size(), box.size());
    for (const QPoint p : {QPoint(20, 5), QPoint(20, 25), QPoint(5, 15), QPoint(35, 15)})
        EXPECT_EQ(cut.pixel(p - box.topLeft()), region.contains(p) ? clean.pixel(p) : back)
            << p.x() << "," << p.y();
}

// Two points, or three on one line, enclose nothing, and the cut of an empty region is a null
// image. A region wholly off the 20x20 picture also gives null; one from (15,15) to (24,24) is
// clipped to the 5x5 part that lies on it.
TEST(CaptureGeometry, OutlineCutOfNothingIsEmpty) {
    const QImage clean = Noise({20, 20});
    EXPECT_TRUE(OutlineRegion(std::vector<QPoint>{{1, 1}, {5, 5}}).isEmpty());
    EXPECT_TRUE(CutOutline(clean, OutlineRegion(std::vector<QPoint>{{1, 1}, {5, 5}, {9, 9}}), 0).isNull());
    // Outside the picture: nothing either; partly outside: only the part on it.
    EXPECT_TRUE(CutOutline(clean, QRegion(30, 30, 5, 5), 0).isNull());
    EXPECT_EQ(CutOutline(clean, QRegion(15, 15, 10, 10), 0).size(), QSize(5, 5));
}

// Each figure XORs kXorPenBits into its pixels and returns a damage region that must hold every
// changed pixel. The cross-hair flips a full row and column of the 64x48 image without its centre:
// 64+48-2. The band from (5,2) to (30,40) is 26x39, and its outline is 2×26 + 2×37 pixels, corners
// counted once. A band reaching off the picture keeps only its top row (14) and left column (7) on
// it.
TEST(CaptureGeometry, ExclusiveOrFiguresSetEachPixelOnceAndEraseThemselves) {
    const QImage clean = Noise({64, 48});
    struct Case {
        const char* what;
        std::function<QRegion(QImage&)> draw;
        int pixels;
    } cases[] = {
        {"cross-hair",
         [](QImage& i) {
             return XorCrosshair(i, {10, 20});
         },
         64 + 48 - 2},
        {"band",
         [](QImage& i) {
             return XorBandOutline(i, NormalizedBand({30, 40}, {5, 2}));
         },
         2 * 26 + 2 * 37},
        {"band 1 wide",
         [](QImage& i) {
             return XorBandOutline(i, NormalizedBand({10, 10}, {10, 15}));
         },
         6},
        {"band reaching off the picture", [](QImage& i) { return XorBandOutline(i, QRect(50, 40, 30, 30)); },
         14 + 7},
        {"marker",
         [](QImage& i) {
             return XorMarker(i, {30, 30});
         },
         16},
        {"marker at the corner",
         [](QImage& i) {
             return XorMarker(i, {0, 0});
         },
         8},
    };
    for (const Case& c : cases) {
        QImage img = clean;
        const QRegion damage = c.draw(img);
        const auto changed = Changed(clean, img);
        EXPECT_EQ(int(changed.size()), c.pixels) << c.what;
        for (const auto& [x, y] : changed) {
            EXPECT_EQ(img.pixel(x, y), clean.pixel(x, y) ^ kXorPenBits) << c.what;
            EXPECT_TRUE(damage.contains(QPoint(x, y))) << c.what << " damage misses " << x << "," << y;
        }
        // Drawing again on the drawn copy must give back exactly the clean image.
        c.draw(img);
        EXPECT_EQ(img, clean) << c.what << " is not erased by drawing it again";
    }
    // The cross-hair leaves the pointer's own pixel as it is.
    QImage img = clean;
    XorCrosshair(img, {10, 20});
    EXPECT_EQ(img.pixel(10, 20), clean.pixel(10, 20));
}

// LinePixels starts at the first point, steps at most one pixel along each axis, and stops short
// of the end. It therefore holds max(|dx|,|dy|) pixels: 10, 7, 0 for a single point, and 7 for
// (0,0) to (7,3). Leaving the end out lets the segments of a path share a vertex, so (5,5) is
// flipped once, by the segment that starts there.
TEST(CaptureGeometry, LinesLeaveTheirEndOutAndDamageOnlyStripsAlongThem) {
    struct Case {
        QPoint from, to;
        int count;
    } cases[] = {{{0, 0}, {10, 0}, 10}, {{0, 0}, {0, -7}, 7}, {{3, 3}, {3, 3}, 0}, {{0, 0}, {7, 3}, 7}};
    for (const Case& c : cases) {
        const std::vector<QPoint> px = LinePixels(c.from, c.to);
        ASSERT_EQ(int(px.size()), c.count);
        if (!px.empty()) {
            EXPECT_EQ(px.front(), c.from);
        }
        for (std::size_t i = 1; i < px.size(); ++i) {
            EXPECT_LE(std::abs(px[i].x() - px[i - 1].x()), 1);
            EXPECT_LE(std::abs(px[i].y() - px[i - 1].y()), 1);
            EXPECT_NE(px[i], c.to);
        }
    }
    // A segment and the next one share their vertex without flipping it twice.
    QImage img = Noise({20, 20});
    const QImage clean = img;
    XorPixels(img, LinePixels({5, 5}, {0, 0}));
    XorPixels(img, LinePixels({10, 0}, {5, 5}));
    EXPECT_NE(img.pixel(5, 5), clean.pixel(5, 5));
    // A long diagonal repaints a thin band along itself, not its bounding box.
    const QPoint a(0, 0), b(3839, 2159);
    const QRegion damage = LineDamage(a, b);
    qint64 area = 0;
    for (const QRect& r : damage)
        area += qint64(r.width()) * r.height();
    EXPECT_LT(area, 3840LL * 40);
    for (const QPoint p : LinePixels(a, b))
        ASSERT_TRUE(damage.contains(p));
}

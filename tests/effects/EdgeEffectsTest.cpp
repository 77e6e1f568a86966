// The edge effects' fixed arithmetic: the random sequence, the torn line, the shadow's growth
// and tone, the watermark's anchors and opacity, and a checksum of one whole result.
#include "codecs/ImageCodecs.h"
#include "effects/UEdgeEffects.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Solid: a one-colour RGB32 image as input for the effects.
QImage Solid(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

TEST(EdgeRandom, TheSequenceFromSeedZero) {
    // Worked out by hand from seed := seed × 134775813 + 1 and the high half of seed × n.
    SetEdgeRandomSeed(0);
    const int n[] = {3, 2, 125, 2, 125, 3, 1000};
    const int expected[] = {0, 0, 107, 0, 34, 2, 318};
    // Each call gets the bound n[i] and must return expected[i], which always lies below its
    // bound.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(EdgeRandom(n[i]), expected[i]) << i;
    // Ties go to the even neighbour: 2.5 → 2, 3.5 → 4, -2.5 → -2.
    EXPECT_EQ(RoundHalfEven(2.5L), 2);
    EXPECT_EQ(RoundHalfEven(3.5L), 4);
    EXPECT_EQ(RoundHalfEven(-2.5L), -2);
}

TEST(TornEdge, TheLineStaysInItsBandAndClosesAlongTheEdge) {
    for (const int size : {1, 10, 30}) {
        // Tear sizes 1, 10 and 30 give depths 9, 18 and 38.
        const int depth = size + 8, limit = 400;
        SetEdgeRandomSeed(0);
        const std::vector<QPoint> walk = TornEdgeWalk(depth, limit);
        // The walk uses the shared random sequence, so the same seed must be set before each call
        // for the two walks to match.
        SetEdgeRandomSeed(0);
        EXPECT_EQ(TornEdgeWalk(depth, limit), walk) << "the same seed, the same tear";
        ASSERT_GE(walk.size(), 4u);
        // The walk starts on the left edge at half the depth, e.g. (0, 9) for depth 18.
        EXPECT_EQ(walk.front(), QPoint(0, depth / 2));
        // The last two points run to (limit, depth) and back to (0, depth), which closes the shape
        // along the edge.
        EXPECT_EQ(walk[walk.size() - 2], QPoint(limit, depth));
        EXPECT_EQ(walk.back(), QPoint(0, depth));
        const QPoint last = walk[walk.size() - 3];
        EXPECT_EQ(last.x(), limit) << "the final step reaches the end";
        // Points between the first one and the closing three stay within 0..max(depth/2, depth −
        // 6): 4 for depth 9, 12 for 18, 32 for 38, and x never goes back.
        for (size_t i = 1; i + 3 < walk.size(); ++i) {
            EXPECT_GE(walk[i].y(), 0) << size << " point " << i;
            EXPECT_LE(walk[i].y(), std::max(depth / 2, depth - 6)) << size << " point " << i;
            EXPECT_GE(walk[i].x(), walk[i - 1].x()) << "the line runs along the edge";
        }
    }
}

TEST(TornEdge, AVeryLongEdgeEndsItsWalk) {
    SetEdgeRandomSeed(0);
    // Depth 18 along an edge 100000 long.
    const std::vector<QPoint> walk = TornEdgeWalk(18, 100000);
    EXPECT_EQ(walk[walk.size() - 3].x(), 100000);
    EXPECT_GT(walk.size(), 50000u) << "more points than a fixed list of 50000 would hold";
}

TEST(EdgeEffects, ShadowGrowthAndTone) {
    // Shadow 3, blur 3: the canvas grows by 2 × 3 + 5 × 3 = 21 each way, the image centred.
    EdgeEffectsArgs a;
    a.ShadowSize = 3;
    a.ShadowBlur = 3;
    a.ShadowDark = 10;
    a.FreshSeed = false;
    QImage full = Solid(40, 30, qRgb(200, 10, 10));
    DrawEdgeEffects(full, a);
    // 40 + 21 = 61 and 30 + 21 = 51.
    ASSERT_EQ(full.size(), QSize(61, 51));
    EXPECT_EQ(full.format(), QImage::Format_RGB32);
    // 21 / 2 = 10, so the image spans (10, 10) to (49, 39).
    EXPECT_EQ(full.pixel(10, 10), qRgb(200, 10, 10)) << "the image starts at 21 div 2";
    EXPECT_EQ(full.pixel(49, 39), qRgb(200, 10, 10));
    EXPECT_EQ(full.pixel(0, 0), qRgb(255, 255, 255)) << "the far corner stays white";
    EXPECT_EQ(full.pixel(60, 50), qRgb(255, 255, 255));

    // Darkness 5 gives the shadow the grey round(255 × 50 / 100) = 128 under the same alpha:
    // from black's result a = 1 − p / 255, so the grey one is 128 a + 255 (1 − a).
    QImage half = Solid(40, 30, qRgb(200, 10, 10));
    a.ShadowDark = 5;
    DrawEdgeEffects(half, a);
    int dark = 0;
    // Points to the right of and below the image, inside the shadow.
    for (const QPoint p : {QPoint(50, 25), QPoint(52, 25), QPoint(30, 41), QPoint(50, 40)}) {
        const int black = qRed(full.pixel(p)), grey = qRed(half.pixel(p));
        EXPECT_LT(black, 255) << p.x() << "," << p.y() << " lies in the shadow";
        const double alpha = 1 - black / 255.0;
        // The tolerance of 1 allows for rounding in each blend.
        EXPECT_NEAR(grey, 128 * alpha + 255 * (1 - alpha), 1.0) << p.x() << "," << p.y();
        dark = std::max(dark, 255 - black);
    }
    // At darkness 10 the darkest of these points is more than 128 below white.
    EXPECT_GT(dark, 128) << "a shadow, not a haze";
    // (50, 25) is nearer the image than (52, 25), so it is darker.
    EXPECT_LT(qRed(full.pixel(50, 25)), qRed(full.pixel(52, 25))) << "it fades away from the image";
}

TEST(EdgeEffects, ATearAloneOnASmallImageOnlyGetsItsOutline) {
    // 29 pixels high: too low to tear, but the thin line still grows it by 7.
    QImage img = Solid(60, 29, qRgb(50, 100, 150));
    EdgeEffectsArgs a;
    a.TornSize = 10;
    a.TornBorder = 1;
    a.FreshSeed = false;
    DrawEdgeEffects(img, a);
    // 60 + 7 by 29 + 7, with the image placed at (3, 3).
    ASSERT_EQ(img.size(), QSize(67, 36));
    EXPECT_EQ(img.pixel(3, 3), qRgb(50, 100, 150));
    EXPECT_EQ(img.pixel(62, 31), qRgb(50, 100, 150));
    const QRgb line = img.pixel(63, 32); // one pixel down-right of the image
    EXPECT_LT(qGray(line), 200) << "a dark line along the outline";
    // The grown image's bottom-right corner stays white.
    EXPECT_EQ(img.pixel(66, 35), qRgb(255, 255, 255));
}

TEST(EdgeEffects, TheKeyColourBecomesWhiteAndTheBottomIsTorn) {
    // The left 30 columns are the key colour, as around a shaped capture.
    QImage img = Solid(100, 80, qRgb(20, 20, 20));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 30; ++x)
            img.setPixel(x, y, qRgb(17, 77, 177));
    EdgeEffectsArgs a;
    a.TornSize = 10; // depth 18
    a.TornBorder = 1;
    a.FreshSeed = false;
    DrawEdgeEffects(img, a);
    // Depth 18 still grows the canvas only by 7 each way: 107 × 87.
    ASSERT_EQ(img.size(), QSize(107, 87));
    // Column 10 is in the key-coloured band.
    EXPECT_EQ(img.pixel(3 + 10, 3 + 20), qRgb(255, 255, 255)) << "transparent, so white";
    EXPECT_EQ(img.pixel(3 + 50, 3 + 20), qRgb(20, 20, 20));
    // Rows above H − 18 are untouched, the bottom 6 rows are gone (apart from the last step).
    for (int x = 3 + 31; x < 3 + 90; ++x) {
        // Image row 61 lies above the 18-row torn band and keeps its colour.
        EXPECT_EQ(img.pixel(x, 3 + 80 - 19), qRgb(20, 20, 20)) << x;
        EXPECT_EQ(img.pixel(x, 3 + 80 - 1), qRgb(255, 255, 255)) << x;
    }
}

TEST(Watermark, AnchorsAndOpacity) {
    // Positions 0–2 are the top row at x 0, (500 − 50) / 2 = 225 and 450; 3 is the centre, y (400
    // − 30) / 2 = 185; 4–6 are the bottom row at y 370; 7 gives (0, 0).
    const QSize image(500, 400), mark(50, 30);
    const QPoint expected[] = {{0, 0},   {225, 0},   {450, 0},   {225, 185},
                               {0, 370}, {225, 370}, {450, 370}, {0, 0}};
    for (int pos = 0; pos <= 7; ++pos)
        EXPECT_EQ(WatermarkOrigin(image, mark, pos), expected[pos]) << pos;
    // Equal to t × 255 / 10 with halves rounded to even: 3 → 76.5 → 76, 5 → 127.5 → 128.
    const int opacity[] = {26, 51, 76, 102, 128, 153, 178, 204, 230, 255};
    for (int t = 1; t <= 10; ++t)
        EXPECT_EQ(WatermarkOpacity(t), opacity[t - 1]) << t;
}

TEST(Watermark, BottomRightWithOffsetsSitsInsideTheGrownImage) {
    QTemporaryDir dir;
    const QString file = dir.filePath("mark.png");
    // A 20 × 10 solid red PNG serves as the mark.
    ASSERT_TRUE(codecs::WriteImage(Solid(20, 10, qRgb(255, 0, 0)), file, codecs::FileType::Png, {}));
    QImage img = Solid(200, 100, qRgb(0, 0, 255));
    EdgeEffectsArgs a;
    a.ShadowSize = 3;
    a.ShadowBlur = 3;
    a.FreshSeed = false;
    a.WatermarkFile = file;
    // Position 6 is bottom-right; the negative offsets move the mark 35 px in from the corner.
    a.WatermarkPos = 6;
    a.WatermarkX = -35;
    a.WatermarkY = -35;
    a.WatermarkTrans = 10;
    DrawEdgeEffects(img, a);
    // Shadow 3, blur 3 grow the 200 × 100 image by 21 each way.
    ASSERT_EQ(img.size(), QSize(221, 121));
    // The mark's bottom-right pixel is 35 pixels in from the grown image's corner.
    EXPECT_EQ(img.pixel(221 - 35 - 1, 121 - 35 - 1), qRgb(255, 0, 0));
    EXPECT_NE(img.pixel(221 - 35, 121 - 35), qRgb(255, 0, 0));
    // The red area is exactly 20 × 10, ending 35 px from the corner.
    EXPECT_EQ(img.pixel(221 - 35 - 20, 121 - 35 - 10), qRgb(255, 0, 0));
    EXPECT_NE(img.pixel(221 - 35 - 21, 121 - 35 - 11), qRgb(255, 0, 0));

    // Half opacity blends; a missing file or an opacity outside 1..10 leaves no mark.
    for (const auto& [trans, name, red] : {std::tuple{5, file, true}, std::tuple{11, file, false},
                                           std::tuple{5, dir.filePath("gone.png"), false}}) {
        QImage again = Solid(200, 100, qRgb(0, 0, 255));
        a.ShadowBlur = 0;
        a.WatermarkTrans = trans;
        a.WatermarkFile = name;
        DrawEdgeEffects(again, a);
        const QRgb p = again.pixel(200 - 35 - 1, 100 - 35 - 1);
        if (red) {
            // Opacity 5 is 128 out of 255: red 255 × 128 / 255 ≈ 128 over blue 255 × 127 / 255 ≈
            // 127.
            EXPECT_NEAR(qRed(p), 128, 1);
            EXPECT_NEAR(qBlue(p), 127, 1);
        } else {
            // Opacity 11 and the missing file each leave the pixel blue.
            EXPECT_EQ(p, qRgb(0, 0, 255)) << trans;
        }
    }
}

TEST(EdgeEffects, AReferenceResultDoesNotChange) {
    // Shadow, both tears and a watermark on a patterned image, seed 0: any change in the
    // arithmetic changes this checksum.
    QTemporaryDir dir;
    const QString file = dir.filePath("mark.png");
    QImage mark(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            mark.setPixel(x, y, qRgba(255, x * 16, y * 16, (x + y) * 8));
    ASSERT_TRUE(codecs::WriteImage(mark, file, codecs::FileType::Png, {}));
    QImage img(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            img.setPixel(x, y, qRgb(x * 2, y * 2, (x ^ y) & 255));
    EdgeEffectsArgs a;
    a.ShadowSize = 4;
    a.ShadowBlur = 5;
    a.ShadowDark = 7;
    a.TornSize = 12;
    a.TornBorder = 3;
    a.FreshSeed = false;
    a.WatermarkFile = file;
    a.WatermarkPos = 3;
    a.WatermarkX = 5;
    a.WatermarkY = -7;
    a.WatermarkTrans = 8;
    QImage again = img;
    DrawEdgeEffects(img, a);
    DrawEdgeEffects(again, a);
    // FreshSeed is off, so both runs use the same seed and give the same image.
    ASSERT_EQ(img, again);
    // 2 × 4 + 5 × 5 = 33.
    ASSERT_EQ(img.size(), QSize(120 + 33, 90 + 33));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < img.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4));
    EXPECT_EQ(hash.result().toHex().left(16), QByteArray("d0e65a22cfb266ef"));
}

TEST(EdgeEffects, SettingsChooseTheArguments) {
    TProgramSettings s(96);
    s.UseEffects = false;
    s.UseDropShadow = true;
    // With UseEffects off, the answer follows the second argument alone.
    EXPECT_FALSE(EdgeEffectsWanted(s, false));
    EXPECT_TRUE(EdgeEffectsWanted(s, true));
    s.UseEffects = true;
    s.UseDropShadow = s.UseTornEdge = s.UseWatermark = false;
    // UseEffects on but no effect chosen gives false.
    EXPECT_FALSE(EdgeEffectsWanted(s, true)) << "nothing switched on";

    s.UseDropShadow = true;
    s.DropShadowSize = 0;
    s.DropShadowBlur = 15;
    s.DropShadowDark = 0; // stored 0 or 15 are used as 1 or 10
    s.UseWatermark = true;
    s.WatermarkFile = "/nonexistent/mark.png";
    // The lambda answers whether a file exists; returning false drops the watermark.
    EdgeEffectsArgs a = EdgeEffectsFromSettings(s, qRgb(1, 2, 3), [](const QString&) { return false; });
    // Stored values outside 1..10 are moved to the nearest end: size 0 → 1, blur 15 → 10, darkness
    // 0 → 1.
    EXPECT_EQ(a.ShadowSize, 1);
    EXPECT_EQ(a.ShadowBlur, 10);
    EXPECT_EQ(a.ShadowDark, 1);
    EXPECT_TRUE(a.WatermarkFile.isEmpty()) << "a missing watermark file is skipped";
    EXPECT_EQ(a.KeyColor, qRgb(1, 2, 3));
    s.WatermarkTrans = 40;
    a = EdgeEffectsFromSettings(s, qRgb(1, 2, 3), [](const QString&) { return true; });
    // A stored opacity of 40 is limited to 10.
    EXPECT_EQ(a.WatermarkTrans, 10);
}

} // namespace

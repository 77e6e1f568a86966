// The colour picker's values: the colour texts, typed values, the zoom box with its
// exclusive-or cross, and the information panel's jumps between the monitor's corners.
#include "capture/UColorPickerValues.h"

#include <gtest/gtest.h>

using namespace zc;
using namespace zc::picker;

// DecimalText packs red into the low byte, green into the middle one and blue into the high one.
// For example, qRgb(17, 77, 177) gives 17 + 77·256 + 177·65536 = 11619601. HexText writes red,
// green, blue in that order, giving "114DB1". Each failure message carries the case's other text
// so the failing row can be told apart.
TEST(ColorPickerValues, TextsOfAColour) {
    const struct {
        QRgb colour;
        const char* dec;
        const char* hex;
    } cases[] = {
        {qRgb(0, 0, 255), "16711680", "0000FF"},  {qRgb(255, 0, 0), "255", "FF0000"},
        {qRgb(0, 255, 0), "65280", "00FF00"},     {qRgb(255, 255, 255), "16777215", "FFFFFF"},
        {qRgb(0, 0, 0), "0", "000000"},           {qRgb(17, 77, 177), "11619601", "114DB1"},
        {qRgb(44, 0, 255), "16711724", "2C00FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalText(c.colour), c.dec) << c.hex;
        EXPECT_EQ(HexText(c.colour), c.hex) << c.dec;
    }
    // ReadoutText writes the point with no spaces around the comma or the parentheses.
    EXPECT_EQ(ReadoutText({12, 345}), "X,Y=(12,345)");
}

// Typed values wrap modulo 256, negatives included: "300" gives 44, and "-1" gives 255.
// Surrounding spaces are trimmed, and a leading "$" reads hexadecimal. Empty text, letters,
// fractions, trailing junk and the eleven-digit number all give 255.
TEST(ColorPickerValues, TypedChannelValues) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"0", 0},     {"44", 44},   {"255", 255}, {"256", 0},   {"300", 44},
                 {"511", 255}, {" 12 ", 12}, {"-1", 255},  {"-256", 0},  {"", 255},
                 {"abc", 255}, {"1.5", 255}, {"$2C", 44},  {"12a", 255}, {"99999999999", 255}};
    for (const auto& c : cases)
        EXPECT_EQ(ChannelFromText(QString::fromUtf8(c.text)), c.value) << "'" << c.text << "'";
}

// ZoomSourceRect takes a 40 × 30 patch starting 20 columns left of and 15 rows above the centre:
// (50, 40) gives (30, 25). ZoomBoxImage enlarges it seven times to 280 × 210.
TEST(ColorPickerValues, TheZoomBoxEnlargesSevenTimesWithTheCrossFlipped) {
    // Each pixel a colour of its own.
    QImage frozen(100, 80, QImage::Format_RGB32);
    for (int y = 0; y < frozen.height(); ++y)
        for (int x = 0; x < frozen.width(); ++x)
            frozen.setPixel(x, y, qRgb(x * 2, y * 3, (x + y) % 256));
    const QPoint center(50, 40);
    EXPECT_EQ(ZoomSourceRect(center), QRect(30, 25, 40, 30));
    const QImage box = ZoomBoxImage(frozen, center);
    ASSERT_EQ(box.size(), QSize(280, 210));
    const QRegion cross = ZoomCrossArea();
    for (int y = 0; y < 210; ++y)
        for (int x = 0; x < 280; ++x) {
            // Integer division by 7 maps each 7 × 7 block of the box back to one source pixel.
            QRgb want = frozen.pixel(30 + x / 7, 25 + y / 7);
            if (cross.contains(QPoint(x, y)))
                want ^= 0x0000FFFF; // RGB(0,255,255) by exclusive-or
            ASSERT_EQ(box.pixel(x, y), want) << x << "," << y;
        }
    // The pointer's own pixel is the 7 × 7 block at (140,105), framed by its border pixels.
    EXPECT_TRUE(cross.contains(QPoint(140, 105)));
    EXPECT_TRUE(cross.contains(QPoint(146, 111)));
    // (143, 108) is the centre of the block 140–146 × 105–111. Only that block's 24 border pixels
    // belong to the cross, not its inside.
    EXPECT_FALSE(cross.contains(QPoint(143, 108))) << "the pixel's middle keeps its colour";
    EXPECT_FALSE(cross.contains(QPoint(147, 111)));
    // The strokes: left, right, up, down, stopping short of the pixel.
    for (QPoint p : {QPoint(123, 108), QPoint(139, 108), QPoint(147, 108), QPoint(162, 108), QPoint(143, 88),
                     QPoint(143, 104), QPoint(143, 112), QPoint(143, 127)})
        EXPECT_TRUE(cross.contains(p)) << p.x() << "," << p.y();
    // These are the first pixels past each stroke's end. The strokes span x 123–139 and 147–162,
    // and y 88–104 and 112–127.
    for (QPoint p : {QPoint(122, 108), QPoint(163, 108), QPoint(143, 87), QPoint(143, 128)})
        EXPECT_FALSE(cross.contains(p)) << p.x() << "," << p.y();
    // 17 + 16 + 17 + 16 stroke pixels and the frame's 24.
    int pixels = 0;
    // A QRegion iterates as non-overlapping rectangles, so adding their areas counts each cross
    // pixel once.
    for (const QRect& r : cross)
        pixels += r.width() * r.height();
    EXPECT_EQ(pixels, 17 + 16 + 17 + 16 + 24);
}

// With the centre at (0, 0) the source patch starts at (−20, −15). Box columns below 140 and rows
// below 105 therefore fall before the picture, and so does x = 210, which reads source column 10
// of a 10-wide image.
TEST(ColorPickerValues, TheZoomBoxIsBlackBeyondThePicture) {
    QImage frozen(10, 10, QImage::Format_RGB32);
    frozen.fill(qRgb(200, 10, 10));
    const QImage box = ZoomBoxImage(frozen, {0, 0});
    EXPECT_EQ(box.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(box.pixel(139, 104), qRgb(0, 0, 0));
    // (143, 108) is the middle of the pointer's block, which the cross leaves untouched, so it
    // shows the picture's colour.
    EXPECT_EQ(box.pixel(143, 108), qRgb(200, 10, 10)); // the pointer's pixel
    EXPECT_EQ(box.pixel(140 + 9 * 7 + 6, 105 + 9 * 7 + 6), qRgb(200, 10, 10));
    EXPECT_EQ(box.pixel(140 + 10 * 7, 108), qRgb(0, 0, 0));
}

// The 284 × 314 panel starts in the monitor's top-left corner. A pointer within 50 pixels of it
// sends the panel to the opposite corner and sets hidden. Otherwise the panel stays where it is. A
// pointer at x = 334 stays, while one at x = 333 jumps. In every case the result comes back
// visible, even when the panel was not visible before.
TEST(ColorPickerValues, TheInfoPanelJumpsBetweenTheCorners) {
    const QRect monitor(0, 0, 1920, 1080);
    const QRect topLeft(0, 0, 284, 314);
    const QRect bottomRight(1920 - 284, 1080 - 314, 284, 314);
    const struct {
        const char* what;
        QPoint pointer;
        QRect panel;
        bool visible;
        QRect rect;
        bool hidden;
    } cases[] = {
        {"first move, far away", {1000, 500}, topLeft, false, topLeft, false},
        {"far away, shown", {1000, 500}, topLeft, true, topLeft, false},
        {"within 50 of it", {300, 300}, topLeft, true, bottomRight, true},
        {"on it", {10, 10}, topLeft, true, bottomRight, true},
        {"just beyond 50", {284 + 50, 100}, topLeft, true, topLeft, false},
        {"just within 50", {283 + 50, 100}, topLeft, true, bottomRight, true},
        {"first move, near the top-left", {5, 5}, topLeft, false, bottomRight, true},
        {"near the bottom-right one", {1900, 1000}, bottomRight, true, topLeft, true},
        {"far from the bottom-right one", {500, 500}, bottomRight, true, bottomRight, false},
    };
    for (const auto& c : cases) {
        const InfoPanelPlace p = PlaceInfoPanel(c.pointer, c.panel, c.visible, monitor);
        EXPECT_EQ(p.rect, c.rect) << c.what;
        EXPECT_TRUE(p.visible) << c.what;
        EXPECT_EQ(p.hidden, c.hidden) << c.what;
    }
    // On a second monitor the corners are that monitor's.
    const QRect second(1920, 0, 1080, 1200);
    const InfoPanelPlace p =
        PlaceInfoPanel({1930, 10}, QRect(second.topLeft(), QSize(284, 314)), true, second);
    // The second monitor's bottom-right corner is (1920 + 1080, 1200) = (3000, 1200), so the panel
    // ends there.
    EXPECT_EQ(p.rect, QRect(3000 - 284, 1200 - 314, 284, 314));
}

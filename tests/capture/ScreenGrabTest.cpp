/*
 * Drives TScreenGrab through FakePlatform. It covers whole-desktop and monitor-at-pointer grabs,
 * the pointer blended in at its position minus its hotspot, reuse of an unshared bitmap, what is
 * left when the screen or the pointer cannot be read, and window shapes clipped to the desktop.
 * Tests set the fake's fields, call a grab, then check the bitmap and CursorDrawX/CursorDrawY,
 * which give where the pointer image's top-left was drawn in bitmap coordinates.
 */
#include "capture/FakePlatform.h"
#include "capture/UScreenGrab.h"
#include "common/PixelCompare.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace zc;
using zc::test::FakePlatform;
using zc::test::Near;
using zc::test::Over;

namespace {

// The & 255 keeps every channel a valid byte for negative coordinates too: x = −25 gives −125 &
// 255 = 131 red.
QRgb Pattern(int x, int y) {
    return qRgb((x * 5) & 255, (y * 9) & 255, (x + y) & 255);
}

// Pixel (x, y) holds Pattern at area.topLeft() + (x, y), so the expected screen pixels can be
// computed without reading the image.
QImage PatternScreen(QRect area) {
    QImage img(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, Pattern(area.x() + x, area.y() + y));
    return img;
}

// A 5 × 4 pointer: opaque red, half-transparent blue and fully transparent pixels.
platform::PointerImage TestPointer(QPoint position, QPoint hotspot) {
    // Column 0 is opaque red, columns 1–2 are blue at alpha 128, and columns 3–4 are fully
    // transparent. In a premultiplied format, (0, 0, 128, 128) is full blue at half opacity.
    platform::PointerImage p;
    p.image = QImage(5, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            p.image.setPixel(x, y, x == 0 ? qRgba(255, 0, 0, 255) : x < 3 ? qRgba(0, 0, 128, 128) : 0);
    p.position = position;
    p.hotspot = hotspot;
    return p;
}

class ScreenGrabTest : public ::testing::Test {
  protected:
    FakePlatform pf;
    // grab holds the pf declared above it, so pf must be constructed first.
    TScreenGrab grab{pf};
};

} // namespace

// The 60 × 40 bounding box has a region at x < 40, y ≥ 30 that no monitor covers. It must come out
// white even though the fake screen has pattern pixels there.
TEST_F(ScreenGrabTest, TwoMonitorsOfDifferentHeightsGiveTheirBoundingBoxWithAWhiteCorner) {
    pf.monitors = {QRect(0, 0, 40, 30), QRect(40, 0, 20, 40)};
    pf.screen = PatternScreen(QRect(0, 0, 60, 40)); // the root has pixels in the uncovered corner too
    QImage bmp;
    grab.GrabDesktop(bmp, false);
    ASSERT_EQ(bmp.size(), QSize(60, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const QRgb want = (x < 40 && y >= 30) ? qRgb(255, 255, 255) : Pattern(x, y);
            ASSERT_EQ(bmp.pixel(x, y), want) << x << "," << y;
        }
}

// The screen image's first pixel lies at (−25, 0). Bitmap (0, 0) is therefore desktop (−25, 0),
// and bitmap (54, 19) is desktop (29, 19).
TEST_F(ScreenGrabTest, MonitorLeftOfThePrimaryShiftsTheDesktopOrigin) {
    pf.monitors = {QRect(0, 0, 30, 20), QRect(-25, 0, 25, 20)};
    pf.screenOrigin = QPoint(-25, 0);
    pf.screen = PatternScreen(QRect(-25, 0, 55, 20));
    QImage bmp;
    grab.GrabDesktop(bmp, false);
    ASSERT_EQ(bmp.size(), QSize(55, 20));
    EXPECT_EQ(bmp.pixel(0, 0), Pattern(-25, 0));
    EXPECT_EQ(bmp.pixel(54, 19), Pattern(29, 19));
}

// A bitmap of the right size is written in place: its bits pointer stays the same.
TEST_F(ScreenGrabTest, OneMonitorIsCopiedWholeAndTheBitmapIsReused) {
    pf.monitors = {QRect(0, 0, 32, 24)};
    pf.screen = PatternScreen(QRect(0, 0, 32, 24));
    pf.screen.setPixel(0, 23, qRgb(255, 255, 255));
    QImage bmp(32, 24, QImage::Format_RGB32);
    const uchar* before = bmp.constBits();
    grab.GrabDesktop(bmp, false);
    EXPECT_EQ(bmp.constBits(), before);
    EXPECT_EQ(bmp, pf.screen);

    // A bitmap someone else still holds is not written into.
    const QImage held = bmp;
    pf.screen.fill(Qt::green);
    grab.GrabDesktop(bmp, false);
    EXPECT_EQ(held.pixel(5, 5), Pattern(5, 5));
    EXPECT_EQ(bmp.pixel(5, 5), QColor(Qt::green).rgb());
}

// With the screen unreadable, the bitmap is still sized to the desktop. It is black for one
// monitor and white for two, and no pointer is drawn. With no monitors at all, both grabs leave a
// null bitmap.
TEST_F(ScreenGrabTest, UnreadableScreenLeavesASizedBitmap) {
    struct Case {
        QList<QRect> monitors;
        QRgb fill;
    } cases[] = {
        {{QRect(0, 0, 20, 10)}, qRgb(0, 0, 0)},
        {{QRect(0, 0, 20, 10), QRect(20, 0, 10, 15)}, qRgb(255, 255, 255)},
    };
    pf.canCopy = false;
    pf.pointer = TestPointer(QPoint(3, 3), QPoint(0, 0));
    for (const Case& c : cases) {
        pf.monitors = c.monitors;
        QImage bmp;
        // −7 marks the draw position, so any pointer drawing would overwrite it.
        grab.CursorDrawX = grab.CursorDrawY = -7;
        grab.GrabDesktop(bmp, true);
        ASSERT_EQ(bmp.size(), pf.DesktopRect().size());
        EXPECT_EQ(bmp.pixel(0, 0), c.fill);
        EXPECT_EQ(bmp.pixel(bmp.width() - 1, 0), c.fill);
        EXPECT_EQ(grab.CursorDrawX, -7) << "no pointer over a screen that was not read";
    }
    pf.monitors.clear();
    QImage bmp(4, 4, QImage::Format_RGB32);
    grab.GrabDesktop(bmp, true);
    EXPECT_TRUE(bmp.isNull());
    grab.GrabMonitorAtCursor(bmp, true);
    EXPECT_TRUE(bmp.isNull());
}

// A pointer at (12, 9) with hotspot (2, 1) is drawn from (10, 8). Near allows rounding in the
// alpha blend that Over computes.
TEST_F(ScreenGrabTest, PointerIsDrawnAtPositionMinusHotspotWithItsAlpha) {
    pf.monitors = {QRect(0, 0, 40, 30)};
    pf.screen = PatternScreen(QRect(0, 0, 40, 30));
    pf.pointer = TestPointer(QPoint(12, 9), QPoint(2, 1));
    QImage bmp;
    grab.GrabDesktop(bmp, true);
    EXPECT_EQ(grab.CursorDrawX, 10);
    EXPECT_EQ(grab.CursorDrawY, 8);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const QPoint in(x - 10, y - 8);
            const QRgb want = pf.pointer->image.rect().contains(in)
                                  ? Over(pf.pointer->image.pixel(in), Pattern(x, y))
                                  : Pattern(x, y);
            ASSERT_TRUE(Near(bmp.pixel(x, y), want))
                << x << "," << y << " " << std::hex << bmp.pixel(x, y) << " want " << want;
        }
}

// When the pointer cannot be read, the bitmap is exactly the screen and the last draw position (5,
// 6) is kept.
TEST_F(ScreenGrabTest, UnreadablePointerIsNotDrawnAndKeepsTheLastPosition) {
    pf.monitors = {QRect(0, 0, 20, 20)};
    pf.screen = PatternScreen(QRect(0, 0, 20, 20));
    pf.pointer = TestPointer(QPoint(5, 6), QPoint(0, 0));
    QImage bmp;
    grab.GrabDesktop(bmp, true);
    ASSERT_EQ(grab.CursorDrawX, 5);
    pf.pointer.reset();
    grab.GrabDesktop(bmp, true);
    EXPECT_EQ(grab.CursorDrawX, 5);
    EXPECT_EQ(grab.CursorDrawY, 6);
    EXPECT_EQ(bmp, pf.screen);
    // A grab without the pointer leaves them too.
    pf.pointer = TestPointer(QPoint(1, 1), QPoint(0, 0));
    grab.GrabDesktop(bmp, false);
    EXPECT_EQ(grab.CursorDrawX, 5);
}

// The pointer (50, 35) lies in the monitor at (40, 0). Minus hotspot (1, 1) and that monitor's
// origin, it is drawn at (9, 34), where its opaque red column lands.
TEST_F(ScreenGrabTest, MonitorAtCursorTakesThatMonitorAndDrawsThePointerInIt) {
    pf.monitors = {QRect(0, 0, 40, 30), QRect(40, 0, 20, 40)};
    pf.screen = PatternScreen(QRect(0, 0, 60, 40));
    pf.pointer = TestPointer(QPoint(50, 35), QPoint(1, 1));
    pf.pointerPos = QPoint(50, 35);
    QImage bmp;
    grab.GrabMonitorAtCursor(bmp, true);
    ASSERT_EQ(bmp.size(), QSize(20, 40));
    EXPECT_EQ(grab.CursorDrawX, 9);
    EXPECT_EQ(grab.CursorDrawY, 34);
    EXPECT_EQ(bmp.pixel(0, 0), Pattern(40, 0));
    EXPECT_EQ(bmp.pixel(9, 34), qRgb(255, 0, 0));
    EXPECT_EQ(bmp.pixel(19, 39), Pattern(59, 39));

    // On the shared edge (x = the first monitor's right end) the first monitor wins.
    pf.pointerPos = QPoint(40, 10);
    grab.GrabMonitorAtCursor(bmp, false);
    EXPECT_EQ(bmp.size(), QSize(40, 30));
    // An unknown pointer position counts as the screen origin.
    pf.pointerPos.reset();
    grab.GrabMonitorAtCursor(bmp, false);
    EXPECT_EQ(bmp.size(), QSize(40, 30));
}

// The desktop starts at x = −10, so bounds and region are window coordinates shifted 10 right and
// clipped to the 110 × 50 desktop. For example, (90, 40, 30, 30) becomes (100, 40, 10, 10). Shape
// rectangles are relative to the window's top-left. Area is computed from the unclipped window
// rectangle, one larger on each side.
TEST_F(ScreenGrabTest, WindowShapes) {
    pf.monitors = {QRect(-10, 0, 10, 50), QRect(0, 0, 100, 50)}; // desktop (-10,0)–(100,50)
    struct Case {
        const char* what;
        QRect rect;
        std::optional<QList<QRect>> shape;
        QRect bounds;   // desktop-relative
        QRegion region; // desktop-relative
    } cases[] = {
        {"plain window inside", QRect(10, 5, 20, 10), std::nullopt, QRect(20, 5, 20, 10),
         QRegion(20, 5, 20, 10)},
        {"plain window past the right edge", QRect(90, 40, 30, 30), std::nullopt, QRect(100, 40, 10, 10),
         QRegion(100, 40, 10, 10)},
        {"shaped window past the right edge", QRect(80, 10, 40, 20),
         QList<QRect>{QRect(0, 0, 40, 10), QRect(0, 10, 10, 10)}, QRect(90, 10, 20, 20),
         QRegion(90, 10, 20, 10) + QRegion(90, 20, 10, 10)},
        {"shaped window past the left and top edges", QRect(-20, -5, 20, 20),
         QList<QRect>{QRect(5, 0, 15, 10)}, QRect(0, 0, 10, 5), QRegion(0, 0, 10, 5)},
    };
    platform::WindowId id = 1;
    for (const Case& c : cases) {
        pf.windows[id] = {c.rect, c.shape};
        const TMyWinObject o = grab.GetWindowShape(id);
        EXPECT_EQ(o.Handle, id) << c.what;
        EXPECT_EQ(o.Valid, 1) << c.what;
        EXPECT_EQ(o.Bounds, c.bounds) << c.what;
        EXPECT_EQ(o.Region, c.region) << c.what;
        EXPECT_EQ(o.Area, std::int64_t(c.rect.width() + 1) * (c.rect.height() + 1)) << c.what;
        ++id;
    }
    // An id the platform does not know gives Valid 0 and an empty region.
    const TMyWinObject gone = grab.GetWindowShape(999);
    EXPECT_EQ(gone.Valid, 0);
    EXPECT_TRUE(gone.Region.isEmpty());
}

TEST(NullPlatform, NoMonitorsMeansNoBitmapFromEitherGrab) {
    // No application here, so the platform knows no monitor: a grab must not hand back
    // the bitmap of an earlier capture as if it were a new one.
    platform::NullPlatform pf;
    ASSERT_TRUE(pf.Monitors().isEmpty());
    TScreenGrab grab(pf);
    for (bool monitorAtCursor : {false, true}) {
        QImage bmp(8, 8, QImage::Format_RGB32);
        bmp.fill(Qt::red);
        // The bitmap starts filled red, so a non-null result after either grab would be that stale
        // picture.
        grab.PrepareGrab(monitorAtCursor);
        if (monitorAtCursor)
            grab.GrabMonitorAtCursor(bmp, true);
        else
            grab.GrabDesktop(bmp, true);
        EXPECT_TRUE(bmp.isNull()) << (monitorAtCursor ? "monitor at cursor" : "desktop");
    }
}

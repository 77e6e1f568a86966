/*
 * Checks the X11 platform layer and the screen grabber against a real display, using windows
 * painted by the fixture program and unmanaged Recorder windows of the test's own. FixturePattern
 * is a function of screen coordinates, so PatternMismatch can check any copy of a pattern window
 * once it knows where the copy's top-left sits on the screen. The display answers asynchronously,
 * so tests poll with WaitUntil before they assert on window placement, pointer position or
 * delivered input. Tests that confine the pointer, grab the keyboard or set ZC_NO_SHM undo it
 * before they end, so later tests in the same process are not affected.
 */
#include "capture/UFormActivation.h"
#include "capture/UScreenGrab.h"
#include "common/PixelCompare.h"
#include "fixtures-app/FixturePattern.h"
#include "platform/PlatformApi.h"
#include "platform/x11/X11Platform.h"
#include "x11/X11TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace zc;
using namespace zc::test;
using platform::Platform;

namespace {

// First pixel of `img` (placed at screen `origin`) inside `area` that differs from the pattern.
QString PatternMismatch(const QImage& img, QPoint origin, const QRect& area) {
    // Both bounds are inclusive, so every pixel of `area` is checked, and `area` must lie inside
    // `img` once `img` is placed at `origin`. For example, with origin (100,80), screen point
    // (150,120) is read from image pixel (50,40).
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb got = img.pixel(x - origin.x(), y - origin.y());
            // The whole QRgb is compared, alpha included, so an image whose alpha differs from the
            // pattern's counts as a mismatch.
            if (got != FixturePattern(x, y))
                return QString("(%1,%2): %3 want %4")
                    .arg(x)
                    .arg(y)
                    .arg(got, 8, 16)
                    .arg(FixturePattern(x, y), 8, 16);
        }
    // An empty string means every pixel matched; callers test it with isEmpty() or compare it with
    // "".
    return {};
}

QImage Copy(platform::IPlatform& pf, const QRect& r) {
    // CopyScreen is given Format_RGB32 because it refuses other formats (see the RGB888 case
    // below).
    QImage img(r.size(), QImage::Format_RGB32);
    // Black fill gives a known value to any pixel that CopyScreen leaves unwritten, such as the
    // part of `r` that lies off the screen.
    img.fill(Qt::black);
    pf.CopyScreen(r, img, QPoint(0, 0));
    return img;
}

// An unmanaged window of ours that records the pointer events it gets.
class Recorder : public QWidget {
  public:
    explicit Recorder(QRect r)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint) {
        setGeometry(r);
    }
    int presses = 0, releases = 0;
    // Sums angleDelta over every wheel event; one step counts 120 here, so two steps up give y ==
    // 240.
    QPoint wheel;

  protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void wheelEvent(QWheelEvent* e) override { wheel += e->angleDelta(); }
};

const QRect kPattern(100, 100, 400, 300);

// The fixture program's argument for a pattern window at kPattern.
QString PatternArg() {
    return QString("pattern:%1,%2,%3,%4")
        .arg(kPattern.x())
        .arg(kPattern.y())
        .arg(kPattern.width())
        .arg(kPattern.height());
}

// Used as a wait condition, because the fixture window may still be unpainted when the app reports
// it is ready.
bool PatternShown(platform::IPlatform& pf) {
    return PatternMismatch(Copy(pf, kPattern), kPattern.topLeft(), kPattern).isEmpty();
}

} // namespace

TEST(PlatformX11, UsesXcbWithSharedMemory) {
    // The capability and monitor checks below only mean something on the X11 platform, so a
    // different platform stops the test here.
    ASSERT_EQ(Platform().Name(), "x11");
    const auto caps = Platform().Caps();
    EXPECT_TRUE(caps.sharedMemory);
    EXPECT_TRUE(caps.pointerImage);
    EXPECT_TRUE(caps.syntheticInput);
    EXPECT_EQ(Platform().Monitors().size(), 1);
    EXPECT_EQ(Platform().DesktopRect(), QGuiApplication::primaryScreen()->virtualGeometry());
}

TEST(PlatformX11, GrabsOfAKnownPatternArePixelExact) {
    FixtureApp app({PatternArg()});
    ASSERT_TRUE(app.Ready());
    auto& pf = Platform();
    ASSERT_TRUE(WaitUntil([&] {
        // The streamed message runs the comparison again after the wait, so a failure reports the
        // first wrong pixel.
        return PatternMismatch(Copy(pf, kPattern), kPattern.topLeft(), kPattern).isEmpty();
    })) << qPrintable(PatternMismatch(Copy(pf, kPattern), kPattern.topLeft(), kPattern));

    // A sub-rectangle into the middle of a bigger bitmap.
    const QRect sub(150, 120, 200, 100);
    QImage into(300, 200, QImage::Format_RGB32);
    into.fill(Qt::blue);
    // The 200 by 100 copy lands at (50,40) in the 300 by 200 bitmap and fills x 50..249 and y
    // 40..139, so (49,40) and (250,140) lie just outside it and must stay blue.
    ASSERT_TRUE(pf.CopyScreen(sub, into, QPoint(50, 40)));
    // The origin is sub.topLeft() minus the destination offset: (150,120) - (50,40) = (100,80).
    EXPECT_EQ(PatternMismatch(into, QPoint(100, 80), sub), "");
    EXPECT_EQ(into.pixel(49, 40), QColor(Qt::blue).rgb());
    EXPECT_EQ(into.pixel(250, 140), QColor(Qt::blue).rgb());
    // Even in an RGB32 target, the copied pixels carry an alpha of 255.
    EXPECT_EQ(qAlpha(into.pixel(60, 50)), 255);

    // The plain GetImage path gives the same pixels.
    qputenv("ZC_NO_SHM", "1");
    auto plain = platform::X11Platform::Create();
    qunsetenv("ZC_NO_SHM");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->Caps().sharedMemory);
    EXPECT_EQ(Copy(*plain, sub), Copy(pf, sub));

    TScreenGrab grab(pf);
    QImage desk;
    grab.GrabDesktop(desk, false);
    ASSERT_EQ(desk.size(), pf.DesktopRect().size());
    // The desktop grab holds the pattern at its screen position, checked here with origin (0,0).
    EXPECT_EQ(PatternMismatch(desk, QPoint(0, 0), kPattern), "");

    // With the single monitor asserted earlier, the monitor under the pointer covers the whole
    // desktop, so its grab must equal the desktop grab.
    ASSERT_TRUE(pf.MovePointer(QPoint(1500, 900)));
    QImage mon;
    grab.GrabMonitorAtCursor(mon, false);
    EXPECT_EQ(mon, desk);
}

TEST(PlatformX11, CopiesAreClippedToScreenAndTarget) {
    auto& pf = Platform();
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QRect desk = pf.DesktopRect();
    // The rectangle starts 20 pixels before the right and bottom edges, so only a 20 by 20 corner
    // is copied; a partial copy still returns true, and pixel (30,30) keeps its blue.
    EXPECT_TRUE(pf.CopyScreen(QRect(desk.right() - 19, desk.bottom() - 19, 40, 40), img, QPoint(0, 0)));
    EXPECT_EQ(img.pixel(30, 30), QColor(Qt::blue).rgb()); // beyond the screen: untouched
    // A source wholly off the screen, or a destination point at the image's width of 40 with no
    // room left, makes CopyScreen return false.
    EXPECT_FALSE(pf.CopyScreen(QRect(desk.right() + 50, 0, 10, 10), img, QPoint(0, 0)));
    EXPECT_FALSE(pf.CopyScreen(QRect(0, 0, 10, 10), img, QPoint(40, 0)));
    QImage rgb888(10, 10, QImage::Format_RGB888);
    EXPECT_FALSE(pf.CopyScreen(QRect(0, 0, 10, 10), rgb888, QPoint(0, 0)));
}

TEST(PlatformX11, PointerIsDrawnAtPositionMinusHotspotWithItsAlpha) {
    FixtureApp app({PatternArg()});
    ASSERT_TRUE(app.Ready());
    auto& pf = Platform();
    const QPoint at(300, 250);
    ASSERT_TRUE(pf.MovePointer(at));
    ASSERT_TRUE(WaitUntil([&] { return pf.PointerPosition() == at; }));
    ASSERT_TRUE(WaitUntil([&] { return PatternShown(pf); }));
    const auto pointer = pf.ReadPointer();
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->position, at);
    ASSERT_FALSE(pointer->image.isNull());

    TScreenGrab grab(pf);
    QImage desk;
    grab.GrabDesktop(desk, true);
    // The cursor is drawn at position minus hotspot; for example, a hotspot of (4,4) at (300,250)
    // puts its top-left at (296,246).
    EXPECT_EQ(grab.CursorDrawX, at.x() - pointer->hotspot.x());
    EXPECT_EQ(grab.CursorDrawY, at.y() - pointer->hotspot.y());
    int drawn = 0;
    for (int y = 0; y < pointer->image.height(); ++y)
        for (int x = 0; x < pointer->image.width(); ++x) {
            const QPoint s(grab.CursorDrawX + x, grab.CursorDrawY + y);
            const QRgb src = pointer->image.pixel(x, y);
            drawn += qAlpha(src) > 0;
            // Each grabbed pixel must be close to the pointer pixel blended over the pattern by
            // its alpha; Near allows for rounding in that blend.
            ASSERT_TRUE(Near(desk.pixel(s), Over(src, FixturePattern(s.x(), s.y()))))
                << x << "," << y << " got " << std::hex << desk.pixel(s);
        }
    EXPECT_GT(drawn, 0);
    // The grab itself never holds the pointer.
    QImage plain;
    // Grabbing without the cursor flag leaves the pattern as the screen shows it, with no pointer
    // in it.
    grab.GrabDesktop(plain, false);
    EXPECT_EQ(PatternMismatch(plain, QPoint(0, 0), kPattern), "");
}

TEST(PlatformX11, WindowShapesAreClippedAtTheDesktopEdge) {
    // The shaped window hangs 100 pixels past the right edge.
    const int edge = Platform().DesktopRect().right() + 1;
    // The first window starts 100 pixels before the edge, so half of its 200 pixel width lies off
    // the screen. The shaped fixture keeps the top half and the left half of the bottom half.
    FixtureApp app({QString("shaped:%1,500,200,100,00ff00").arg(edge - 100), "solid:200,600,120,80,ff0000",
                    "shaped:1000,100,200,100,0000ff"});
    ASSERT_TRUE(app.Ready());
    auto& pf = Platform();
    TScreenGrab grab(pf);
    const TMyWinObject shaped = grab.GetWindowShape(app[0].window);
    EXPECT_EQ(shaped.Valid, 1);
    // Area is checked against the unclipped 200 by 100 window, 201 times 101, while Region and
    // Bounds below are clipped to the desktop.
    EXPECT_EQ(shaped.Area, 201 * 101);
    // After clipping, the top strip and the bottom-left piece are each 100 by 50 and together fill
    // the visible 100 by 100.
    EXPECT_EQ(shaped.Region, QRegion(edge - 100, 500, 100, 50) + QRegion(edge - 100, 550, 100, 50));
    EXPECT_EQ(shaped.Bounds, QRect(edge - 100, 500, 100, 100));

    const TMyWinObject plain = grab.GetWindowShape(app[1].window);
    // The solid window has no shape, so GetWindowShape takes its plain rectangle for both Bounds
    // and Region.
    EXPECT_FALSE(pf.WindowShape(app[1].window));
    EXPECT_EQ(plain.Bounds, QRect(200, 600, 120, 80));
    EXPECT_EQ(plain.Region, QRegion(200, 600, 120, 80));

    // The masked-out quarter shows what lies below, not the window.
    EXPECT_NE(pf.WindowAtPoint(QPoint(1150, 175)), app[2].window);
    EXPECT_EQ(pf.WindowAtPoint(QPoint(1050, 175)), app[2].window);
    EXPECT_EQ(pf.WindowAtPoint(QPoint(1150, 125)), app[2].window);
}

TEST(PlatformX11, VanishedWindowsGiveDefaults) {
    auto& pf = Platform();
    platform::WindowId gone = 0;
    {
        QWidget w;
        w.setGeometry(10, 10, 50, 50);
        // winId() makes a native window; it is destroyed when the block ends, and Sync lets the
        // server process that before the queries.
        gone = w.winId();
    }
    pf.Sync();
    EXPECT_FALSE(pf.WindowRect(gone));
    EXPECT_FALSE(pf.WindowShape(gone));
    EXPECT_EQ(pf.TopLevelWindow(gone), 0u);
    EXPECT_FALSE(pf.IsWindowMaximised(gone));
    EXPECT_EQ(pf.WindowCaption(gone), "");
    // Asking to raise a window that is gone must simply not fail; the window manager may
    // still name it as the active one for a moment, so its answer is not checked here.
    pf.SetForegroundWindow(gone);
    TScreenGrab grab(pf);
    const TMyWinObject o = grab.GetWindowShape(gone);
    // A vanished window gives Valid 0 and an empty region instead of a stale shape.
    EXPECT_EQ(o.Valid, 0);
    EXPECT_TRUE(o.Region.isEmpty());
}

TEST(PlatformX11, WindowAtPointFindsNativeChildrenAndLooksThroughOverlays) {
    FixtureApp app({"dialog:600,300", PatternArg()});
    ASSERT_TRUE(app.Ready());
    auto& pf = Platform();
    const auto dialog = app[0].window, button = app[0].child, pattern = app[1].window;
    ASSERT_NE(button, 0u);
    std::optional<QRect> br;
    // The dialog is laid out once the button reaches its 120 pixel width; reading rectangles
    // before that could give interim geometry.
    ASSERT_TRUE(WaitUntil([&] { return (br = pf.WindowRect(button)) && br->width() == 120; }));
    EXPECT_EQ(pf.WindowAtPoint(br->center()), button);
    EXPECT_EQ(pf.TopLevelWindow(button), dialog);
    EXPECT_EQ(pf.WindowCaption(button), "Fixture dialog");
    EXPECT_TRUE(WaitUntil([&] { return pf.WindowHasCaption(dialog); }));
    EXPECT_FALSE(pf.IsWindowMaximised(dialog));
    EXPECT_FALSE(pf.WindowHasScrollBars(button));
    // Inside the dialog but beside the button: the dialog itself.
    const std::optional<QRect> dr = pf.WindowRect(dialog);
    ASSERT_TRUE(dr);
    EXPECT_EQ(pf.WindowAtPoint(dr->bottomRight() - QPoint(5, 5)), dialog);

    EXPECT_EQ(pf.WindowAtPoint(QPoint(300, 250)), pattern);
    EXPECT_EQ(pf.TopLevelWindow(pattern), pattern); // unmanaged: the root's child itself
    Recorder over(kPattern);
    over.show();
    const platform::WindowId self = pf.NativeId(over.windowHandle());
    // Waits for our window to be mapped and on top at the point before the overlay flag is tested.
    ASSERT_TRUE(WaitUntil([&] { return pf.WindowAtPoint(QPoint(300, 250)) == self; }));
    // Marking a window as an overlay makes WindowAtPoint look through it, and clearing the flag
    // makes it visible to the lookup again.
    pf.SetOverlayWindow(over.windowHandle(), true);
    EXPECT_EQ(pf.WindowAtPoint(QPoint(300, 250)), pattern);
    pf.SetOverlayWindow(over.windowHandle(), false);
    EXPECT_EQ(pf.WindowAtPoint(QPoint(300, 250)), self);
}

TEST(PlatformX11, ForegroundWindowCanBeReadAndSet) {
    FixtureApp app({"dialog:200,200"});
    ASSERT_TRUE(app.Ready());
    auto& pf = Platform();
    pf.SetForegroundWindow(app[0].window);
    EXPECT_TRUE(WaitUntil([&] { return pf.ForegroundWindow() == app[0].window; }));

    QWidget mine;
    mine.setWindowTitle("mine");
    mine.setGeometry(400, 400, 200, 100);
    mine.show();
    // Forcing the foreground is only tried once the window is exposed.
    ASSERT_TRUE(WaitUntil([&] { return mine.windowHandle()->isExposed(); }));
    pf.ForceForegroundWindow(mine.windowHandle());
    EXPECT_TRUE(WaitUntil([&] { return mine.isActiveWindow(); }));
    EXPECT_TRUE(WaitUntil([&] { return pf.ForegroundWindow() == pf.NativeId(mine.windowHandle()); }));
}

TEST(PlatformX11, SyntheticInputReachesTheWindowUnderThePointer) {
    auto& pf = Platform();
    Recorder rec(QRect(700, 600, 200, 200));
    rec.show();
    ASSERT_TRUE(
        WaitUntil([&] { return pf.WindowAtPoint(QPoint(800, 700)) == pf.NativeId(rec.windowHandle()); }));
    ASSERT_TRUE(pf.MovePointer(QPoint(800, 700)));
    EXPECT_TRUE(WaitUntil([&] { return pf.PointerPosition() == QPoint(800, 700); }));
    ASSERT_TRUE(pf.PressButton(platform::MouseButton::Left, true));
    ASSERT_TRUE(pf.PressButton(platform::MouseButton::Left, false));
    EXPECT_TRUE(WaitUntil([&] { return rec.presses == 1 && rec.releases == 1; }));
    // Wheel deltas add up in the Recorder: +2 steps give 240, then -1 step brings it back to 120.
    ASSERT_TRUE(pf.Wheel(2, Qt::Vertical));
    EXPECT_TRUE(WaitUntil([&] { return rec.wheel.y() == 240; })) << rec.wheel.y();
    ASSERT_TRUE(pf.Wheel(-1, Qt::Vertical));
    EXPECT_TRUE(WaitUntil([&] { return rec.wheel.y() == 120; })) << rec.wheel.y();
    ASSERT_TRUE(pf.Wheel(1, Qt::Horizontal));
    EXPECT_TRUE(WaitUntil([&] { return rec.wheel.x() != 0; }));
}

TEST(PlatformX11, PointerCanBeConfinedAndReleased) {
    auto& pf = Platform();
    const QRect box(100, 100, 300, 200);
    // While the pointer is confined, a move to (1000,900) has to end somewhere inside the box
    // instead.
    ASSERT_TRUE(pf.ConfinePointer(box));
    pf.MovePointer(QPoint(1000, 900));
    std::optional<QPoint> pos;
    ASSERT_TRUE(WaitUntil([&] {
        return (pos = pf.PointerPosition()) && *pos != QPoint(1000, 900) && box.contains(*pos);
    })) << (pos ? pos->x() : -1)
        << "," << (pos ? pos->y() : -1);
    // Releasing the pointer before the next move lets it reach (1000,900), and leaves later tests
    // unconfined.
    pf.ReleasePointer();
    pf.MovePointer(QPoint(1000, 900));
    EXPECT_TRUE(WaitUntil([&] { return pf.PointerPosition() == QPoint(1000, 900); }));
}

TEST(PlatformX11, KeyboardGrabNeedsAMappedWindow) {
    auto& pf = Platform();
    QWidget hidden;
    hidden.winId();
    // winId() creates the native window without showing it, so the keyboard grab fails until a
    // window is mapped.
    EXPECT_FALSE(pf.GrabKeyboard(hidden.windowHandle()));
    Recorder shown(QRect(10, 10, 50, 50));
    shown.show();
    ASSERT_TRUE(WaitUntil([&] { return shown.windowHandle()->isExposed(); }));
    EXPECT_TRUE(pf.GrabKeyboard(shown.windowHandle()));
    // The grab is released so that later tests still get keyboard input.
    pf.UngrabKeyboard();
}

TEST(PlatformX11, SimulatedClickLandsUnderThePointer) {
    auto& pf = Platform();
    Recorder rec(QRect(700, 600, 200, 200));
    rec.show();
    ASSERT_TRUE(
        WaitUntil([&] { return pf.WindowAtPoint(QPoint(750, 650)) == pf.NativeId(rec.windowHandle()); }));
    pf.MovePointer(QPoint(750, 650));
    // SimulateLeftClick clicks wherever the pointer is, which is why the pointer is moved over the
    // Recorder first.
    SimulateLeftClick();
    EXPECT_TRUE(WaitUntil([&] { return rec.presses == 1 && rec.releases == 1; }));
}

TEST(PlatformX11, CornerFormActivationLeavesNoWindowBehind) {
    QElapsedTimer t;
    t.start();
    // The corner-form activation must finish within 3 seconds and leave no visible 2 by 2
    // top-level window behind.
    ActivateViaCornerForm();
    EXPECT_LT(t.elapsed(), 3000);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->size() == QSize(2, 2));
}

TEST(PlatformX11, GrabsReuseTheirBufferOnlyWhenNobodyElseHoldsIt) {
    FixtureApp app({PatternArg()});
    ASSERT_TRUE(app.Ready());
    auto& pf = Platform();
    ASSERT_TRUE(WaitUntil([&] { return PatternShown(pf); }));
    TScreenGrab grab(pf);
    QImage a;
    grab.GrabDesktop(a, false);
    const uchar* bits = a.constBits();
    grab.GrabDesktop(a, false);
    // While `a` is the only holder of its pixels, a second grab writes into the same buffer.
    EXPECT_EQ(a.constBits(), bits);
    EXPECT_EQ(PatternMismatch(a, QPoint(0, 0), kPattern), "");

    // Someone else holds the result: the next grab leaves it alone.
    const QImage held = a;
    Recorder cover(QRect(150, 150, 100, 100));
    cover.show();
    // The cover spans 150..249 on both axes, so waiting on pixel (200,200) waits until the cover
    // is actually on screen.
    ASSERT_TRUE(
        WaitUntil([&] { return Copy(pf, QRect(200, 200, 1, 1)).pixel(0, 0) != FixturePattern(200, 200); }));
    grab.GrabDesktop(a, false);
    EXPECT_NE(a.pixel(200, 200), FixturePattern(200, 200));
    EXPECT_EQ(PatternMismatch(held, QPoint(0, 0), kPattern), "");

    // Two results out at once: the next grab still gives the screen.
    QImage b;
    grab.GrabDesktop(b, false);
    EXPECT_EQ(b.size(), pf.DesktopRect().size());
    EXPECT_EQ(b.pixel(200, 200), a.pixel(200, 200));
    // The rectangle at (300,300) lies outside the cover, so the pattern must still show there.
    EXPECT_EQ(PatternMismatch(b, QPoint(0, 0), QRect(300, 300, 100, 50)), "");
    EXPECT_EQ(qAlpha(b.pixel(0, 0)), 255);
}

TEST(PlatformX11, PreparedGrabShowsTheScreenAtGrabTimeAndLeavesHeldResultsAlone) {
    FixtureApp app({PatternArg()});
    ASSERT_TRUE(app.Ready());
    auto& pf = Platform();
    ASSERT_TRUE(WaitUntil([&] { return PatternShown(pf); }));
    TScreenGrab grab(pf);
    QImage first;
    grab.GrabDesktop(first, false);
    const QImage held = first;

    // Readied while the pattern shows, grabbed after the screen has changed.
    grab.PrepareGrab(false);
    grab.PrepareGrab(false); // a second call finds the buffer ready
    Recorder cover(QRect(150, 150, 100, 100));
    cover.show();
    ASSERT_TRUE(
        WaitUntil([&] { return Copy(pf, QRect(200, 200, 1, 1)).pixel(0, 0) != FixturePattern(200, 200); }));
    QImage next;
    grab.GrabDesktop(next, false);
    ASSERT_EQ(next.size(), pf.DesktopRect().size());
    // `held` still shares the first result, so the prepared grab has to use a different buffer.
    EXPECT_NE(next.constBits(), held.constBits());
    EXPECT_EQ(next.pixel(200, 200), Copy(pf, QRect(200, 200, 1, 1)).pixel(0, 0));
    EXPECT_EQ(PatternMismatch(next, QPoint(0, 0), QRect(300, 300, 100, 50)), "");
    EXPECT_EQ(PatternMismatch(held, QPoint(0, 0), kPattern), "");

    // Prepared for the monitor under the pointer: the grab has the monitor's size.
    grab.PrepareGrab(true);
    QImage mon;
    grab.GrabMonitorAtCursor(mon, false);
    EXPECT_EQ(mon.size(), pf.Monitors().value(0).size());
}

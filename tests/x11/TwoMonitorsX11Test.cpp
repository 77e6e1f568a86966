// Two monitors of different heights side by side, on a private Xvfb: a 3000 × 1200 screen
// split with RandR monitors into 1920 × 1080 at (0,0) and 1080 × 1200 at (1920,0). Qt
// reports each RandR monitor as a screen once the first monitor takes over the output
// (otherwise the whole-screen monitor stays as a third screen).
#include "capture/UScreenGrab.h"
#include "common/PixelCompare.h"
#include "common/TestListing.h"
#include "fixtures-app/FixturePattern.h"
#include "platform/PlatformApi.h"
#include "tools/UScreenMagnifier.h"
#include "view/Cursors.h"
#include "x11/X11TestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The current environment is passed to the spawned Xvfb through posix_spawnp.
extern char** environ;

using namespace zc;
using namespace zc::test;
using platform::Platform;

namespace {

const QRect kFirst(0, 0, 1920, 1080);
// The second monitor is 120 rows taller, so the region x < 1920, 1080 ≤ y < 1200 lies on no
// monitor.
const QRect kSecond(1920, 0, 1080, 1200);

// A frameless window, placed without the window manager, that paints the fixture pattern in screen
// coordinates. Wherever it is placed, screen pixel (x, y) shows FixturePattern(x, y). The pattern
// is computed once in the constructor, and the opaque-paint attribute lets paintEvent cover the
// whole area without any background fill first.
class PatternWindow : public QWidget {
  public:
    explicit PatternWindow(QRect r)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(r);
        image_ = QImage(r.size(), QImage::Format_RGB32);
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                image_.setPixel(x, y, FixturePattern(r.x() + x, r.y() + y));
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

  private:
    QImage image_;
};

// Both pattern windows are created once for the whole suite and deleted after the last test, so
// every test sees the same screen contents.
class TwoMonitors : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        first_ = new PatternWindow(kFirst);
        second_ = new PatternWindow(kSecond);
        first_->show();
        second_->show();
    }
    static void TearDownTestSuite() {
        delete first_;
        delete second_;
    }
    // Checks the bottom-right pixel of each monitor, which is true only once both windows are
    // mapped and painted.
    static bool PatternShown() {
        QImage img(3000, 1200, QImage::Format_RGB32);
        Platform().CopyScreen(QRect(0, 0, 3000, 1200), img, QPoint(0, 0));
        return img.pixel(1919, 1079) == FixturePattern(1919, 1079) &&
               img.pixel(2999, 1199) == FixturePattern(2999, 1199);
    }
    static inline PatternWindow* first_ = nullptr;
    static inline PatternWindow* second_ = nullptr;
};

} // namespace

TEST_F(TwoMonitors, QtSeesBothMonitors) {
    EXPECT_EQ(Platform().Monitors(), (QList<QRect>{kFirst, kSecond}));
    EXPECT_EQ(Platform().DesktopRect(), QRect(0, 0, 3000, 1200));
}

TEST_F(TwoMonitors, DesktopIsTheBoundingBoxWithTheUncoveredCornerWhite) {
    ASSERT_TRUE(WaitUntil(PatternShown));
    TScreenGrab grab(Platform());
    QImage desk;
    grab.GrabDesktop(desk, false);
    ASSERT_EQ(desk.size(), QSize(3000, 1200));
    // Samples every 7th pixel in both directions. Points outside both monitors must come out
    // white.
    for (int y = 0; y < 1200; y += 7)
        for (int x = 0; x < 3000; x += 7) {
            const bool covered = kFirst.contains(x, y) || kSecond.contains(x, y);
            ASSERT_EQ(desk.pixel(x, y), covered ? FixturePattern(x, y) : qRgb(255, 255, 255))
                << x << "," << y;
        }
    // Just below the first monitor and left of the second: the uncovered corner.
    EXPECT_EQ(desk.pixel(1919, 1080), qRgb(255, 255, 255));
    EXPECT_EQ(desk.pixel(1919, 1079), FixturePattern(1919, 1079));
    EXPECT_EQ(desk.pixel(1920, 1199), FixturePattern(1920, 1199));
}

TEST_F(TwoMonitors, MonitorAtCursorOnTheSecondMonitorHoldsThePointerAtItsPlace) {
    ASSERT_TRUE(WaitUntil(PatternShown));
    auto& pf = Platform();
    const QPoint at(2500, 1150); // below the first monitor's bottom: only the second holds it
    ASSERT_TRUE(pf.MovePointer(at));
    ASSERT_TRUE(WaitUntil([&] { return pf.PointerPosition() == at; }));
    // The pointer's image and hotspot, needed to predict where the grab draws it.
    const auto pointer = pf.ReadPointer();
    ASSERT_TRUE(pointer);
    TScreenGrab grab(pf);
    QImage mon;
    // The check below expects the pointer to be drawn into the grab.
    grab.GrabMonitorAtCursor(mon, true);
    ASSERT_EQ(mon.size(), kSecond.size());
    // CursorDrawX is relative to the monitor: for example, 2500 − 1920 = 580, less the hotspot's
    // x. No y offset is subtracted because the second monitor's top is 0.
    EXPECT_EQ(grab.CursorDrawX, at.x() - pointer->hotspot.x() - kSecond.x());
    EXPECT_EQ(grab.CursorDrawY, at.y() - pointer->hotspot.y());
    const QRect drawn(grab.CursorDrawX, grab.CursorDrawY, pointer->image.width(), pointer->image.height());
    for (int y = 0; y < mon.height(); y += 3)
        for (int x = 0; x < mon.width(); x += 3) {
            // Monitor-local x is shifted by the monitor's left edge to find the pattern beneath.
            // Where the pointer was drawn, its image is blended over that pattern, and Near allows
            // small differences.
            const QRgb below = FixturePattern(kSecond.x() + x, y);
            const QRgb want = drawn.contains(x, y)
                                  ? Over(pointer->image.pixel(x - drawn.x(), y - drawn.y()), below)
                                  : below;
            ASSERT_TRUE(Near(mon.pixel(x, y), want)) << x << "," << y;
        }
}

// The magnifier across two monitors: a press on either monitor shows that monitor's
// prepared picture (3 × 3 blocks of the pattern at ratio 3, without smoothing), and while
// the button is held the pointer cannot cross to the other monitor.
TEST_F(TwoMonitors, TheMagnifierLensUsesThePressedMonitorAndKeepsThePointerOnIt) {
    ASSERT_TRUE(WaitUntil(PatternShown));
    LoadCursors();
    auto& pf = Platform();
    TProgramSettings settings(96);
    settings.MagnifierSize = 0; // 100 × 100
    settings.MagnifierShape = 0;
    settings.MagnifierRatio = 3;
    settings.SmoothMagnifier = false;
    TScreenMagnifier form;
    TCaptureServices services;
    services.Settings = &settings;
    form.SetCaptureServices(services);
    TScreenGrab grab(pf);
    grab.GrabDesktop(form.FrozenScreen, false);
    ASSERT_EQ(form.FrozenScreen.size(), QSize(3000, 1200));
    ASSERT_TRUE(pf.MovePointer(QPoint(1000, 500)));
    pf.Sync();
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.Active; }));
    ASSERT_TRUE(WaitUntil([&] { return form.Prepared(); }, 15000));
    ASSERT_EQ(form.Worker().Count(), 2);
    // Each monitor is prepared at ratio 3: 1920 × 3 = 5760 by 1080 × 3 = 3240, and 1080 × 3 = 3240
    // by 1200 × 3 = 3600.
    EXPECT_EQ(form.Worker().MagnifiedScreen(0).size(), QSize(5760, 3240));
    EXPECT_EQ(form.Worker().MagnifiedScreen(1).size(), QSize(3240, 3600));

    // What the lens centred on `at` shows: the pattern round `at`, each pixel a 3 × 3 block,
    // the pointer's own pixel in the middle.
    const auto lensShows = [&](QPoint at) {
        QImage shown(100, 100, QImage::Format_RGB32);
        return WaitUntil([&] {
            // The 100 × 100 screen area centred on `at` is re-read on every try until it matches
            // or the wait times out.
            pf.CopyScreen(QRect(at - QPoint(50, 50), QSize(100, 100)), shown, QPoint(0, 0));
            for (int v = 0; v < 100; ++v)
                for (int u = 0; u < 100; ++u) {
                    // Maps lens column u to the source offset in blocks of 3 centred on u = 50.
                    // Columns 50–52 give 0 and 53 gives 1; 47–49 give −((50 − 49 + 2) / 3) = −1,
                    // and 46 gives −2.
                    const int dx = u >= 50 ? (u - 50) / 3 : -((50 - u + 2) / 3);
                    const int dy = v >= 50 ? (v - 50) / 3 : -((50 - v + 2) / 3);
                    if (shown.pixel(u, v) != FixturePattern(at.x() + dx, at.y() + dy))
                        return false;
                }
            return true;
        });
    };
    // The press point (2500, 1150) lies below the first monitor's bottom, so only the second
    // monitor holds it. Each `elsewhere` point lies on the other monitor.
    const struct {
        QPoint press;
        int monitor;
        QPoint elsewhere; // on the other monitor
        QRect keptIn;
    } cases[] = {{QPoint(2500, 1150), 1, QPoint(500, 600), kSecond},
                 {QPoint(700, 400), 0, QPoint(2500, 600), kFirst}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monitor);
        ASSERT_TRUE(pf.MovePointer(c.press));
        ASSERT_TRUE(WaitUntil([&] { return pf.PointerPosition() == c.press; }));
        ASSERT_TRUE(WaitForNextServerTick(pf));
        ASSERT_TRUE(pf.PressButton(platform::MouseButton::Left, true));
        pf.Sync();
        ASSERT_TRUE(WaitUntil([&] { return form.LensShown(); }));
        EXPECT_EQ(form.LensMonitor(), c.monitor);
        EXPECT_EQ(form.LensPos(), c.press);
        EXPECT_TRUE(form.PointerConfined());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        // While the lens is shown, the system pointer is hidden by a blank override cursor.
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        EXPECT_TRUE(lensShows(c.press)) << "the lens shows its own monitor's picture";

        // Held: the pointer stops at the monitor's edge, and so does the lens.
        pf.MovePointer(c.elsewhere);
        pf.Sync();
        std::optional<QPoint> at;
        // The moved pointer must stop somewhere other than the press point, and the lens must
        // follow it there.
        EXPECT_TRUE(WaitUntil([&] {
            at = pf.PointerPosition();
            return at && *at != c.press && form.LensPos() == *at;
        })) << (at ? at->x() : -1);
        ASSERT_TRUE(at);
        EXPECT_TRUE(c.keptIn.contains(*at)) << at->x() << "," << at->y();
        EXPECT_TRUE(c.keptIn.contains(form.LensPos()));
        EXPECT_EQ(form.LensMonitor(), c.monitor);

        // Released: the pointer goes where it likes again.
        ASSERT_TRUE(pf.PressButton(platform::MouseButton::Left, false));
        pf.Sync();
        ASSERT_TRUE(WaitUntil([&] { return !form.LensShown(); }));
        EXPECT_FALSE(form.PointerConfined());
        // Once released, the same move must reach the other monitor exactly.
        pf.MovePointer(c.elsewhere);
        EXPECT_TRUE(WaitUntil([&] { return pf.PointerPosition() == c.elsewhere; }));
    }
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    // Escape closes the form and removes its override cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

namespace {

// The process id of the spawned Xvfb. It stays 0 unless spawning succeeded, and main terminates it
// at the end.
pid_t g_xvfb = 0;

// True only when the shell command exits with status 0.
bool Run(const std::string& cmd) {
    return std::system(cmd.c_str()) == 0;
}

// Starts Xvfb on a free display with the two monitors; sets DISPLAY.
bool StartDisplay() {
    // Takes the first display number from 200 on that has neither an X socket nor a lock file in
    // /tmp.
    int n = 200;
    for (; n < 400; ++n)
        if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) != 0 &&
            access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) != 0)
            break;
    const std::string display = ":" + std::to_string(n);
    // One 3000 × 1200 screen at depth 24, not reset when its last client disconnects, not
    // listening on TCP. RANDR is enabled for the monitor split set up below.
    const char* argv[] = {"Xvfb",       display.c_str(), "-screen", "0",          "3000x1200x24",
                          "-noreset",   "-nolisten",     "tcp",     "+extension", "RANDR",
                          "+extension", "XTEST",         nullptr};
    if (posix_spawnp(&g_xvfb, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    // DISPLAY must be set before main constructs the QApplication, so Qt connects to this server.
    setenv("DISPLAY", display.c_str(), 1);
    // Polls the server up to 100 times, 100 ms apart (about 10 s), until xdpyinfo can connect. If
    // it never does, the xrandr calls below fail instead.
    for (int i = 0; i < 100 && !Run("xdpyinfo >/dev/null 2>&1"); ++i)
        usleep(100000);
    // Each monitor is given as width/millimetres × height/millimetres + x + y. The first takes
    // over the `screen` output, so the whole-screen monitor no longer appears as a third screen,
    // and the second is bound to no output.
    return Run("xrandr --setmonitor first 1920/500x1080/280+0+0 screen >/dev/null") &&
           Run("xrandr --setmonitor second 1080/300x1200/330+1920+0 none >/dev/null");
}

} // namespace

int main(int argc, char** argv) {
    // Checked before any display is started, so listing the tests spawns no Xvfb.
    const bool listing = zc::test::OnlyListsTests(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();
    int rc = 1;
    if (StartDisplay()) {
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    } else {
        std::fprintf(stderr, "could not start a two-monitor Xvfb\n");
    }
    // Xvfb is stopped and reaped whenever it was spawned, even if setting up the monitors failed.
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
    }
    return rc;
}

// Two monitors of different heights side by side, on a private Xvfb: a 3000 × 1200 screen
// split with RandR monitors into 1920 × 1080 at (0,0) and 1080 × 1200 at (1920,0). Qt
// reports each RandR monitor as a screen once the first monitor takes over the output
// (otherwise the whole-screen monitor stays as a third screen).
#include "capture/UScreenGrab.h"
#include "common/PixelCompare.h"
#include "common/TestListing.h"
#include "fixtures-app/FixturePattern.h"
#include "platform/PlatformApi.h"
#include "x11/X11TestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace zc;
using namespace zc::test;
using platform::Platform;

namespace {

const QRect kFirst(0, 0, 1920, 1080);
const QRect kSecond(1920, 0, 1080, 1200);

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
    for (int y = 0; y < 1200; y += 7)
        for (int x = 0; x < 3000; x += 7) {
            const bool covered = kFirst.contains(x, y) || kSecond.contains(x, y);
            ASSERT_EQ(desk.pixel(x, y), covered ? FixturePattern(x, y) : qRgb(255, 255, 255))
                << x << "," << y;
        }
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
    const auto pointer = pf.ReadPointer();
    ASSERT_TRUE(pointer);
    TScreenGrab grab(pf);
    QImage mon;
    grab.GrabMonitorAtCursor(mon, true);
    ASSERT_EQ(mon.size(), kSecond.size());
    EXPECT_EQ(grab.CursorDrawX, at.x() - pointer->hotspot.x() - kSecond.x());
    EXPECT_EQ(grab.CursorDrawY, at.y() - pointer->hotspot.y());
    const QRect drawn(grab.CursorDrawX, grab.CursorDrawY, pointer->image.width(), pointer->image.height());
    for (int y = 0; y < mon.height(); y += 3)
        for (int x = 0; x < mon.width(); x += 3) {
            const QRgb below = FixturePattern(kSecond.x() + x, y);
            const QRgb want = drawn.contains(x, y)
                                  ? Over(pointer->image.pixel(x - drawn.x(), y - drawn.y()), below)
                                  : below;
            ASSERT_TRUE(Near(mon.pixel(x, y), want)) << x << "," << y;
        }
}

namespace {

pid_t g_xvfb = 0;

bool Run(const std::string& cmd) {
    return std::system(cmd.c_str()) == 0;
}

// Starts Xvfb on a free display with the two monitors; sets DISPLAY.
bool StartDisplay() {
    int n = 200;
    for (; n < 400; ++n)
        if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) != 0 &&
            access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) != 0)
            break;
    const std::string display = ":" + std::to_string(n);
    const char* argv[] = {"Xvfb",       display.c_str(), "-screen", "0",          "3000x1200x24",
                          "-noreset",   "-nolisten",     "tcp",     "+extension", "RANDR",
                          "+extension", "XTEST",         nullptr};
    if (posix_spawnp(&g_xvfb, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    setenv("DISPLAY", display.c_str(), 1);
    for (int i = 0; i < 100 && !Run("xdpyinfo >/dev/null 2>&1"); ++i)
        usleep(100000);
    return Run("xrandr --setmonitor first 1920/500x1080/280+0+0 screen >/dev/null") &&
           Run("xrandr --setmonitor second 1080/300x1200/330+1920+0 none >/dev/null");
}

} // namespace

int main(int argc, char** argv) {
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
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
    }
    return rc;
}

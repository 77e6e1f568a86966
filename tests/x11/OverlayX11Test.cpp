#include "capture/UFrozenScreenForm.h"
#include "capture/UScreenGrab.h"
#include "platform/PlatformApi.h"
#include "x11/X11TestSupport.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zc;
using namespace zc::test;
using platform::Platform;

namespace {

class TestOverlay : public TFrozenScreenForm {
  public:
    int moves = 0, presses = 0, leftReleases = 0, activations = 0;
    bool resultOnLeftRelease = false;

  protected:
    void OverlayMouseMove(QPointF) override { ++moves; }
    void OverlayMousePress(QMouseEvent*) override { ++presses; }
    void OverlayLeftRelease(QMouseEvent*) override {
        ++leftReleases;
        if (resultOnLeftRelease)
            CloseWithResult(FrozenScreen.copy(0, 0, 10, 10));
    }
    void OverlayActivated() override { ++activations; }
};

// Feedback of all three kinds the server may draw in the first frame: a row drawn into
// the picture, a block filled with a colour and a block painted over the picture.
class FeedbackOverlay : public TestOverlay {
  public:
    static constexpr int kRow = 100;
    const QRect filled{40, 300, 30, 20};
    const QRect painted{120, 300, 25, 15};
    // The screen as the activation found it, before the form sends the rest of its buffer.
    QImage screenAtActivation;

  protected:
    void OverlayActivated() override {
        TestOverlay::OverlayActivated();
        auto& pf = Platform();
        screenAtActivation = QImage(pf.DesktopRect().size(), QImage::Format_RGB32);
        pf.CopyScreen(pf.DesktopRect(), screenAtActivation, QPoint(0, 0));
    }
    void OverlayMouseMove(QPointF p) override {
        if (!drawn_) {
            drawn_ = true;
            for (int x = 0; x < FrozenScreen.width(); ++x)
                FrozenScreen.setPixel(x, kRow, FrozenScreen.pixel(x, kRow) ^ 0x00ffffffu);
        }
        TestOverlay::OverlayMouseMove(p);
    }
    TFirstFeedback FirstFeedback() const override {
        return {QRegion(0, kRow, FrozenScreen.width(), 1), filled, qRgb(255, 0, 0), painted};
    }
    void paintEvent(QPaintEvent* e) override {
        TestOverlay::paintEvent(e);
        QPainter p(this);
        p.fillRect(filled, Qt::red);
        p.fillRect(painted, Qt::blue);
    }

  private:
    bool drawn_ = false;
};

void Click(platform::IPlatform& pf, platform::MouseButton b) {
    pf.PressButton(b, true);
    pf.PressButton(b, false);
    pf.Sync();
}

QImage Stripes(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, ((x / 16 + y / 16) & 1) ? qRgb(200, 30, 60) : qRgb(10, 220, 90));
    return img;
}

} // namespace

TEST(OverlayX11, SwallowsInputUntilActiveThenClosesOnRightRelease) {
    auto& pf = Platform();
    TestOverlay form;
    form.FrozenScreen = Stripes(pf.DesktopRect().size());
    form.show();
    // Before activation: the events that raised the form do nothing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &press);
    QCoreApplication::sendEvent(&form, &release);
    EXPECT_FALSE(form.Active);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.presses, 0);

    ASSERT_TRUE(WaitUntil([&] { return form.Active; }));
    EXPECT_EQ(form.activations, 1);
    EXPECT_GE(form.moves, 1) << "the move handling runs once on activation";
    // It shows the frozen image 1:1 over the whole desktop.
    QImage shown(form.FrozenScreen.size(), QImage::Format_RGB32);
    EXPECT_TRUE(WaitUntil([&] {
        pf.CopyScreen(pf.DesktopRect(), shown, QPoint(0, 0));
        return shown == form.FrozenScreen;
    }));
    // While it is up, the window under the pointer is what lies below it.
    EXPECT_NE(pf.WindowAtPoint(QPoint(5, 5)), pf.NativeId(form.windowHandle()));

    pf.MovePointer(QPoint(400, 300));
    Click(pf, platform::MouseButton::Left);
    EXPECT_TRUE(WaitUntil([&] { return form.leftReleases == 1; }));
    EXPECT_TRUE(form.isVisible());
    Click(pf, platform::MouseButton::Right);
    EXPECT_TRUE(WaitUntil([&] { return !form.isVisible(); }));
    EXPECT_FALSE(form.HasResult());
}

TEST(OverlayX11, RealEscapeReachesTheOverlayThroughItsKeyboardGrab) {
    auto& pf = Platform();
    // Another window of ours has the focus; the overlay still gets the key.
    QWidget other;
    other.setGeometry(300, 300, 200, 100);
    other.show();
    pf.ForceForegroundWindow(other.windowHandle());
    TestOverlay form;
    form.FrozenScreen = Stripes(pf.DesktopRect().size());
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.Active; }));
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return !form.isVisible(); }));
    EXPECT_FALSE(form.HasResult());
}

TEST(OverlayX11, RunGrabsShowsModallyAndReturnsTheResult) {
    auto& pf = Platform();
    TScreenGrab grab(pf);
    struct Case {
        const char* what;
        bool leftRelease; // else Esc
        bool wantResult;
    } cases[] = {{"left release with a result", true, true}, {"Esc", false, false}};
    for (const Case& c : cases) {
        TestOverlay form;
        form.resultOnLeftRelease = true;
        form.DisplayMouseCursor = true;
        // Acts once the form is up and active; Run() itself processes events before that.
        QTimer poll;
        bool acted = false;
        QObject::connect(&poll, &QTimer::timeout, &form, [&] {
            if (acted || !form.Active)
                return;
            acted = true;
            WaitForNextServerTick(pf);
            if (c.leftRelease) {
                pf.MovePointer(QPoint(300, 300));
                Click(pf, platform::MouseButton::Left);
            } else {
                QTest::keyClick(&form, Qt::Key_Escape);
            }
        });
        poll.start(20);
        QTimer giveUp;
        QObject::connect(&giveUp, &QTimer::timeout, &form, [&] { form.close(); });
        giveUp.start(10000);
        const bool got = form.Run(grab, true, true);
        EXPECT_EQ(got, c.wantResult) << c.what;
        EXPECT_EQ(form.HasResult(), c.wantResult) << c.what;
        EXPECT_EQ(form.FrozenScreen.size(), pf.DesktopRect().size()) << c.what;
        EXPECT_EQ(form.CursorDrawX, grab.CursorDrawX) << c.what;
        const QImage result = form.TakeResult();
        EXPECT_EQ(result.isNull(), !c.wantResult) << c.what;
        EXPECT_FALSE(form.HasResult());
    }
}

TEST(OverlayX11, ServerDrawnFirstFrameShowsTheGrabWithItsFeedbackAndSurvivesExposure) {
    auto& pf = Platform();
    if (!pf.Caps().serverFrames)
        GTEST_SKIP() << "the display has no Shape extension";
    TScreenGrab grab(pf);
    FeedbackOverlay form;
    QImage want;
    bool checked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        if (checked || !form.Active)
            return;
        checked = true;
        // The picture with the row drawn into it (and the pointer), the two blocks over it.
        want = form.FrozenScreen.convertToFormat(QImage::Format_RGB32);
        {
            QPainter p(&want);
            p.fillRect(form.filled, Qt::red);
            p.fillRect(form.painted, Qt::blue);
        }
        QImage shown(want.size(), QImage::Format_RGB32);
        const auto screenShowsIt = [&] {
            return WaitUntil([&] {
                pf.CopyScreen(pf.DesktopRect(), shown, QPoint(0, 0));
                return shown == want;
            });
        };
        EXPECT_TRUE(form.ServerDrewFirstFrame());
        EXPECT_TRUE(form.screenAtActivation == want) << "first frame";
        EXPECT_TRUE(screenShowsIt()) << "once the buffer is sent";
        // A window of ours comes and goes over it at once, before the form has sent its
        // whole buffer: the parts it uncovers show the picture again, not an unpainted buffer.
        QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                                   Qt::WindowStaysOnTopHint);
        cover.setGeometry(QRect(QPoint(0, 0), pf.DesktopRect().size()).adjusted(150, 150, -150, -150));
        cover.show();
        EXPECT_TRUE(WaitUntil([&] {
            pf.CopyScreen(pf.DesktopRect(), shown, QPoint(0, 0));
            return shown != want;
        })) << "the covering window did not show";
        cover.hide();
        EXPECT_TRUE(screenShowsIt()) << "after a window over it went";
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    poll.start(5);
    QTimer giveUp;
    QObject::connect(&giveUp, &QTimer::timeout, &form, [&] { form.close(); });
    giveUp.start(15000);
    EXPECT_FALSE(form.Run(grab, true, true));
    EXPECT_TRUE(checked);
}

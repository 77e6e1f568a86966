// Flushing input on a real display: what the display produced before the call never reaches
// a window, what follows does, and the call itself runs nothing else that is waiting.
#include "platform/PlatformApi.h"
#include "platform/desktop/WindowInput.h"
#include "x11/X11TestSupport.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>

using namespace zc;
using namespace zc::test;
using platform::Platform;

namespace {

// An unmanaged window that counts the left-button and wheel events it gets. A right click
// marks the end of a test's input: the display delivers in order, so once it is in,
// everything before it has been handled.
class PointerRecorder : public QWidget {
  public:
    explicit PointerRecorder(QRect r)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint) {
        setGeometry(r);
    }
    int presses = 0, releases = 0, doubleClicks = 0, wheelSteps = 0;
    bool endSeen = false;

  protected:
    void mousePressEvent(QMouseEvent* e) override { presses += e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override {
        releases += e->button() == Qt::LeftButton;
        endSeen = endSeen || e->button() == Qt::RightButton;
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
    void wheelEvent(QWheelEvent* e) override { wheelSteps += e->angleDelta().y() / 120; }
};

// A zero-time timer and a queued call, both waiting for the event loop when made.
struct PendingWork {
    QObject context;
    bool timerRan = false;
    bool callRan = false;
    PendingWork() {
        QTimer::singleShot(0, &context, [this] { timerRan = true; });
        QMetaObject::invokeMethod(
            &context, [this] { callRan = true; }, Qt::QueuedConnection);
    }
};

// Waits until input made from now on is stamped after every flush made so far.
bool ClockMovedOn(platform::IPlatform& pf) {
    const std::optional<std::uint32_t> flushed = pf.ServerTime();
    return flushed && WaitUntil([&] {
               const std::optional<std::uint32_t> now = pf.ServerTime();
               return now && std::int32_t(*now - *flushed) > 0;
           });
}

void Click(platform::IPlatform& pf, platform::MouseButton button = platform::MouseButton::Left) {
    pf.PressButton(button, true);
    pf.PressButton(button, false);
}

} // namespace

TEST(InputFlushX11, PointerInputFromBeforeTheFlushNeverArrivesAndNothingElseRunsMeanwhile) {
    auto& pf = Platform();
    ASSERT_TRUE(pf.Caps().syntheticInput);
    ASSERT_TRUE(pf.ServerTime().has_value());
    PointerRecorder w(QRect(700, 400, 240, 160));
    w.show();
    const QPoint inside(820, 480);
    ASSERT_TRUE(WaitUntil([&] { return pf.WindowAtPoint(inside) == pf.NativeId(w.windowHandle()); }));

    // A click and a wheel turn that the display has sent but the loop has not handled.
    pf.MovePointer(inside);
    Click(pf);
    pf.Wheel(1, Qt::Vertical);
    PendingWork work;
    FlushMouseMessages();
    EXPECT_FALSE(work.timerRan);
    EXPECT_FALSE(work.callRan);
    EXPECT_TRUE(WaitUntil([&] { return work.timerRan && work.callRan; }));

    // A later click arrives, as a single click: the old one is not paired with it.
    ASSERT_TRUE(ClockMovedOn(pf));
    Click(pf);
    Click(pf, platform::MouseButton::Right);
    ASSERT_TRUE(WaitUntil([&] { return w.endSeen; }));
    EXPECT_EQ(w.presses, 1);
    EXPECT_EQ(w.releases, 1);
    EXPECT_EQ(w.doubleClicks, 0);
    EXPECT_EQ(w.wheelSteps, 0);
}

TEST(InputFlushX11, KeysFromBeforeTheFlushNeitherTypeNorFireShortcuts) {
    auto& pf = Platform();
    QLineEdit edit;
    edit.setGeometry(300, 300, 300, 40);
    int shortcuts = 0;
    QShortcut f5(QKeySequence(Qt::Key_F5), &edit);
    QObject::connect(&f5, &QShortcut::activated, [&] { ++shortcuts; });
    edit.show();
    ASSERT_TRUE(WaitUntil([&] {
        pf.ForceForegroundWindow(edit.windowHandle());
        return edit.isActiveWindow() && edit.hasFocus();
    }));

    // xdotool waits for the server to take its keys before it exits.
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "a", "F5"}), 0);
    PendingWork work;
    FlushKeyboardMessages();
    EXPECT_FALSE(work.timerRan);
    EXPECT_FALSE(work.callRan);

    ASSERT_TRUE(ClockMovedOn(pf));
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "b", "F5"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return shortcuts > 0; }));
    EXPECT_EQ(edit.text(), "b");
    EXPECT_EQ(shortcuts, 1);
}

// The fallback when the clock cannot be read: display input of the kind is dropped until
// what was queued at the flush has been handled. Needs a process of its own (ctest runs each
// test so), as the platform is chosen once per process.
TEST(InputFlushX11, WithoutTheDisplaysClockInputIsDroppedUntilTheQueueHasDrained) {
    qputenv("ZC_PLATFORM", "null");
    if (Platform().Name() != "null")
        GTEST_SKIP() << "the X11 platform was already chosen in this process";
    PointerRecorder w(QRect(700, 400, 240, 160));
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }));

    // xdotool waits for the server to take its input before it exits.
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "820", "480", "click", "1"}), 0);
    PendingWork work;
    FlushMouseMessages();
    EXPECT_FALSE(work.timerRan);
    EXPECT_FALSE(work.callRan);
    EXPECT_TRUE(WaitUntil([&] { return work.timerRan && work.callRan; }));
    // A call queued now runs after everything that was waiting at the flush.
    PendingWork later;
    ASSERT_TRUE(WaitUntil([&] { return later.callRan; }));

    ASSERT_EQ(QProcess::execute("xdotool", {"click", "1", "click", "3"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return w.endSeen; }));
    EXPECT_EQ(w.presses, 1);
    EXPECT_EQ(w.releases, 1);
    EXPECT_EQ(w.doubleClicks, 0);
}

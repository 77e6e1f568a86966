// The scrolling window capture on a real display: the fixture's view scrolled with the
// wheel, tall and wide content stitched exactly, a view that does not scroll, and Esc in
// the middle of a capture.
#include "capture/UCaptureHTML.h"
#include "capture/UScreenGrab.h"
#include "fixtures-app/ScrollContent.h"
#include "platform/PlatformApi.h"
#include "x11/X11TestSupport.h"

#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace zc;
using namespace zc::test;
using platform::Platform;

namespace {

// Holds what one capture gave back. `backColours` counts the calls to SetCaptureBackColor during
// the capture, and TallAndWideContentIsCapturedExactly expects exactly one.
struct Captured {
    QImage image;
    TScrollCaptureStats stats;
    int backColours = 0;
};

// Runs the form the way the panel does; once it is active, points at `target` and clicks
// there. `during` runs every 20 ms while the capture goes on.
Captured CaptureAt(QPoint target, const std::function<void(TCaptureHTML&)>& during = {}) {
    auto& pf = Platform();
    TProgramSettings settings(96);
    settings.DelayBeforeScroll = 0;
    Captured out;
    TCaptureHTML form;
    TCaptureServices services;
    services.Settings = &settings;
    // The lambda captures `out` by reference, so the count lands in the value this function
    // returns. Each call must report the colour checked here.
    services.SetCaptureBackColor = [&](TColor c) {
        EXPECT_EQ(c, ToTColor(qRgb(17, 77, 177)));
        ++out.backColours;
    };
    form.SetCaptureServices(services);
    TScreenGrab grab(pf);
    QTimer poll;
    bool clicked = false;
    // form.Run below blocks until the capture ends, so the pointer and click are driven from this
    // 20 ms timer inside Run's event loop. It waits for Active, clicks once, and afterwards only
    // forwards to `during` while the capture is in progress.
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        if (clicked) {
            if (during && form.Capturing)
                during(form);
            return;
        }
        if (!form.Active)
            return;
        clicked = true;
        // The overlay drops input stamped up to the moment it was activated. Waiting for the
        // server clock to move on keeps the move and click from falling into that same
        // millisecond.
        WaitForNextServerTick(pf);
        pf.MovePointer(target);
        pf.Sync();
        // The result of this wait is not checked: after at most 3 s the click is sent anyway.
        WaitUntil([&] { return form.Highlighted && form.Highlighted == form.WindowAtPoint(target); }, 3000);
        pf.PressButton(platform::MouseButton::Left, true);
        pf.PressButton(platform::MouseButton::Left, false);
        pf.Sync();
    });
    poll.start(20);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // After 90 s the form is closed, so a capture that never ends still lets Run return.
    QObject::connect(&giveUp, &QTimer::timeout, &form, [&] { form.close(); });
    giveUp.start(90000);
    form.Run(grab, false, false);
    out.image = form.TakeResult();
    out.stats = form.Stats();
    return out;
}

// The first row at which the two differ; -1 when they are equal.
int FirstDifferentRow(const QImage& a, const QImage& b) {
    // When the sizes differ, the smaller height is the first row that differs (400 against 1400
    // gives 400). Rows are compared as width × 4 bytes, so both images must use 32 bits per pixel.
    if (a.size() != b.size())
        return std::min(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0)
            return y;
    return -1;
}

// Builds the fixture's scroll window argument: the view rectangle on screen, the content size,
// then the vertical and horizontal scroll steps.
QString ScrollArgument(QRect view, QSize content, int vStep, int hStep) {
    return QString("scroll:%1,%2,%3,%4,%5,%6,%7,%8")
        .arg(view.x())
        .arg(view.y())
        .arg(view.width())
        .arg(view.height())
        .arg(content.width())
        .arg(content.height())
        .arg(vStep)
        .arg(hStep);
}

} // namespace

TEST(ScrollCaptureX11, TallAndWideContentIsCapturedExactly) {
    struct Case {
        const char* what;
        QRect view;
        QSize content;
        int vStep, hStep;
        bool columns;
    } cases[] = {
        {"a view 400 rows high", {200, 150, 300, 400}, {300, 1400}, 37, 0, false},
        {"a view 120 rows high (strips from row 30)", {250, 200, 260, 120}, {260, 600}, 23, 0, false},
        {"wide content in several columns", {150, 120, 400, 300}, {900, 640}, 40, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts its own fixture program, and its destructor closes it at the end of the
        // iteration.
        FixtureApp app({ScrollArgument(c.view, c.content, c.vStep, c.hStep)});
        ASSERT_TRUE(app.Ready());
        const Captured got = CaptureAt(c.view.center());
        const QImage want = ScrollContentImage(c.content);
        ASSERT_EQ(got.image.size(), want.size());
        EXPECT_EQ(FirstDifferentRow(got.image, want), -1);
        // Only the wide case, with a horizontal step and content wider than the view, should need
        // more than one column.
        EXPECT_EQ(got.stats.columns > 1, c.columns);
        EXPECT_FALSE(got.stats.cancelled);
        EXPECT_EQ(got.backColours, 1);
    }
}

TEST(ScrollCaptureX11, AWindowThatDoesNotScrollGivesItsViewAfterFiveFailedSteps) {
    const QRect view(300, 200, 320, 240);
    // The content is exactly the view's size, so every scroll attempt fails and the result is just
    // the view.
    FixtureApp app({ScrollArgument(view, view.size(), 30, 30)});
    ASSERT_TRUE(app.Ready());
    const Captured got = CaptureAt(view.center());
    EXPECT_EQ(FirstDifferentRow(got.image, ScrollContentImage(view.size())), -1);
    EXPECT_EQ(got.stats.steps, 5);
    EXPECT_EQ(got.stats.measured, 0);
}

TEST(ScrollCaptureX11, EscKeepsThePartCapturedSoFarCutAtTheLastStrip) {
    const QRect view(200, 150, 300, 400);
    const QSize content(300, 4000);
    const int step = 37;
    FixtureApp app({ScrollArgument(view, content, step, 0)});
    ASSERT_TRUE(app.Ready());
    bool pressed = false;
    const Captured got = CaptureAt(view.center(), [&](TCaptureHTML& form) {
        if (pressed || form.Stats().measured < 15)
            return;
        pressed = true;
        // A real key press: the overlay, off the screen by now, still holds the keyboard.
        EXPECT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
    });
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(got.stats.cancelled);
    const int steps = got.stats.measured;
    ASSERT_GE(steps, 15);
    // Down to the last strip: 50 rows under the view's top, one step high.
    EXPECT_EQ(got.image.height(), steps * step + 50 + step);
    // Shows that the capture stopped before reaching the end of the 4000-row content.
    EXPECT_LT(got.image.height(), content.height());
    EXPECT_EQ(FirstDifferentRow(got.image, ScrollContentImage(content).copy(0, 0, 300, got.image.height())),
              -1);
}

TEST(ScrollCaptureX11, ATargetThatClosesDuringTheCaptureEndsItWithWhatItHas) {
    const QRect view(200, 150, 300, 400);
    const QSize content(300, 4000);
    const int step = 37;
    FixtureApp app({ScrollArgument(view, content, step, 0)});
    ASSERT_TRUE(app.Ready());
    bool closed = false;
    const Captured got = CaptureAt(view.center(), [&](TCaptureHTML& form) {
        if (closed || form.Stats().measured < 8)
            return;
        closed = true;
        app.Close();
    });
    ASSERT_TRUE(closed);
    const int steps = got.stats.measured;
    ASSERT_GE(steps, 8);
    // After 8 steps, 8 × 37 + 50 + 37 = 383 is less than the 400-row view, so the whole view, 400
    // rows, is expected.
    EXPECT_EQ(got.image.height(), std::max(view.height(), steps * step + 50 + step));
    EXPECT_EQ(FirstDifferentRow(got.image, ScrollContentImage(content).copy(0, 0, 300, got.image.height())),
              -1);
}

TEST(ScrollCaptureX11, AnyKeyBeforeTheClickClosesWithoutAResult) {
    auto& pf = Platform();
    TCaptureHTML form;
    TScreenGrab grab(pf);
    QTimer poll;
    bool sent = false;
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        if (sent || !form.Active)
            return;
        sent = true;
        EXPECT_EQ(QProcess::execute("xdotool", {"key", "a"}), 0);
    });
    poll.start(20);
    QTimer giveUp;
    bool timedOut = false;
    QObject::connect(&giveUp, &QTimer::timeout, &form, [&] {
        timedOut = true;
        form.close();
    });
    giveUp.start(15000);
    EXPECT_FALSE(form.Run(grab, false, false));
    EXPECT_TRUE(sent);
    // The key, not the 15 s timer, must be what closed the form.
    EXPECT_FALSE(timedOut);
}

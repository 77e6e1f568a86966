// The window and object capture and the active-window capture on a real display: native
// controls and framed top-level windows under the pointer, shaped cuts, the frame that
// follows the pointer, cancelling, and the panel's active-window command.
#include "app/PanelFixture.h"
#include "capture/UCaptureWindows.h"
#include "capture/UScreenGrab.h"
#include "platform/PlatformApi.h"
#include "x11/X11TestSupport.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace zc;
using namespace zc::test;
using platform::Platform;

namespace {

constexpr QRgb kRed = 0xFFFF0000u;

void Click(platform::IPlatform& pf, platform::MouseButton b) {
    pf.PressButton(b, true);
    pf.PressButton(b, false);
    pf.Sync();
}

QImage Screen(platform::IPlatform& pf, const QRect& r) {
    QImage img(r.size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    pf.CopyScreen(r, img, QPoint(0, 0));
    return img;
}

// What the form handed the panel on its way out.
struct Recorded {
    TProgramSettings settings{96};
    int shapes = 0, captions = 0, effects = 0;
    bool shaped = false;
    QRegion region;
    QRect bounds;
    TColor back = -1;

    TCaptureServices Services() {
        TCaptureServices s;
        s.Settings = &settings;
        s.AskCaptionText = [this](QWidget*) { ++captions; };
        s.ApplyEdgeEffects = [this](QImage&) { ++effects; };
        s.SetCaptureBackColor = [this](TColor c) { back = c; };
        s.SetCaptureShape = [this](bool sh, const QRegion& r, const QRect& b) {
            ++shapes;
            shaped = sh;
            region = r;
            bounds = b;
        };
        return s;
    }
};

// Runs the form the way the panel does; once it is active, points at `target` and releases
// `button` there. Returns the result (null when cancelled).
QImage RunAt(TCaptureWindows& form, QPoint target, platform::MouseButton button) {
    auto& pf = Platform();
    TScreenGrab grab(pf);
    QTimer poll;
    bool acted = false;
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        if (acted || !form.Active)
            return;
        acted = true;
        WaitForNextServerTick(pf);
        pf.MovePointer(target);
        pf.Sync();
        // The release must come after the form has framed what lies under the pointer.
        WaitUntil([&] { return form.Highlighted && form.Highlighted == form.WindowAtPoint(target); }, 3000);
        Click(pf, button);
    });
    poll.start(20);
    QTimer giveUp;
    QObject::connect(&giveUp, &QTimer::timeout, &form, [&] { form.close(); });
    giveUp.start(15000);
    form.Run(grab, false, true);
    return form.TakeResult();
}

} // namespace

TEST(CaptureWindowsX11, NativeControlsMeanThemselvesAndTheCaptionItsFramedWindow) {
    FixtureApp app({"dialog:600,300"});
    ASSERT_TRUE(app.Ready());
    auto& pf = Platform();
    const auto dialog = app[0].window, button = app[0].child;
    platform::WindowId frame = 0;
    ASSERT_TRUE(WaitUntil([&] { return (frame = pf.FrameWindow(dialog)) != 0 && frame != dialog; }))
        << "the window manager frames the dialog";
    const std::optional<QRect> frameRect = pf.WindowRect(frame), clientRect = pf.WindowRect(dialog);
    std::optional<QRect> buttonRect;
    ASSERT_TRUE(
        WaitUntil([&] { return (buttonRect = pf.WindowRect(button)) && buttonRect->width() == 120; }));
    ASSERT_TRUE(frameRect && clientRect);
    ASSERT_GT(clientRect->top(), frameRect->top()) << "a title bar above the client";

    TCaptureWindows form;
    const QPoint origin = form.DesktopOrigin;
    struct Case {
        const char* what;
        QPoint at;
        platform::WindowId want;
        QRect bounds;
    } cases[] = {
        {"the button", buttonRect->center(), button, *buttonRect},
        {"the caption", QPoint(frameRect->center().x(), (frameRect->top() + clientRect->top()) / 2), frame,
         *frameRect},
        {"the dialog beside the button", clientRect->bottomRight() - QPoint(10, 10), frame, *frameRect},
    };
    for (const Case& c : cases) {
        const TMyWinObject* o = form.WindowAtPoint(c.at - origin);
        ASSERT_NE(o, nullptr) << c.what;
        EXPECT_EQ(o->Handle, c.want) << c.what;
        EXPECT_EQ(o->Bounds, c.bounds.translated(-origin)) << c.what;
    }
}

TEST(CaptureWindowsX11, ShapedWindowsAreCutWithTheBackgroundRuleAndRightReleaseCancels) {
    const QRect shapedRect(700, 200, 200, 120);
    FixtureApp app({QString("shaped:%1,%2,%3,%4,00c040")
                        .arg(shapedRect.x())
                        .arg(shapedRect.y())
                        .arg(shapedRect.width())
                        .arg(shapedRect.height())});
    ASSERT_TRUE(app.Ready());
    // The L shape: the top half, and the left half of the bottom half.
    const QRegion shape = QRegion(0, 0, 200, 60) + QRegion(0, 60, 100, 60);
    struct Case {
        const char* what;
        bool effects, shadow, torn;
        QRgb outside;
    } cases[] = {
        {"drop shadow", true, true, false, qRgb(17, 77, 177)},
        {"torn edge", true, false, true, qRgb(17, 77, 177)},
        {"effects off", false, true, true, qRgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        Recorded rec;
        rec.settings.UseEffects = c.effects;
        rec.settings.UseDropShadow = c.shadow;
        rec.settings.UseTornEdge = c.torn;
        rec.settings.UseCaption = true;
        TCaptureWindows form;
        form.SetCaptureServices(rec.Services());
        const QImage got = RunAt(form, shapedRect.topLeft() + QPoint(20, 20), platform::MouseButton::Left);
        ASSERT_EQ(got.size(), shapedRect.size()) << c.what;
        EXPECT_EQ(rec.captions, 1) << c.what;
        EXPECT_EQ(rec.effects, 1) << c.what;
        EXPECT_EQ(rec.shapes, 1) << c.what;
        EXPECT_TRUE(rec.shaped) << c.what;
        EXPECT_EQ(rec.region, shape) << c.what;
        EXPECT_EQ(rec.bounds, QRect(QPoint(0, 0), shapedRect.size())) << c.what;
        EXPECT_EQ(rec.back, TColor((qBlue(c.outside) << 16) | (qGreen(c.outside) << 8) | qRed(c.outside)))
            << c.what;
        for (int y = 0; y < got.height(); y += 7)
            for (int x = 0; x < got.width(); x += 7) {
                const QRgb want = shape.contains(QPoint(x, y)) ? qRgb(0, 0xc0, 0x40) : c.outside;
                ASSERT_EQ(got.pixel(x, y) | 0xFF000000u, want) << c.what << " at " << x << "," << y;
            }
    }

    // Right release: nothing, and the panel's record of the earlier shape stays as it was.
    Recorded rec;
    TCaptureWindows form;
    form.SetCaptureServices(rec.Services());
    EXPECT_TRUE(RunAt(form, shapedRect.topLeft() + QPoint(20, 20), platform::MouseButton::Right).isNull());
    EXPECT_FALSE(form.HasResult());
    EXPECT_EQ(rec.shapes, 0);
    EXPECT_EQ(rec.back, -1);
}

TEST(CaptureWindowsX11, MovingBetweenWindowsErasesTheOldFrameAlsoAtTheScreensEdges) {
    auto& pf = Platform();
    const QRect desk = pf.DesktopRect();
    // One window in the bottom-right corner of the screen, one elsewhere.
    const QRect corner(desk.right() - 159, desk.bottom() - 99, 160, 100);
    const QRect other(300, 300, 200, 150);
    auto arg = [](const QRect& r, const char* colour) {
        return QString("solid:%1,%2,%3,%4,%5")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(colour);
    };
    FixtureApp app({arg(corner, "3060a0"), arg(other, "a06030")});
    ASSERT_TRUE(app.Ready());
    TScreenGrab grab(pf);
    TCaptureWindows form;
    grab.GrabDesktop(form.FrozenScreen, false);
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.Active; }));
    const QPoint o = form.DesktopOrigin;
    // The screen shows the frozen picture, with a red frame 4 pixels wide inside `framed` only.
    auto shows = [&](const QRect& framed) {
        const QImage now = Screen(pf, desk);
        const QRegion frame = QRegion(framed) - QRegion(framed.adjusted(4, 4, -4, -4));
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x) {
                const QPoint p = QPoint(x, y) + desk.topLeft();
                const QRgb want = frame.contains(p) ? kRed : form.FrozenScreen.pixel(p - o);
                if ((now.pixel(x, y) | 0xFF000000u) != (want | 0xFF000000u))
                    return false;
            }
        return true;
    };
    for (const QRect& target : {corner, other, corner}) {
        pf.MovePointer(target.center());
        pf.Sync();
        EXPECT_TRUE(WaitUntil([&] { return shows(target); }, 5000))
            << "framed " << target.x() << "," << target.y();
    }
    form.close();
}

TEST(CaptureWindowsX11, ActiveWindowIsCapturedWithItsFrameElseTheWholeMonitor) {
    auto& pf = Platform();
    fixtures::PanelFixture fx;
    auto panel = fx.Make([](TProgramSettings& s) {
        s.CaptureDestination = 1; // the clipboard
        s.DisplayMouseCursor = false;
    });
    {
        FixtureApp app({"dialog:400,250"});
        ASSERT_TRUE(app.Ready());
        const auto dialog = app[0].window;
        pf.SetForegroundWindow(dialog);
        ASSERT_TRUE(WaitUntil([&] { return pf.ForegroundWindow() == dialog; }));
        platform::WindowId frame = 0;
        ASSERT_TRUE(WaitUntil([&] { return (frame = pf.FrameWindow(dialog)) != 0 && frame != dialog; }));
        const std::optional<QRect> frameRect = pf.WindowRect(frame);
        ASSERT_TRUE(frameRect);
        const QImage root = Screen(pf, *frameRect);
        panel->RunCaptureCommand(CaptureCommand::ActiveWindow);
        ASSERT_EQ(fx.clipboardSets, 1);
        EXPECT_EQ(fx.clipboard.size(), frameRect->size()) << "the client with its title bar and borders";
        EXPECT_EQ(fx.clipboard.convertToFormat(QImage::Format_RGB32), root) << "pixel for pixel";
        ASSERT_EQ(fx.runs.size(), 1u);
        EXPECT_TRUE(fx.runs.back().look.Shape.Shaped);
        EXPECT_EQ(fx.runs.back().look.Shape.Bounds, QRect(QPoint(0, 0), frameRect->size()));
        EXPECT_EQ(fx.runs.back().look.BackColor, 0xFFFFFF);
    }
    // The dialog has gone and no other window took the focus (the window manager may go on
    // naming the closed window as the active one): the monitor is captured instead.
    if (!WaitUntil([&] { return !pf.WindowRect(pf.ForegroundWindow()); }, 3000))
        GTEST_SKIP() << "the window manager gave the focus to another window";
    panel->RunCaptureCommand(CaptureCommand::ActiveWindow);
    ASSERT_EQ(fx.clipboardSets, 2);
    EXPECT_EQ(fx.clipboard.size(), pf.Monitors().value(0).size());
    ASSERT_EQ(fx.runs.size(), 2u);
    EXPECT_FALSE(fx.runs.back().look.Shape.Shaped);
}

TEST(CaptureWindowsX11, AMoveBackToWhereTheLastFormSawThePointerIsStillFollowed) {
    // The toolkit drops a pointer move to the spot where it last saw the pointer, even when
    // it saw it there before this form came up; the form must follow all the same.
    FixtureApp app({"dialog:200,200", "dialog:900,300"});
    ASSERT_TRUE(app.Ready());
    auto& pf = Platform();
    platform::WindowId frame = 0;
    ASSERT_TRUE(
        WaitUntil([&] { return (frame = pf.FrameWindow(app[0].window)) != 0 && frame != app[0].window; }));
    std::optional<QRect> frameRect, client, button;
    ASSERT_TRUE(WaitUntil([&] {
        return (frameRect = pf.WindowRect(frame)) && (client = pf.WindowRect(app[0].window)) &&
               (button = pf.WindowRect(app[1].child)) && button->width() == 120;
    }));
    const QPoint there = client->bottomRight() - QPoint(10, 10); // the first dialog, beside its button
    {
        TCaptureWindows first;
        EXPECT_TRUE(RunAt(first, there, platform::MouseButton::Right).isNull());
    }
    // Elsewhere while none of our windows is under the pointer: the toolkit does not see it.
    pf.MovePointer(button->center());
    pf.Sync();
    TCaptureWindows second;
    const QImage got = RunAt(second, there, platform::MouseButton::Left);
    EXPECT_EQ(got.size(), frameRect->size()) << "the first dialog's frame, not the other dialog's button";
}

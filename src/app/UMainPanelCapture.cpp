// The capture commands: what the panel does around a capture (hide, wait, restore), the
// full-screen capture, and the hand-over of the picture for delivery.
#include "app/CaptureTiming.h"
#include "app/UMainPanel.h"
#include "capture/CaptureServices.h"
#include "capture/OverlayRegistry.h"
#include "capture/UFrozenScreenForm.h"
#include "capture/UScreenGrab.h"
#include "capture/UWindowHitGrid.h"
#include "output/DeliverCapture.h"
#include "platform/PlatformApi.h"
#include "platform/desktop/Sound.h"
#include "util/Guarded.h"
#include "util/OrvikWidgetUtils.h"
#include "view/Cursors.h"

#include <QApplication>
#include <QElapsedTimer>

#include <QScreen>
#include <QThread>
#include <cmath>
#include <cstdio>

namespace zc {

namespace {

// What the capture forms may ask of the panel while they finish.
TCaptureServices CaptureServicesOf(TMainPanel& panel) {
    TCaptureServices s;
    s.Settings = panel.Settings.get();
    s.AskCaptionText = [&panel](QWidget*) { panel.AskCaptionText(true, false); };
    s.ApplyEdgeEffects = [&panel](QImage& bitmap) { panel.ApplyEdgeEffects(bitmap, false); };
    s.ApplyCaption = [&panel](QImage& bitmap) { panel.ApplyCaption(bitmap, false); };
    s.SetCaptureBackColor = [&panel](TColor colour) { panel.CaptureBackColor = colour; };
    s.SetCaptureShape = [&panel](bool shaped, const QRegion& region, const QRect& bounds) {
        panel.CaptureShaped = shaped;
        panel.HasCaptureRegion = shaped;
        panel.CaptureRegion = shaped ? region : QRegion();
        panel.CaptureRegionBounds = shaped ? bounds : QRect();
    };
    const QPoint centre = panel.frameGeometry().center();
    const QRect desktop = platform::Platform().DesktopRect();
    s.PanelMonitor = MonitorRectAtPoint(centre.x(), centre.y()).translated(-desktop.topLeft());
    return s;
}

} // namespace

TScreenGrab& TMainPanel::Grabber() {
    if (!grab_)
        grab_ = std::make_unique<TScreenGrab>(platform::Platform());
    return *grab_;
}

void TMainPanel::Pause(int ms) {
    if (env_.Sleep)
        env_.Sleep(ms);
    else
        QThread::msleep(ulong(ms));
}

void TMainPanel::ProcessPending(int times) {
    for (int i = 0; i < times; ++i) {
        if (env_.ProcessEvents)
            env_.ProcessEvents();
        else
            QCoreApplication::processEvents();
    }
}

void TMainPanel::RunFromTray(CaptureCommand command) {
    // Let the tray menu close and its screen area repaint before anything is captured.
    ProcessPending(1);
    Pause(150);
    ProcessPending(2);
    RunCaptureCommand(command);
}

void TMainPanel::RunCaptureCommand(CaptureCommand command) {
    if (IsScreenTool(command)) {
        RunTool(command);
        return;
    }
    if (command == CaptureCommand::None)
        return;
    // ZC_TRACE_CAPTURE=1 prints where the time of a capture goes (for the benchmarks).
    static const bool trace = qEnvironmentVariableIntValue("ZC_TRACE_CAPTURE") == 1;
    QElapsedTimer clock;
    clock.start();
    qint64 hidden = 0, captured = 0;
    Guarded([&] {
        Busy = true;
        PanelWasVisible = isVisible();
        // Whatever shape an earlier capture left does not belong to this one.
        CaptureShaped = false;
        capture_ = QImage();
        HidePanelForCapture(command);
        WaitBeforeCapture();
        hidden = clock.elapsed();
        Guarded([&] {
            switch (command) {
            case CaptureCommand::ActiveWindow:
                CaptureActiveWindow();
                break;
            case CaptureCommand::FullScreen:
                CaptureFullScreen();
                break;
            case CaptureCommand::Scrolling:
                CaptureScrolling();
                break;
            default:
                RunOverlayCapture(command);
                break;
            }
        });
        aheadForm_.reset();
        aheadFor_ = CaptureCommand::None;
        DirectCapture = command == CaptureCommand::ActiveWindow || command == CaptureCommand::FullScreen;
        captured = clock.elapsed();
    });
    FinishCapture();
    if (trace)
        std::fprintf(stderr, "capture %d: hide+wait %lld ms, grab+load %lld ms, delivery %lld ms\n",
                     ToInt(command), static_cast<long long>(hidden),
                     static_cast<long long>(captured - hidden),
                     static_cast<long long>(clock.elapsed() - captured));
}

void TMainPanel::HidePanelForCapture(CaptureCommand command) {
    // The full screen grabs the monitor under the pointer, the active window, the overlays
    // and tools the whole desktop; the scrolling capture grabs its own way.
    const bool monitor = command == CaptureCommand::FullScreen;
    const auto prepare = [&] {
        if (command != CaptureCommand::None && command != CaptureCommand::Scrolling)
            Grabber().PrepareGrab(monitor);
        // The overlay's window and its buffers are made while the program waits for the
        // panel to leave the screen, not once the capture has started: a full-screen buffer
        // takes the display server up to a tenth of a second to make.
        if (IsOverlayCapture(command)) {
            TFrozenScreenForm::AheadOfCapture ahead;
            aheadForm_ = CreateOverlay(command);
            aheadFor_ = command;
        }
    };
    Guarded([&] {
        if (isVisible() || QGuiApplication::applicationState() == Qt::ApplicationActive) {
            SyncPosition();
            hide();
            // The panel must be off the screen before the picture is taken: the unmap has
            // reached the server once this round trip returns.
            platform::Platform().Sync();
            prepare();
            Pause(50);
            ProcessPending(1);
            ProcessPending(5);
            Pause(200);
            ProcessPending(5);
        } else {
            prepare();
            ProcessPending(5);
            Pause(150);
            ProcessPending(5);
        }
    });
    PreviousForeground = 0;
    Guarded([&] { PreviousForeground = quintptr(platform::Platform().ForegroundWindow()); });
}

void TMainPanel::WaitBeforeCapture() {
    Guarded([&] {
        const int delay = Settings->DelayBeforeCapture;
        if (delay <= 0)
            return;
        const bool sound = Settings->AudioNotification && delay > 1;
        const int devices = sound ? Sound().OutputDeviceCount() : 0;
        for (const WaitStep& step : CountdownPlan(delay, Settings->AudioNotification, devices)) {
            Pause(step.sleepMs);
            if (step.beepHz > 0)
                Sound().Beep(step.beepHz, step.beepMs);
        }
    });
}

void TMainPanel::CaptureFullScreen() {
    QImage bitmap;
    QElapsedTimer clock;
    clock.start();
    Grabber().GrabMonitorAtCursor(bitmap, Settings->DisplayMouseCursor);
    if (qEnvironmentVariableIntValue("ZC_TRACE_CAPTURE") == 1)
        std::fprintf(stderr, "grab %lld ms\n", static_cast<long long>(clock.elapsed()));
    if (bitmap.isNull())
        return;
    if (Settings->UseCaption)
        AskCaptionText(true, false);
    CaptureBackColor = 0xB14D11; // RGB(17, 77, 177) as 0x00BBGGRR
    ApplyEdgeEffects(bitmap, false);
    ApplyCaption(bitmap, false);
    LoadIntoEditor(std::move(bitmap));
    PlayCaptureSound();
}

void TMainPanel::CaptureActiveWindow() {
    // The foreground window as the user sees it (with its window manager's frame), cut to its
    // outline. No foreground window, one without a pixel on the desktop, or any failure on the
    // way: the monitor under the pointer instead.
    TShapedCut cut;
    QRgb back = 0;
    try {
        auto& pf = platform::Platform();
        const platform::WindowId active = pf.ForegroundWindow();
        const platform::WindowId frame = active ? pf.FrameWindow(active) : 0;
        if (frame) {
            QImage desktop;
            Grabber().GrabDesktop(desktop, Settings->DisplayMouseCursor);
            const TMyWinObject shape = Grabber().GetWindowShape(frame);
            if (shape.Valid && !shape.Region.isEmpty()) {
                back = ShapedCaptureBackground(*Settings);
                cut = CutWindowShape(desktop, shape, back);
            }
        }
    } catch (...) {
        LogCaught();
        cut = TShapedCut();
    }
    if (cut.image.isNull()) {
        CaptureFullScreen();
        return;
    }
    if (Settings->UseCaption)
        AskCaptionText(true, false);
    CaptureBackColor = ToTColor(back);
    CaptureShaped = true;
    CaptureRegion = cut.region;
    HasCaptureRegion = true;
    CaptureRegionBounds = QRect(QPoint(0, 0), cut.image.size());
    ApplyEdgeEffects(cut.image, false);
    ApplyCaption(cut.image, false);
    LoadIntoEditor(std::move(cut.image));
    PlayCaptureSound();
}

std::unique_ptr<TFrozenScreenForm> TMainPanel::CreateOverlay(CaptureCommand command) {
    if (env_.CreateOverlay) {
        auto form = env_.CreateOverlay(command);
        if (!form)
            qCWarning(lcCapture, "no form for capture command %d; nothing captured", ToInt(command));
        return form;
    }
    return CreateRegisteredOverlay(command);
}

void TMainPanel::RunOverlayCapture(CaptureCommand mode) {
    // A mode whose form is not registered ends here like a cancelled capture.
    // Made while the panel hid (a mode without a form is not asked for again).
    std::unique_ptr<TFrozenScreenForm> form = aheadFor_ == mode ? std::move(aheadForm_) : CreateOverlay(mode);
    aheadForm_.reset();
    aheadFor_ = CaptureCommand::None;
    if (!form)
        return;
    if (auto* user = dynamic_cast<ICaptureServicesUser*>(form.get()))
        user->SetCaptureServices(CaptureServicesOf(*this));
    if (mode == CaptureCommand::WindowObject)
        zc::LoadCursors();
    // The click that started the command must not reach the overlay.
    const bool flush = mode == CaptureCommand::WindowObject || mode == CaptureCommand::Rectangle;
    form->Run(Grabber(), Settings->DisplayMouseCursor, flush);
    if (form->HasResult()) {
        PlayCaptureSound();
        LoadIntoEditor(form->TakeResult());
    }
}

void TMainPanel::CaptureScrolling() {
    // Stub: the scrolling-window form plugs in here.
}

void TMainPanel::RunTool(CaptureCommand command) {
    Busy = true;
    const bool wasVisible = isVisible();
    Guarded([&] {
        HidePanelForCapture(command);
        // The magnifier and the colour picker work on a still picture without the pointer.
        if (std::unique_ptr<TFrozenScreenForm> form = CreateOverlay(command)) {
            const bool magnifier = command == CaptureCommand::Magnifier;
            if (magnifier)
                RaiseThreadPriority();
            form->Run(Grabber(), false, magnifier);
            if (magnifier)
                NormalThreadPriority();
        }
        if (wasVisible)
            ShowPanel();
    });
    Busy = false;
    Guarded([&] { LoadCursors(); });
    Guarded([&] { RestoreForeground(); });
    Guarded([&] { ScheduleTrim(); });
}

void TMainPanel::LoadIntoEditor(QImage bitmap) {
    // Converted and given its resolution here, once, while this is the picture's only
    // reference: nothing on the way to any destination copies its pixels again.
    capture_ = PrepareCaptureImage(std::move(bitmap), OutputDPI());
}

void TMainPanel::RestoreForeground() {
    const auto previous = platform::WindowId(PreviousForeground);
    if (!previous)
        return;
    auto& platform = platform::Platform();
    if (windowHandle() && previous == platform.NativeId(windowHandle()))
        return;
    if (platform.WindowRect(previous))
        platform.SetForegroundWindow(previous);
}

} // namespace zc

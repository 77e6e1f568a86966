// The capture commands: what the panel does around a capture (hide, wait, restore), the
// full-screen capture, and the hand-over of the picture to a hidden editor window.
#include "app/CaptureTiming.h"
#include "app/Cursors.h"
#include "app/Guarded.h"
#include "app/UMainPanel.h"
#include "capture/UFrozenScreenForm.h"
#include "capture/UScreenGrab.h"
#include "editor/EditorContext.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "platform/PlatformApi.h"
#include "platform/desktop/Sound.h"
#include "util/OrvikWidgetUtils.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <map>
#include <cstdio>
#include <QScreen>
#include <QThread>

namespace zc {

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

void TMainPanel::RunFromTray(int command) {
    // Let the tray menu close and its screen area repaint before anything is captured.
    ProcessPending(1);
    Pause(150);
    ProcessPending(2);
    RunCaptureCommand(command);
}

void TMainPanel::RunCaptureCommand(int command) {
    if (command == 7 || command == 8) {
        RunTool(command);
        return;
    }
    if (command < 1 || command > 6)
        return;
    // ZC_TRACE_CAPTURE=1 prints where the time of a capture goes (for the benchmarks).
    static const bool trace = qEnvironmentVariableIntValue("ZC_TRACE_CAPTURE") == 1;
    QElapsedTimer clock;
    clock.start();
    qint64 hidden = 0, captured = 0;
    Guarded([&] {
        Busy = true;
        PanelWasVisible = isVisible();
        if (command >= 2)
            CaptureShaped = false;
        HidePanelForCapture(command);
        WaitBeforeCapture();
        hidden = clock.elapsed();
        Guarded([&] {
            switch (command) {
            case 1:
                CaptureActiveWindow();
                break;
            case 5:
                CaptureFullScreen();
                break;
            case 6:
                CaptureScrolling();
                break;
            default:
                RunOverlayCapture(command);
                break;
            }
        });
        DirectCapture = command == 1 || command == 5;
        captured = clock.elapsed();
    });
    FinishCapture();
    if (trace)
        std::fprintf(stderr, "capture %d: hide+wait %lld ms, grab+load %lld ms, delivery %lld ms\n", command,
                     static_cast<long long>(hidden), static_cast<long long>(captured - hidden),
                     static_cast<long long>(clock.elapsed() - captured));
}

void TMainPanel::HidePanelForCapture(int command) {
    // Commands 1 and 5 grab the monitor under the pointer, the overlays and tools the whole
    // desktop; the scrolling capture grabs its own way.
    const auto prepare = [&] {
        if ((command >= 1 && command <= 5) || command == 7 || command == 8)
            Grabber().PrepareGrab(command == 1 || command == 5);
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
    // Stub until the window capture lands: the design's own failure path, the monitor
    // under the pointer.
    CaptureFullScreen();
}

namespace {
std::map<int, std::function<std::unique_ptr<TFrozenScreenForm>()>>& Overlays() {
    static std::map<int, std::function<std::unique_ptr<TFrozenScreenForm>()>> overlays;
    return overlays;
}
} // namespace

void RegisterOverlay(int command, std::function<std::unique_ptr<TFrozenScreenForm>()> make) {
    Overlays()[command] = std::move(make);
}

std::unique_ptr<TFrozenScreenForm> TMainPanel::CreateOverlay(int command) {
    if (env_.CreateOverlay)
        return env_.CreateOverlay(command);
    const auto it = Overlays().find(command);
    return it == Overlays().end() ? nullptr : it->second();
}

void TMainPanel::RunOverlayCapture(int mode) {
    // Modes whose overlay is not built yet end here like a cancelled capture.
    std::unique_ptr<TFrozenScreenForm> form = CreateOverlay(mode);
    if (!form)
        return;
    if (mode == 2)
        zc::LoadCursors();
    // The click that started the command must not reach the overlay.
    const bool flush = mode == 2 || mode == 3;
    form->Run(Grabber(), Settings->DisplayMouseCursor, flush);
    if (form->HasResult()) {
        PlayCaptureSound();
        LoadIntoEditor(form->TakeResult());
    }
}

void TMainPanel::CaptureScrolling() {
    // Stub: the scrolling-window form plugs in here.
}

void TMainPanel::RunTool(int command) {
    Busy = true;
    const bool wasVisible = isVisible();
    Guarded([&] {
        HidePanelForCapture(command);
        // The magnifier (7) and the colour picker (8) work on a still picture without the
        // pointer; a tool whose form is not built yet does nothing.
        if (std::unique_ptr<TFrozenScreenForm> form = CreateOverlay(command)) {
            if (command == 7)
                RaiseThreadPriority();
            form->Run(Grabber(), false, command == 7);
            if (command == 7)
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
    EditorContext ctx;
    ctx.Settings = Settings.get();
    ctx.PanelMonitor = [this] {
        const QPoint c = frameGeometry().center();
        return MonitorRectAtPoint(c.x(), c.y());
    };
    ctx.LoadCursors = [] { zc::LoadCursors(); };
    // The region's right and bottom edges are the picture's size: it starts at the picture's origin.
    ctx.ShapedCaptureMatches = [this](QSize size) {
        const QRect b = CaptureRegionBounds;
        return CaptureShaped && HasCaptureRegion && QSize(b.x() + b.width(), b.y() + b.height()) == size;
    };
    ctx.ShapedCaptureRegion = [this] { return HasCaptureRegion ? CaptureRegion : QRegion(); };
    ctx.ClearCaptureShaped = [this] { CaptureShaped = false; };
    ctx.ShowSettings = [this] { ShowSettings(false); };
    ctx.Inform = [this](const QString& text) { env_.Inform(Editor, text); };
    ctx.Panel = this;
    ctx.PanelBusy = [this] { return Busy; };
    ctx.SetPanelBusy = [this](bool busy) { Busy = busy; };
    ctx.KeepForeground = [this] { KeepForeground = true; };
    // A failed auto-save gives the capture to the user in the editor.
    ctx.ShowCaptureInEditor = [this] {
        if (Editor)
            ShowEditor();
    };
    ctx.AskCaptionText = [this] { AskCaptionText(false, true); };
    ctx.CaptionText = [this] { return CaptionText; };
    ctx.ApplyCaption = [this](QImage& picture) { ApplyCaption(picture, true); };
    ctx.Now = [this] { return Now(); };
    auto* editor = new TMainWin(ctx);
    editor->MPanel = this;
    // The editor keeps true colour without alpha: the picture is what the screen showed.
    // The resolution is set while this is the picture's only reference, so nothing on
    // the way has to copy its pixels.
    QImage opaque = bitmap.convertToFormat(QImage::Format_RGB32);
    bitmap = QImage();
    const int dpi = OutputDPI();
    const int dpm = int(std::lround(dpi / 0.0254));
    opaque.setDotsPerMeterX(dpm);
    opaque.setDotsPerMeterY(dpm);
    if (!editor->Frame->LoadCaptureImage(opaque, dpi)) {
        delete editor;
        return;
    }
    Editor = editor;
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

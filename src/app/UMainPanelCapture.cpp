// The capture commands: what the panel does around a capture (hide, wait, restore), the
// full-screen capture, and the hand-over of the picture for delivery.
#include "app/CaptureDecoration.h"
#include "app/CaptureForms.h"
#include "app/CaptureRun.h"
#include "app/CaptureTiming.h"
#include "app/DirectGrabs.h"
#include "app/PanelIcons.h"
#include "app/PanelMenus.h"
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
#include <QPointer>
#include <QSystemTrayIcon>

#include <QScreen>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace zc {

namespace {

// Names the run in progress for as long as the command runs, whichever way it ends.
class RunInProgress {
  public:
    RunInProgress(CaptureRun*& slot, CaptureRun& run) : slot_(slot), previous_(std::exchange(slot, &run)) {}
    ~RunInProgress() { slot_ = previous_; }
    RunInProgress(const RunInProgress&) = delete;
    RunInProgress& operator=(const RunInProgress&) = delete;

  private:
    CaptureRun*& slot_;
    CaptureRun* previous_;
};

} // namespace

TScreenGrab& TMainPanel::Grabber() {
    if (!grab_)
        grab_ = std::make_unique<TScreenGrab>(platform::Platform());
    return *grab_;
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
    if (!CommandAvailable(command)) {
        // Only a hot key reaches here: the buttons and menu items of such a command are disabled.
        env_.Inform(this, QString::fromUtf8(kNotAvailableMessage));
        return;
    }
    RunCapture(command, nullptr, {});
}

void TMainPanel::RunCapture(CaptureCommand command, const CaptureRequest* request, RequestAnswer answer) {
    const BusyFlag::Hold busy = busy_.Raise();
    CaptureRun run(command, isVisible());
    if (request)
        run.SetRequest(*request, std::move(answer));
    const RunInProgress current(run_, run);
    Guarded([&] {
        HidePanelForCapture(run);
        WaitBeforeCapture(run.DelaySeconds(Settings()->DelayBeforeCapture));
        run.MarkHidden();
        Guarded([&] {
            switch (command) {
            case CaptureCommand::ActiveWindow:
                CaptureActiveWindow(run);
                break;
            case CaptureCommand::FullScreen:
                CaptureFullScreen(run);
                break;
            case CaptureCommand::Scrolling:
                CaptureScrolling(run);
                break;
            default:
                RunOverlayCapture(run);
                break;
            }
        });
        run.DropAheadForm();
        run.MarkCaptured();
    });
    FinishCapture(run);
    // ZC_TRACE_CAPTURE=1 prints where the time of a capture goes (for the benchmarks).
    static const bool trace = qEnvironmentVariableIntValue("ZC_TRACE_CAPTURE") == 1;
    if (trace)
        std::fprintf(stderr, "%s\n", qPrintable(run.TimingLine()));
    if (env_.CaptureEnded)
        Guarded([&] { env_.CaptureEnded(run); });
}

void TMainPanel::HidePanelForCapture(CaptureRun& run) {
    // The full screen grabs the monitor under the pointer, the active window, the overlays
    // and tools the whole desktop.
    const CaptureCommand command = run.Command();
    const CaptureArea area = run.Request() ? run.Request()->Area : CaptureArea::Command;
    const bool monitor = command == CaptureCommand::FullScreen && area == CaptureArea::Command;
    const auto prepare = [&] {
        if (command != CaptureCommand::None && area != CaptureArea::Region)
            Grabber().PrepareGrab(monitor);
        // The overlay's window and its buffers are made while the program waits for the
        // panel to leave the screen, not once the capture has started: a full-screen buffer
        // takes the display server up to a tenth of a second to make.
        if (IsOverlayCapture(command)) {
            WarmUpCaptureForms();
            TFrozenScreenForm::AheadOfCapture ahead;
            run.SetAheadForm(CreateOverlay(command));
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
    Guarded([&] { run.PreviousForeground = quintptr(platform::Platform().ForegroundWindow()); });
}

namespace {

// The countdown in the tray icon and its tooltip for as long as it exists.
class TrayCountdown {
  public:
    explicit TrayCountdown(QSystemTrayIcon* tray) : tray_(tray && tray->isVisible() ? tray : nullptr) {
        if (tray_) {
            icon_ = tray_->icon();
            tip_ = tray_->toolTip();
        }
    }
    ~TrayCountdown() {
        if (tray_ && shown_) {
            tray_->setIcon(icon_);
            tray_->setToolTip(tip_);
            QCoreApplication::processEvents(); // the tray host repaints before the grab
        }
    }
    void Show(int seconds) {
        if (!tray_ || seconds == shown_ || seconds <= 0)
            return;
        shown_ = seconds;
        tray_->setIcon(CountdownIcon(seconds));
        tray_->setToolTip(QStringLiteral("%1 秒后捕捉").arg(seconds));
        QCoreApplication::processEvents();
    }

  private:
    QPointer<QSystemTrayIcon> tray_;
    QIcon icon_;
    QString tip_;
    int shown_ = 0;
};

} // namespace

void TMainPanel::WaitBeforeCapture() {
    WaitBeforeCapture(Settings()->DelayBeforeCapture);
}

void TMainPanel::WaitBeforeCapture(int delay) {
    Guarded([&] {
        if (delay <= 0)
            return;
        const bool sound = Settings()->AudioNotification && delay > 1;
        const int devices = sound ? Sound().OutputDeviceCount() : 0;
        // The tray shows the seconds left; gone again before the grab.
        TrayCountdown shown(menus_->Tray());
        int left = delay * 1000;
        for (const WaitStep& step : CountdownPlan(delay, Settings()->AudioNotification, devices)) {
            // A silent wait ticks by the second too, so the count can follow it.
            for (int slept = 0; slept < step.sleepMs;) {
                shown.Show((left + 999) / 1000);
                const int piece = std::min(step.sleepMs - slept, 1000);
                Pause(piece);
                slept += piece;
                left -= piece;
            }
            if (step.beepHz > 0) {
                Sound().Beep(step.beepHz, step.beepMs);
                left -= step.beepMs;
            }
        }
    });
}

void TMainPanel::CaptureFullScreen(CaptureRun& run) {
    QImage bitmap;
    QElapsedTimer clock;
    clock.start();
    const bool pointer = run.WithPointer(Settings()->DisplayMouseCursor);
    const CaptureRequest* request = run.Request();
    if (request && request->Area == CaptureArea::Desktop)
        Grabber().GrabDesktop(bitmap, pointer);
    else if (request && request->Area == CaptureArea::Region)
        Grabber().GrabScreenRect(bitmap, request->Region, pointer);
    else
        Grabber().GrabMonitorAtCursor(bitmap, pointer);
    if (qEnvironmentVariableIntValue("ZC_TRACE_CAPTURE") == 1)
        std::fprintf(stderr, "grab %lld ms\n", static_cast<long long>(clock.elapsed()));
    if (bitmap.isNull())
        return;
    CaptureLook& look = run.Look();
    look.BackColor = 0xB14D11; // RGB(17, 77, 177) as 0x00BBGGRR
    if (run.Decorated()) {
        decoration_->AskCaptionText(look, true, false);
        decoration_->ApplyEdgeEffects(look, bitmap, false);
        decoration_->ApplyCaption(look, bitmap, false);
    }
    KeepCapture(run, std::move(bitmap));
    PlayCaptureSound();
}

void TMainPanel::CaptureActiveWindow(CaptureRun& run) {
    // The foreground window as the user sees it (with its window manager's frame), cut to its
    // outline. No foreground window, one without a pixel on the desktop, or any failure on the
    // way: the monitor under the pointer instead.
    QRgb back = 0;
    TShapedCut cut =
        CutActiveWindow(Grabber(), *Settings(), run.WithPointer(Settings()->DisplayMouseCursor), &back);
    if (cut.image.isNull()) {
        CaptureFullScreen(run);
        return;
    }
    CaptureLook& look = run.Look();
    look.BackColor = ToTColor(back);
    run.SetShape(true, cut.region, QRect(QPoint(0, 0), cut.image.size()));
    if (run.Decorated()) {
        decoration_->AskCaptionText(look, true, false);
        decoration_->ApplyEdgeEffects(look, cut.image, false);
        decoration_->ApplyCaption(look, cut.image, false);
    }
    KeepCapture(run, std::move(cut.image));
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

void TMainPanel::RunOverlayCapture(CaptureRun& run) {
    const CaptureCommand mode = run.Command();
    // Made while the panel hid; a mode without a form is not asked again, and ends here
    // like a cancelled capture.
    std::unique_ptr<TFrozenScreenForm> form =
        run.AheadFormAsked() ? run.TakeAheadForm() : CreateOverlay(mode);
    if (!form)
        return;
    if (auto* user = dynamic_cast<ICaptureServicesUser*>(form.get())) {
        // What the forms may ask of the capture while they finish.
        TCaptureServices s;
        s.Settings = Settings();
        if (run.Decorated()) {
            s.AskCaptionText = [this, &run](QWidget*) {
                decoration_->AskCaptionText(run.Look(), true, false);
            };
            s.ApplyEdgeEffects = [this, &run](QImage& bitmap) {
                decoration_->ApplyEdgeEffects(run.Look(), bitmap, false);
            };
            s.ApplyCaption = [this, &run](QImage& bitmap) {
                decoration_->ApplyCaption(run.Look(), bitmap, false);
            };
        }
        s.SetCaptureBackColor = [&run](TColor colour) { run.Look().BackColor = colour; };
        s.SetCaptureShape = [&run](bool shaped, const QRegion& region, const QRect& bounds) {
            run.SetShape(shaped, region, bounds);
        };
        const QRect desktop = platform::Platform().DesktopRect();
        s.PanelMonitor = PanelMonitorRect().translated(-desktop.topLeft());
        user->SetCaptureServices(std::move(s));
    }
    if (mode == CaptureCommand::WindowObject)
        zc::LoadCursors();
    // The click that started the command must not reach the overlay.
    const bool flush = mode == CaptureCommand::WindowObject || mode == CaptureCommand::Rectangle;
    // The scrolling capture's picture of the desktop is only for choosing: never a pointer.
    const bool withCursor =
        mode != CaptureCommand::Scrolling && run.WithPointer(Settings()->DisplayMouseCursor);
    form->Run(Grabber(), withCursor, flush);
    if (form->HasResult()) {
        PlayCaptureSound();
        KeepCapture(run, form->TakeResult());
    }
}

void TMainPanel::CaptureScrolling(CaptureRun& run) {
    // An overlay like the others: the form chooses the window, scrolls and stitches it, asks
    // for the caption and applies the effects; the picture is delivered like any capture.
    RunOverlayCapture(run);
}

TCaptureServices TMainPanel::ToolServices() {
    TCaptureServices s;
    s.Settings = Settings();
    const QRect desktop = platform::Platform().DesktopRect();
    s.PanelMonitor = PanelMonitorRect().translated(-desktop.topLeft());
    s.PlayCaptureSound = [this] { PlayCaptureSound(); };
    s.CenterOnPanelMonitor = [this](QWidget* form) { CenterOnPanelMonitor(form); };
    return s;
}

void TMainPanel::RunTool(CaptureCommand command) {
    if (!CommandAvailable(command)) {
        env_.Inform(this, QString::fromUtf8(kNotAvailableMessage));
        return;
    }
    {
        const BusyFlag::Hold busy = busy_.Raise();
        const bool wasVisible = isVisible();
        CaptureRun run(command, wasVisible);
        const RunInProgress current(run_, run);
        Guarded([&] {
            HidePanelForCapture(run);
            run.DropAheadForm();
            // The magnifier and the colour picker work on a still picture without the pointer.
            if (std::unique_ptr<TFrozenScreenForm> form = CreateOverlay(command)) {
                if (auto* user = dynamic_cast<ICaptureServicesUser*>(form.get()))
                    user->SetCaptureServices(ToolServices());
                const bool magnifier = command == CaptureCommand::Magnifier;
                if (magnifier)
                    RaiseThreadPriority();
                Guarded([&] { form->Run(Grabber(), false, magnifier); });
                if (magnifier)
                    NormalThreadPriority();
            }
            if (wasVisible)
                ShowPanel();
        });
        Guarded([&] { RestoreForeground(run); });
    }
    Guarded([&] { LoadCursors(); });
    Guarded([&] { ScheduleTrim(); });
}

void TMainPanel::KeepCapture(CaptureRun& run, QImage bitmap) {
    // Converted and given its resolution here, once, while this is the picture's only
    // reference: nothing on the way to any destination copies its pixels again.
    run.SetPicture(PrepareCaptureImage(std::move(bitmap), OutputDPI()));
}

void TMainPanel::RestoreForeground(const CaptureRun& run) {
    const auto previous = platform::WindowId(run.PreviousForeground);
    if (!previous)
        return;
    auto& platform = platform::Platform();
    if (windowHandle() && previous == platform.NativeId(windowHandle()))
        return;
    if (platform.WindowRect(previous))
        platform.SetForegroundWindow(previous);
}

} // namespace zc

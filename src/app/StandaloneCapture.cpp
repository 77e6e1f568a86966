/*
 * Runs one command-line capture in a process of its own. It makes the application, loads the
 * settings, waits out the delay, and grabs by command: the screen, the active window, or an
 * interactive overlay form. It then decorates the picture and hands it to DeliverRequested. The
 * answer lambda records the exit code once and forwards it to the caller. When the function
 * returns, EndHere ends the process with that code. After a copy to the clipboard, the event loop
 * first runs until another program owns the clipboard.
 */
#include "app/StandaloneCapture.h"

#include "app/CaptureDecoration.h"
#include "app/CaptureForms.h"
#include "app/CommandTable.h"
#include "app/DirectGrabs.h"
#include "app/HideWatcher.h"
#include "app/PanelSettingsStore.h"
#include "app/Translations.h"
#include "app/ZApplication.h"
#include "capture/CaptureServices.h"
#include "capture/OverlayRegistry.h"
#include "capture/UFrozenScreenForm.h"
#include "capture/UScreenGrab.h"
#include "codecs/ImageCodecs.h"
#include "editor/EditorContext.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "output/PrintWindowHandoff.h"
#include "output/USaveImageDialog.h"
#include "platform/PlatformApi.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"
#include "view/TextReadingWait.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace zc {
namespace {

int ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 96 is used.
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

// The settings' DPI is used only from 10 to 5000; otherwise, or with UseScreenDPI, the screen's
// value is used. For example, 300 stays 300, while 5 becomes the screen's DPI.
int OutputDpi(TProgramSettings& s) {
    if (s.UseScreenDPI)
        return ScreenDpi();
    if (s.DPI < 10 || s.DPI > 5000)
        return ScreenDpi();
    return s.DPI;
}

// Opens an editor on the picture and blocks in a local loop, handed to HideWatcher, until that
// loop ends; then it deletes the editor. If the frame cannot load the picture, the editor is
// deleted at once.
void ShowEditorUntilClosed(QImage picture, TProgramSettings& settings, const PanelSettingsStore& store) {
    EditorContext ctx;
    ctx.Settings = &settings;
    ctx.ProgramFolder = store.ProgramFolder();
    ctx.DataFolder = store.DataFolder();
    ctx.FallbackFolder = QDir::homePath();
    // QPointer becomes null if the editor is deleted elsewhere, so the checks below never touch a
    // freed window.
    QPointer<TMainWin> editor = new TMainWin(std::move(ctx));
    if (!editor->Frame->LoadCaptureImage(picture, OutputDpi(settings))) {
        delete editor.data();
        return;
    }
    // The frame has loaded the picture; this reference is released before the loop runs.
    picture = QImage();
    QEventLoop loop;
    HideWatcher watcher(loop);
    editor->installEventFilter(&watcher);
    editor->show();
    // The loop runs only while the editor is actually up.
    if (editor && editor->isVisible())
        loop.exec();
    if (editor) {
        editor->removeEventFilter(&watcher);
        delete editor.data();
    }
}

} // namespace

int RunStandaloneCapture(int& argc, char** argv, const CaptureRequest& r, const RequestAnswer& answerTo) {
    // Failed until an answer sets it. EndHere reads this same variable when the function returns.
    int code = ToInt(ExitCode::Failed);
    bool answered = false;
    // ZC_TRACE_CAPTURE=1 prints where the time goes (for the benchmarks).
    static const bool trace = qEnvironmentVariableIntValue("ZC_TRACE_CAPTURE") == 1;
    QElapsedTimer clock;
    clock.start();
    QString steps;
    const auto mark = [&](const char* step) {
        if (trace)
            steps += QStringLiteral(" %1 %2 ms,").arg(QLatin1String(step)).arg(clock.restart());
    };
    // The first call wins, so a later call, such as the catch block's Failed after a Cancelled,
    // leaves the exit code alone.
    const auto answer = [&](ExitCode c, const QString& text) {
        if (std::exchange(answered, true))
            return;
        mark("delivery");
        if (trace) {
            // This process's processor time so far, every thread's (the starting process's is apart).
            rusage use{};
            ::getrusage(RUSAGE_SELF, &use);
            // User plus system time. For example, 1 s 400000 µs of user time and 0 s 700000 µs of
            // system time give 1000 + 1100 = 2100 ms.
            const long cpuMs = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000L +
                               (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000L;
            std::fprintf(stderr, "command line:%s cpu %ld ms\n", qPrintable(steps), cpuMs);
        }
        code = ToInt(c);
        if (answerTo)
            answerTo(c, text);
    };

    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    ZApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zembrite Capture"));
    // Windows open and close along the way, so only the clipboard handler below calls quit().
    QGuiApplication::setQuitOnLastWindowClosed(false);
    InstallQtChineseTranslations(app);
    mark("application");
    // When everything below is done and gone (the file written, the settings saved, the editor
    // closed, the clipboard taken over by another program), the process ends before the
    // application object's teardown, which would load the whole font configuration only to
    // free it: a tenth of a second of work after the caller has its answer.
    struct EndHere {
        const int& code;
        // EndHere is declared after app, so it is destroyed first at every return, early ones
        // included. The process therefore ends with the recorded code before app's destructor
        // runs.
        ~EndHere() {
            std::fflush(stdout);
            std::fflush(stderr);
            ::_exit(code);
        }
    } endHere{code};

    try {
        PanelSettingsStore store(AddTrailingBackslash(QCoreApplication::applicationDirPath()),
                                 GetAppDataFolder(), ScreenDpi(),
                                 [] { return QDateTime::currentDateTime(); });
        TProgramSettings& settings = store.Settings();
        auto& pf = platform::Platform();
        TScreenGrab grab(pf);
        mark("settings");
        // Request options left unset fall back to the settings' values, here and for the delay.
        const bool pointer = r.Pointer.value_or(settings.DisplayMouseCursor);
        const bool decorated = !r.NoEffects;
        const QRect desktop = pf.DesktopRect();
        // Only a region lying wholly inside the desktop is grabbed; otherwise a Usage answer gives
        // the desktop's bounds.
        if (r.Area == CaptureArea::Region && !desktop.contains(r.Region)) {
            answer(ExitCode::Usage, QStringLiteral("区域不在桌面内（桌面为 %1,%2,%3,%4）")
                                        .arg(desktop.x())
                                        .arg(desktop.y())
                                        .arg(desktop.width())
                                        .arg(desktop.height()));
            return code;
        }
        const int delay = r.DelaySeconds.value_or(settings.DelayBeforeCapture);
        // Blocks the thread for the whole delay with no event processing: 3 s becomes
        // msleep(3000).
        if (delay > 0)
            QThread::msleep(static_cast<unsigned long>(delay) * 1000);

        CaptureDecoration decoration(settings, nullptr, {});
        CaptureLook look;
        QImage bitmap;
        // With effects off the picture stays as grabbed. Otherwise the three decoration steps run
        // on look in this fixed order.
        const auto decorate = [&](QImage& image) {
            if (!decorated)
                return;
            decoration.AskCaptionText(look, true, false);
            decoration.ApplyEdgeEffects(look, image, false);
            decoration.ApplyCaption(look, image, false);
        };
        // Serves both the FullScreen command and the fallback when no active window could be cut.
        // The request's Area picks the desktop, the region, or the monitor under the cursor.
        const auto fullScreen = [&] {
            if (r.Area == CaptureArea::Desktop)
                grab.GrabDesktop(bitmap, pointer);
            else if (r.Area == CaptureArea::Region)
                grab.GrabScreenRect(bitmap, r.Region, pointer);
            else
                grab.GrabMonitorAtCursor(bitmap, pointer);
            look.BackColor = 0xB14D11; // RGB(17, 77, 177) as 0x00BBGGRR
            if (!bitmap.isNull())
                decorate(bitmap);
        };
        switch (r.Command) {
        case CaptureCommand::FullScreen:
            fullScreen();
            break;
        case CaptureCommand::ActiveWindow: {
            QRgb back = 0;
            TShapedCut cut = CutActiveWindow(grab, settings, pointer, &back);
            if (cut.image.isNull()) {
                fullScreen();
                break;
            }
            // The cut's background colour and its region, bounded by the image from its origin, go
            // into look for the decoration.
            look.BackColor = ToTColor(back);
            look.Shape = CaptureShape{true, cut.region, QRect(QPoint(0, 0), cut.image.size())};
            bitmap = std::move(cut.image);
            decorate(bitmap);
            break;
        }
        case CaptureCommand::WindowObject:
        case CaptureCommand::Rectangle:
        case CaptureCommand::Freehand: {
            // Forms are registered before one is made for the command. A command with no
            // registered form breaks out with an empty bitmap, which gets the Failed answer below.
            RegisterCaptureForms();
            std::unique_ptr<TFrozenScreenForm> form = CreateRegisteredOverlay(r.Command);
            if (!form)
                break;
            // Forms that take services get the decoration hooks only when effects are on. They
            // always get the setters that write the back colour and the shape into look.
            if (auto* user = dynamic_cast<ICaptureServicesUser*>(form.get())) {
                TCaptureServices s;
                s.Settings = &settings;
                if (decorated) {
                    s.AskCaptionText = [&](QWidget*) { decoration.AskCaptionText(look, true, false); };
                    s.ApplyEdgeEffects = [&](QImage& image) {
                        decoration.ApplyEdgeEffects(look, image, false);
                    };
                    s.ApplyCaption = [&](QImage& image) { decoration.ApplyCaption(look, image, false); };
                }
                s.SetCaptureBackColor = [&](TColor colour) { look.BackColor = colour; };
                s.SetCaptureShape = [&](bool shaped, const QRegion& region, const QRect& bounds) {
                    look.Shape = shaped ? CaptureShape{true, region, bounds} : CaptureShape{};
                };
                const QScreen* primary = QGuiApplication::primaryScreen();
                // The primary monitor is moved into coordinates whose origin is the desktop's top
                // left. With the desktop at (-1920, 0), a primary at (0, 0, 1920, 1080) becomes
                // (1920, 0, 1920, 1080).
                s.PanelMonitor = (primary ? primary->geometry() : desktop).translated(-desktop.topLeft());
                user->SetCaptureServices(std::move(s));
            }
            form->Run(grab, pointer, false);
            // A form that ends with no result answers Cancelled.
            if (!form->HasResult()) {
                answer(ExitCode::Cancelled, QStringLiteral("已取消"));
                return code;
            }
            bitmap = form->TakeResult();
            break;
        }
        // Commands other than the five handled above have no standalone capture.
        default:
            answer(ExitCode::Failed, QString::fromUtf8(kNotAvailableMessage));
            return code;
        }
        if (bitmap.isNull()) {
            answer(ExitCode::Failed, QStringLiteral("无法读取屏幕"));
            return code;
        }

        // Kept so the comparison below can tell whether the delivery advanced the serial; only
        // then are the settings saved.
        const int serial = settings.AutoSerial;
        DeliveryServices sv;
        sv.ShowInEditor = [&](QImage picture) { ShowEditorUntilClosed(std::move(picture), settings, store); };
        sv.SetClipboardImage = [&](const QImage& image) {
            if (QClipboard* cb = QGuiApplication::clipboard())
                cb->setImage(image);
            // The display server knows the new owner before anyone is told it is there.
            pf.Sync();
        };
        sv.SetClipboardText = [&](const QString& text) {
            if (QClipboard* cb = QGuiApplication::clipboard())
                cb->setText(text);
            pf.Sync();
        };
        sv.RecognizeText = [](const QImage& picture) {
            return ToTextReading(ReadTextResponsively(nullptr, picture));
        };
        sv.SaveDialog = [](SaveDialogRequest& request) { return ShowSaveImageDialog(nullptr, request); };
        sv.Print = [&](const QImage& image) { return ShowPrintWindow(image, settings, true, nullptr); };
        sv.Names = DefaultFileNameEnvironment();
        sv.Names.FallbackFolder = QDir::homePath();
        sv.ImageExtensions = codecs::ImageExtensions();
        mark("capture");
        // Passing answer lets DeliverRequested set the exit code. An editor it opens blocks here
        // until it is closed.
        const DeliveryOutcome outcome = DeliverRequested(
            PrepareCaptureImage(std::move(bitmap), OutputDpi(settings)), r,
            DestinationFromInt(settings.CaptureDestination), settings, std::move(sv), answer);
        // The serial of a template moved on: the next auto-save goes on from there.
        if (settings.AutoSerial != serial)
            store.Save();
        if (outcome.Copied || !outcome.CopiedText.isEmpty()) {
            // Served as clipboard tools do: until another program owns the clipboard.
            QClipboard* cb = QGuiApplication::clipboard();
            // If another program already took the clipboard, there is nothing to serve and the
            // function returns.
            if (cb && cb->ownsClipboard()) {
                // Changes to other clipboard modes are ignored; the loop quits once the clipboard
                // proper passes to another owner.
                QObject::connect(cb, &QClipboard::changed, &app, [cb](QClipboard::Mode mode) {
                    if (mode == QClipboard::Clipboard && !cb->ownsClipboard())
                        QCoreApplication::quit();
                });
                app.exec();
            }
        }
    } catch (...) {
        // Any exception answers Failed, unless an answer was already given, since answer ignores
        // second calls.
        LogCaught();
        answer(ExitCode::Failed, QStringLiteral("未能送达"));
    }
    return code;
}

} // namespace zc

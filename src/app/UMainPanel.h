#pragma once
// The capture panel: the application's main form. It owns the settings, lives for the
// whole run, and brings up (and shuts down) everything else in a fixed order.
#include "app/BusyFlag.h"
#include "app/CommandTable.h"
#include "app/RequestDelivery.h"
#include "output/CaptureDestination.h"
#include "output/SaveDialogRequest.h"
#include "settings/UProgramSettings.h"
#include "util/StartupShortcut.h"
#include "viewers/ViewedFile.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <span>

class QLabel;
class QMenu;
class QAction;
class QDialog;
class QSystemTrayIcon;
class QTimer;
class QToolButton;

namespace zc {
namespace platform {
class IHotkeyService;
class ISoundDevice;
} // namespace platform
class TScreenGrab;
class TMainWin;
class TimgFrame;
class CaptureRun;
struct DeliveryOutcome;
struct TextReading;
class CaptureDecoration;
class PanelFiles;
class PanelHotkeys;
class PanelMenus;
class PanelSettingsStore;
struct CaptureLook;
struct DesktopNotice;
struct DeliveryOutcome;
class TFrozenScreenForm;
struct SettingsWinServices;
struct EditorContext;
struct TCaptureServices;

// Makes the overlay form of an interactive capture mode or a screen tool; null when that
// form is not registered.
using OverlayFactory = std::function<std::unique_ptr<TFrozenScreenForm>(CaptureCommand command)>;

// What the panel takes from the outside world, so tests can place it anywhere.
struct PanelEnvironment {
    QString ProgramFolder; // folder of the program file, trailing "/"
    QString AppDataFolder; // the user's configuration folder; empty when unknown
    QStringList Arguments; // command-line arguments after the program name
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // The system-wide hot keys (the X11 service on a real display).
    std::function<std::unique_ptr<platform::IHotkeyService>(QObject*)> CreateHotkeys;
    // Shows an information message with an OK button ("\r" breaks lines, as stored).
    std::function<void(QWidget* parent, const QString& text)> Inform;
    // Sound output (made on first use).
    std::function<std::unique_ptr<platform::ISoundDevice>()> CreateSound;
    // A pause that blocks the caller (the capture's fixed waits and the countdown).
    std::function<void(int ms)> Sleep;
    // Lets the event loop run what is pending, once.
    std::function<void()> ProcessEvents;
    // The one-time tip at the tray icon (the tray's balloon by default).
    std::function<void(const QString& title, const QString& text)> ShowBalloon;
    // The overlay forms (the registered ones by default).
    OverlayFactory CreateOverlay;
    // The capture commands the toolbar, the menus and the hot keys are made from.
    std::span<const CommandRow> Commands = CaptureCommandTable();
    // Delivery: the clipboard, the save dialog, the print window, an error box and the
    // desktop's file browser (the real ones by default).
    std::function<void(const QImage&)> SetClipboardImage;
    std::function<void(const QString&)> SetClipboardText;
    std::function<bool(SaveDialogRequest&)> SaveDialog;
    std::function<void(const QImage&)> Print;
    std::function<void(QWidget* parent, const QString& text)> ShowError;
    std::function<void(const QString& folder)> OpenFolder;
    // The caption prompt: the caption as typed (lines ended by CR LF, "~" for a confirmed
    // empty text), or an empty string when it was cancelled (the prompt form by default).
    std::function<QString(QWidget* parent, bool appWindow)> CaptionPrompt;
    // The autostart folders (this session's by default).
    std::function<StartupFolders()> StartupEntryFolders;
    // The editor's open dialog: the chosen file, empty on Cancel (the file dialog by default).
    std::function<QString(const OpenDialogRequest&)> OpenDialog;
    // Shows a picture in the full-screen viewer over `monitor`, modally.
    std::function<void(QWidget* parent, const QRect& monitor, const ViewedFile& file)> FullScreenViewer;
    // Lets tests replace the settings dialog's message boxes and standard dialogs.
    std::function<void(SettingsWinServices&)> AdjustSettingsServices;
    // Whether a command's work exists in this build; an unavailable command is shown
    // disabled with a hint (by default: the forms registered, or made by CreateOverlay).
    std::function<bool(CaptureCommand)> CommandAvailable;
    // Called as each capture ends, before its run is dropped (tests, traces).
    std::function<void(const CaptureRun&)> CaptureEnded;
    // Shows a desktop notification; null: the freedesktop notification service.
    std::function<void(const DesktopNotice&)> Notify;
};

PanelEnvironment DefaultPanelEnvironment();

class TMainPanel : public QWidget {
    Q_OBJECT
  public:
    explicit TMainPanel(PanelEnvironment env, QWidget* parent = nullptr);
    ~TMainPanel() override;

    // Shows the panel unless the start is silent. Called once, after construction.
    void ShowAtStart();
    bool StartsHidden() const { return startHidden_; }
    // Whether the start has finished (messages from a second instance wait for it).
    bool IsReady() const { return ready_; }

    // The collaborators that hold the panel's state.
    TProgramSettings* Settings() const;
    PanelSettingsStore& SettingsStore() const { return *store_; }
    PanelHotkeys& Hotkeys() const { return *hotkeys_; }
    PanelFiles& Files() const { return *files_; }
    PanelMenus& Menus() const { return *menus_; }
    const QString& ProgramFolder() const;
    const QString& DataFolder() const;
    int PanelWidth() const { return panelWidth_; }

    // A command, tool or panel dialog is in progress; only scopes raise it.
    bool IsBusy() const { return busy_.IsSet(); }
    BusyFlag& Busy() { return busy_; }
    // The editor window of the capture or file in progress; null when none is open.
    TMainWin* OpenEditor() const;
    // The capture in progress; null between captures.
    const CaptureRun* CurrentRun() const { return run_; }

    // Records the panel's place and writes the settings file; false when it could not.
    bool SaveSettings();

    // Message from a second instance ("Show Me").
    void OnInstanceMessage(const QByteArray& text);
    // The session is ending (session manager, SIGTERM, SIGHUP): save now.
    void OnEndSession();

    // ---- capture commands ----
    // Toolbar buttons and settings-menu items run their command at once.
    void RunCaptureCommand(CaptureCommand command);
    bool CommandAvailable(CaptureCommand command) const;
    // A tray item lets its menu close first, then runs the command.
    void RunFromTray(CaptureCommand command);
    // A capture asked for from outside (the command line, through the running program's
    // socket): run as its hot key would, from the event loop. `answer` is called exactly once,
    // at once when the request cannot run now.
    void RunRequest(const CaptureRequest& request, RequestAnswer answer);
    // The countdown before a capture: the settings' delay, or the given one.
    void WaitBeforeCapture();
    void WaitBeforeCapture(int seconds);
    int OutputDPI();
    TScreenGrab& Grabber();

    // ---- output ----
    void SetDestination(CaptureDestination destination);
    CaptureDestination Destination() const;
    void ToAutoSaveMenuClick();
    void IncludeMouseMenuClick();
    void EffectsMenuClick();
    void CaptionMenuClick();
    static bool AutoFolderValid(const QString& folder);
    void UpdateOutputMenu();
    QMenu* OutputList() const;
    QMenu* TrayOutputMenu() const;
    QMenu* SettingsPopup() const;
    QMenu* TrayMenu() const;

    // Layout services.
    void LayoutToolbar();
    void ApplyCloseButtonMode();
    void ApplySkin();
    void BringPanelToTop();
    void ShowPanel();
    void ScheduleTrim();
    // Brings Qt's notion of the panel's place in line with the display's.
    void SyncPosition();
    // Gives the panel the width of its toolbar and keeps all of it inside a work area.
    void FitPanel();
    void FollowActiveWindow(QWindow* active);
    void PlaceDialog(QDialog* dialog);
    QToolButton* Button(const char* objectName) const;
    QTimer* StartUpTimer() const { return startUpTimer_; }

    // Handlers.
    void CoolTrayIcon1Click();
    void BntMinimizeClick();
    void BntCloseClick();
    void ExitMenuClick();
    void Exit1Click();
    void StartUpTimerTimer();
    void MinimizeRAMTimerTimer();

    // The panel's windows.
    void ShowSettings(bool focusOutputFolder);
    void MenuHelpClick();
    void MenuTutorialClick();
    void AboutMenuClick();
    // The window a dialog of the panel's belongs to: the open editor, else the panel.
    QWidget* DialogOwner();
    // The monitor that holds the panel.
    QRect PanelMonitorRect() const;
    // The rule for every modal dialog opened from the panel: Busy for its lifetime, a
    // modal dialog window with a title bar.
    int ShowPanelDialog(QDialog* dialog);
    // Centres a form on the panel's monitor (halves to the even neighbour).
    void CenterOnPanelMonitor(QWidget* form);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void FormCreate();
    void FormDestroy();
    void BuildWidgets();
    void MakeCollaborators();
    QDateTime Now() const { return env_.Now(); }
    void Pause(int ms);
    void ProcessPending(int times);

    // The steps of one capture, all on its run.
    // `run.Command()` is prepared while the panel waits for the screen to settle.
    void RunCapture(CaptureCommand command, const CaptureRequest* request, RequestAnswer answer);
    void HidePanelForCapture(CaptureRun& run);
    void CaptureFullScreen(CaptureRun& run);
    void CaptureActiveWindow(CaptureRun& run);
    void RunOverlayCapture(CaptureRun& run);
    void CaptureScrolling(CaptureRun& run);
    // Converts a finished capture for delivery: true colour at the output resolution.
    void KeepCapture(CaptureRun& run, QImage bitmap);
    void PlayCaptureSound();
    platform::ISoundDevice& Sound();
    // Delivers the run's picture, shows the panel again, gives back the focus.
    void FinishCapture(CaptureRun& run);
    void Deliver(CaptureRun& run);
    void NotifyDelivered(const DeliveryOutcome& outcome, const QImage& picture);
    TextReading ReadCaptureText(const QImage& picture);
    void RestoreForeground(const CaptureRun& run);
    void RunTool(CaptureCommand command);
    // What the screen tools ask of the panel: the settings, its monitor, the capture sound.
    TCaptureServices ToolServices();
    std::unique_ptr<TFrozenScreenForm> CreateOverlay(CaptureCommand command);

    // Editors: one for a capture, one for a file; each is shown modally and freed when it closes.
    EditorContext MakeEditorContext(CaptureLook& look);
    void ShowEditor(QImage capture, CaptureLook& look);
    bool RunNewEditor(const std::function<void(TimgFrame&)>& load);
    void RunEditor(QPointer<TMainWin> editor);

    PanelEnvironment env_;
    BusyFlag busy_;
    bool ready_ = false;
    bool startHidden_ = false;
    bool startUpDone_ = false;
    int panelWidth_ = 0;
    bool dragging_ = false;
    QPoint dragLast_;
    std::unique_ptr<PanelSettingsStore> store_;
    std::unique_ptr<CaptureDecoration> decoration_;
    std::unique_ptr<PanelHotkeys> hotkeys_;
    std::unique_ptr<PanelFiles> files_;
    PanelMenus* menus_ = nullptr;
    QPointer<TMainWin> editor_;
    CaptureRun* run_ = nullptr;
    QTimer* startUpTimer_ = nullptr;
    QTimer* minimizeRAMTimer_ = nullptr;
    QWidget* panel1_ = nullptr;
    QLabel* titleImage_ = nullptr;
    QWidget* dock_ = nullptr;
    std::unique_ptr<platform::ISoundDevice> sound_;
    std::unique_ptr<TScreenGrab> grab_;
};

} // namespace zc

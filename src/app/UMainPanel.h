#pragma once
// The capture panel: the application's main form. It owns the settings, lives for the
// whole run, and brings up (and shuts down) everything else in a fixed order.
#include "app/CommandTable.h"
#include "output/CaptureDestination.h"
#include "output/SaveDialogRequest.h"
#include "settings/UProgramSettings.h"
#include "util/StartupShortcut.h"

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
class TFrozenScreenForm;
struct SettingsWinServices;
struct EditorContext;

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
    // Shows a picture in the full-screen viewer, modally.
    std::function<void(QWidget* parent, const QImage& image, const QString& fileName)> FullScreenViewer;
    // Lets tests replace the settings dialog's message boxes and standard dialogs.
    std::function<void(SettingsWinServices&)> AdjustSettingsServices;
};

PanelEnvironment DefaultPanelEnvironment();

class TMainPanel : public QWidget {
    Q_OBJECT
  public:
    explicit TMainPanel(PanelEnvironment env, QWidget* parent = nullptr);
    ~TMainPanel() override;

    // ---- state held for the whole run ----
    std::unique_ptr<TProgramSettings> Settings;
    QString ProgramFolder;
    QString DataFolder;
    int WindowsVersion = -1;
    bool PanelReady = false;
    bool Busy = false;
    QPointer<TMainWin> Editor; // the editor window of the capture in progress
    int PanelWidth = 0;
    QDateTime EndSessionSaveTime; // invalid until the session-end save

    // capture bookkeeping
    bool PanelWasVisible = false;
    bool DirectCapture = false;
    int PendingHotkey = 0;
    quintptr PreviousForeground = 0;
    bool KeepForeground = false;
    bool BusyMessageShown = false;
    QString CaptionText;
    TColor CaptureBackColor = 0xFFFFFF;
    QRegion CaptureRegion;
    bool HasCaptureRegion = false;
    bool CaptureShaped = false;
    QRect CaptureRegionBounds;
    QString DroppedFile;
    QByteArray DroppedFileData;
    bool Dragging = false;
    QPoint DragLast;

    // Shows the panel unless the start is silent. Called once, after construction.
    void ShowAtStart();
    bool StartsHidden() const { return startHidden_; }

    // Records the panel's place and writes the settings file; silent on failure.
    void SaveSettings();

    // Message from a second instance ("Show Me").
    void OnInstanceMessage(const QByteArray& text);
    // The session is ending (session manager, SIGTERM, SIGHUP): save now.
    void OnEndSession();

    // Hot keys: the slot of each of the eight (index 1..8), 0 when not registered.
    std::array<int, 9> HotkeyIds{};
    bool RegisterOne(int n, int modifiers, int key);
    void UnregisterOne(int n);
    // The combination registered for hot-key slot `slot` was pressed.
    void OnHotkeyPressed(int slot);
    void CaptureTimerTimer();
    platform::IHotkeyService* Hotkeys() const { return hotkeys_.get(); }
    QTimer* CaptureTimer() const { return captureTimer_; }

    // ---- capture commands ----
    // Toolbar buttons and settings-menu items run their command at once.
    void RunCaptureCommand(CaptureCommand command);
    // A tray item lets its menu close first, then runs the command.
    void RunFromTray(CaptureCommand command);
    // `command` (when given) is the capture that follows: its grab is prepared while the
    // panel waits for the screen to settle.
    void HidePanelForCapture(CaptureCommand command = CaptureCommand::None);
    void WaitBeforeCapture();
    void CaptureFullScreen();
    void CaptureActiveWindow();
    // Hands a finished capture over for delivery: true colour at the output resolution.
    // Every capture routine ends here; the editor window is made only when the capture is
    // delivered to it.
    void LoadIntoEditor(QImage bitmap);
    bool HasCapture() const { return !capture_.isNull(); }
    void RestoreForeground();
    TScreenGrab& Grabber();

    // ---- output ----
    int OutputDPI();
    void PlayCaptureSound();
    void FinishCapture();
    void EditorTimerTimer();
    void SetDestination(CaptureDestination destination);
    CaptureDestination Destination() const;
    void ToAutoSaveMenuClick();
    void IncludeMouseMenuClick();
    void EffectsMenuClick();
    void CaptionMenuClick();
    // Caption and effects on the way (the effects work fills these in).
    void AskCaptionText(bool appWindow, bool force);
    void ApplyEdgeEffects(QImage& bitmap, bool force);
    void ApplyCaption(QImage& bitmap, bool force);
    static bool AutoFolderValid(const QString& folder);
    QMenu* OutputList() const { return outputList_; }
    QMenu* TrayOutputMenu() const { return trayOutput_; }
    platform::ISoundDevice& Sound();

    // ---- opening files ----
    void OpenFileMenuClick();
    void OpenFile1Click();
    // The first of the dropped files is remembered (and, when freshly written, copied into
    // memory); it opens 50 ms later, once the program it came from has been released.
    void DropFileTargetDrop(const QStringList& files);
    void FullPreviewTimerTimer();
    void OpenDroppedFileInEditor();
    void ShowFullScreenViewer(const QString& fileName);
    QTimer* FullPreviewTimer() const { return fullPreviewTimer_; }
    // The in-memory copy of the dropped file when `path` names it; null otherwise.
    const QByteArray* DroppedBytesFor(const QString& path) const;
    QDateTime DroppedFileDate;

    // Layout services.
    void LayoutToolbar();
    void ApplyCloseButtonMode();
    void BringPanelToTop();
    void ShowPanel();
    void ScheduleTrim();
    // Brings Qt's notion of the panel's place in line with the display's.
    void SyncPosition();

    // Handlers.
    void CoolTrayIcon1Click();
    void BntMinimizeClick();
    void BntCloseClick();
    void ExitMenuClick();
    void Exit1Click();
    void StartUpTimerTimer();
    void MinimizeRAMTimerTimer();

    // Later pieces of the panel; no-ops until they are built.
    void ApplySkin();
    void UpdateOutputMenu();
    void RegisterHotkeys(bool showConflicts);
    void UnregisterHotkeys();
    void ShowSettings(bool focusOutputFolder);
    void MenuHelpClick();
    void MenuTutorialClick();
    void AboutMenuClick();
    // The window a dialog of the panel's belongs to: the open editor, else the panel.
    QWidget* DialogOwner();
    // The monitor that holds the panel.
    QRect PanelMonitorRect() const;

    // The rule for every modal dialog opened from the panel: Busy for its lifetime, a
    // taskbar entry when the panel was idle, Busy restored even when the dialog fails.
    int ShowPanelDialog(QDialog* dialog);
    // Centres a form on the panel's monitor (halves to the even neighbour).
    void CenterOnPanelMonitor(QWidget* form);
    // Gives a form exactly this client size.
    static void SetClientSize(QWidget* form, int width, int height);

    QToolButton* Button(const char* objectName) const;
    QMenu* SettingsPopup() const { return settingsPopup_; }
    QMenu* TrayMenu() const { return trayMenu_; }
    QTimer* StartUpTimer() const { return startUpTimer_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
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
    void BuildSettingsMenu();
    void BuildTray();
    void StartHidden();
    void RegisterDropTarget(bool on);
    QDateTime Now() const { return env_.Now(); }

    PanelEnvironment env_;
    bool startHidden_ = false;
    int startUpTimerTag_ = 0;
    QTimer* startUpTimer_ = nullptr;
    QTimer* minimizeRAMTimer_ = nullptr;
    QWidget* panel1_ = nullptr;
    QLabel* titleImage_ = nullptr;
    QWidget* dock_ = nullptr;
    QMenu* settingsPopup_ = nullptr;
    QMenu* outputList_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayOutput_ = nullptr;
    std::unique_ptr<platform::IHotkeyService> hotkeys_;
    std::unique_ptr<platform::ISoundDevice> sound_;
    std::unique_ptr<TScreenGrab> grab_;
    int editorTimerTag_ = 0;
    void BuildOutputMenus();
    void RunOverlayCapture(CaptureCommand mode);
    std::unique_ptr<TFrozenScreenForm> CreateOverlay(CaptureCommand command);
    // The overlay made while the panel hides (see HidePanelForCapture), for this command.
    std::unique_ptr<TFrozenScreenForm> aheadForm_;
    CaptureCommand aheadFor_ = CaptureCommand::None;
    void CaptureScrolling();
    void RunTool(CaptureCommand command);
    // The editor window with `capture`, modal; returns when it closes.
    void ShowEditor(QImage capture);
    EditorContext MakeEditorContext();
    // Shows a made editor window modally as `Editor`; frees it when it closes.
    void RunEditor(QPointer<TMainWin> editor);
    void Deliver();
    QImage capture_;
    void Pause(int ms);
    void ProcessPending(int times);
    QTimer* captureTimer_ = nullptr;
    QTimer* fullPreviewTimer_ = nullptr;
    int captureTimerTag_ = 0;
};

} // namespace zc

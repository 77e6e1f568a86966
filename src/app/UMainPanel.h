#pragma once
// The capture panel: the application's main form. It owns the settings, lives for the
// whole run, and brings up (and shuts down) everything else in a fixed order.
#include "app/UProgramSettings.h"

#include <QDateTime>
#include <QPointer>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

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

// Makes the overlay form of a capture mode (2 window/object, 3 rectangle, 4 freehand) or a
// screen tool (7 magnifier, 8 colour picker); null while that form does not exist yet.
using OverlayFactory = std::function<std::unique_ptr<TFrozenScreenForm>(int command)>;
// Where each overlay's unit makes its form known; the panel asks here by default.
void RegisterOverlay(int command, std::function<std::unique_ptr<TFrozenScreenForm>()> make);

// What the panel takes from the outside world, so tests can place it anywhere.
struct PanelEnvironment {
    QString ProgramFolder;  // folder of the program file, trailing "/"
    QString AppDataFolder;  // the user's configuration folder; empty when unknown
    QStringList Arguments;  // command-line arguments after the program name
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
    // A registered combination was pressed (the design's WM_HOTKEY).
    void OnHotkeyPressed(int modifiers, int key);
    void CaptureTimerTimer();
    platform::IHotkeyService* Hotkeys() const { return hotkeys_.get(); }
    QTimer* CaptureTimer() const { return captureTimer_; }

    // ---- capture commands ----
    void BntActiveWindowClick() { RunCaptureCommand(1); }
    void BntWindowObjectClick() { RunCaptureCommand(2); }
    void BntRectangleClick() { RunCaptureCommand(3); }
    void BntFreehandClick() { RunCaptureCommand(4); }
    void BntFullScreenClick() { RunCaptureCommand(5); }
    void BntWebClick() { RunCaptureCommand(6); }
    void MagnifierMenuClick() { RunCaptureCommand(7); }
    void PickColorMenuClick() { RunCaptureCommand(8); }
    // A tray item lets its menu close first, then runs the command.
    void RunFromTray(int command);
    // `command` (when given) is the capture that follows: its grab is prepared while the
    // panel waits for the screen to settle.
    void HidePanelForCapture(int command = 0);
    void WaitBeforeCapture();
    void CaptureFullScreen();
    void CaptureActiveWindow();
    void LoadIntoEditor(QImage bitmap);
    void RestoreForeground();
    TScreenGrab& Grabber();

    // ---- output ----
    int OutputDPI();
    void PlayCaptureSound();
    void FinishCapture();
    void EditorTimerTimer();
    void SetDestination(int code);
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
    void RunCaptureCommand(int command);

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
    void RunOverlayCapture(int mode);
    std::unique_ptr<TFrozenScreenForm> CreateOverlay(int command);
    void CaptureScrolling();
    void RunTool(int command);
    void ShowEditor();
    void Pause(int ms);
    void ProcessPending(int times);
    QTimer* captureTimer_ = nullptr;
    int captureTimerTag_ = 0;
};

} // namespace zc

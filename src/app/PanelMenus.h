#pragma once
// The panel's menus and tray icon, made from the command and destination tables: the
// settings menu, the Output menu (on the panel and in the tray) with its three switches, and
// the tray menu. They call back into the panel for every command; while the program is busy
// the tray offers only what cannot start a second command.
#include "app/CommandTable.h"
#include "output/CaptureDestination.h"

#include <QObject>

#include <functional>
#include <span>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace zc {

class TProgramSettings;

class PanelMenus : public QObject {
    Q_OBJECT
  public:
    struct Handlers {
        std::function<void(bool focusOutputFolder)> ShowSettings;
        std::function<void()> Help, Tutorial, About;
        std::function<void()> OpenFile, OpenFileFromTray;
        std::function<void(CaptureCommand)> Run, RunFromTray;
        std::function<void(int skinNo)> ChooseSkin;
        std::function<void(CaptureDestination)> ChooseDestination;
        std::function<void()> SwitchEffects, SwitchCaption, SwitchMouse;
        // The tray icon's click and its menu's first item: hide or show the panel.
        std::function<void()> ToggleTray;
        std::function<void()> Exit, ExitFromTray;
        std::function<bool()> Busy;
        // Whether the command's work exists; the items of one that does not stay disabled.
        std::function<bool(CaptureCommand)> Available;
        std::function<bool()> PanelVisible;
    };

    PanelMenus(QWidget* panel, std::span<const CommandRow> commands, const TProgramSettings& settings,
               Handlers handlers);

    QMenu* SettingsPopup() const { return settingsPopup_; }
    QMenu* OutputList() const { return outputList_; }
    QMenu* TrayMenu() const { return trayMenu_; }
    QMenu* TrayOutputMenu() const { return trayOutput_; }
    QSystemTrayIcon* Tray() const { return tray_; }

    // Check marks and icons for the destination in force.
    void ShowDestination(CaptureDestination current);
    void ShowSkin(int skinNo);
    // The tray item of a command with its hot key.
    void ShowHotkey(const CommandRow& row, bool registered, int modifiers, int key);
    // The settings menu's twin of a toolbar button, shown while the button is hidden.
    void ShowTwin(const char* settingsMenuItem, bool visible);
    // The one-time tip at the tray icon; nothing where no tray is shown.
    void ShowBalloon(const QString& title, const QString& text);

  private:
    void BuildSettingsMenu();
    void BuildOutputMenus();
    void BuildTray();

    QWidget* panel_;
    std::span<const CommandRow> commands_;
    const TProgramSettings& settings_;
    Handlers h_;
    QMenu* settingsPopup_ = nullptr;
    QMenu* outputList_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QMenu* trayOutput_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
};

// The file-open command leads the toolbar and has a twin in the settings menu.
inline constexpr const char* kOpenFileItem = "BntOpenFile";
inline constexpr const char* kOpenFileCaption = "在编辑器中打开文件";

} // namespace zc

// The panel's collaborators and what each takes from the panel.
#include "app/CaptureDecoration.h"
#include "app/FullScreenViewerHandoff.h"
#include "app/PanelFiles.h"
#include "app/PanelHotkeys.h"
#include "app/PanelMenus.h"
#include "app/PanelSettingsStore.h"
#include "app/UMainPanel.h"
#include "capture/OverlayRegistry.h"
#include "editor/UMainWin.h"
#include "util/Guarded.h"
#include "view/Cursors.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QThread>
#include <QToolButton>
#include <QUrl>

namespace zc {

namespace {

// Gives one entry per dropped URL, in order. A URL that is not a local file leaves an empty
// string, so a local file plus a web link gives [path, ""]. Null mime data gives an empty list.
QStringList DroppedNames(const QMimeData* data) {
    QStringList names;
    if (!data)
        return names;
    for (const QUrl& url : data->urls())
        names << (url.isLocalFile() ? url.toLocalFile() : QString());
    return names;
}

} // namespace

// Builds the four collaborators in order: decoration, hotkeys, files, menus. Their callbacks
// capture this and reach other members only when called. ShowKey, however, calls
// menus_->ShowHotkey, so it needs menus_, which exists only after the last step.
void TMainPanel::MakeCollaborators() {
    TProgramSettings& settings = *Settings();
    decoration_ = std::make_unique<CaptureDecoration>(
        settings, this,
        CaptureDecoration::Services{env_.CaptionPrompt, env_.Now, [this] { return PanelMonitorRect(); }});

    PanelHotkeys::Services keys;
    keys.CreateHotkeys = env_.CreateHotkeys;
    keys.Commands = env_.Commands;
    // When no parent is given, the panel becomes the message's parent. The files' Inform below
    // passes the parent through unchanged, null included.
    keys.Inform = [this](QWidget* parent, const QString& text) { env_.Inform(parent ? parent : this, text); };
    keys.Busy = [this] { return IsBusy(); };
    keys.OpenEditor = [this]() -> QWidget* { return editor_.data(); };
    keys.Run = [this](CaptureCommand command) { RunCaptureCommand(command); };
    // If the row has a toolbar button, the button is enabled only when the command is available,
    // and otherwise its tooltip gains the not-available hint. The menu entry is updated either
    // way.
    keys.ShowKey = [this](const CommandRow& row, bool registered, int modifiers, int key) {
        const QString caption = QString::fromUtf8(row.caption);
        if (QToolButton* b = Button(row.toolbarItem)) {
            const bool available = CommandAvailable(row.command);
            b->setEnabled(available);
            b->setToolTip(HotkeyHint(caption, registered, modifiers, key) +
                          (available ? QString() : QString::fromUtf8(kNotAvailableHint)));
        }
        menus_->ShowHotkey(row, registered, modifiers, key);
    };
    hotkeys_ = std::make_unique<PanelHotkeys>(settings, std::move(keys));

    PanelFiles::Services files;
    files.HoldBusy = [this] { return busy_.Raise(); };
    files.PanelVisible = [this] { return isVisible(); };
    files.HidePanel = [this] { hide(); };
    files.ShowPanel = [this] { ShowPanel(); };
    files.Pause = [this](int ms) { Pause(ms); };
    files.ProcessPending = [this] { ProcessPending(1); };
    files.Inform = [this](QWidget* parent, const QString& text) { env_.Inform(parent, text); };
    files.RunNewEditor = [this](const std::function<void(TimgFrame&)>& load) { return RunNewEditor(load); };
    // Does nothing without the environment's viewer. The incoming file is copied so that the
    // current settings and a way to open the settings window can be attached before it is handed
    // on with the panel's monitor rectangle.
    files.FullScreenViewer = [this](const ViewedFile& viewed) {
        if (!env_.FullScreenViewer)
            return;
        ViewedFile file = viewed;
        file.settings = Settings();
        file.openSettings = [this] { ShowSettings(false); };
        env_.FullScreenViewer(this, PanelMonitorRect(), file);
    };
    SetTwoPanePreviewHandoff([this](QWidget* parent, const TwoPanePreviewRequest& request) {
        ShowTwoPanePreview(parent, PanelMonitorRect(), request);
    });
    files.DropToViewer = [this] { return Settings()->DropToFullScreenViewer; };
    // Cursor loading is guarded on its own, so a throw there still lets ScheduleTrim run.
    files.AfterCommand = [this] {
        Guarded([&] { LoadCursors(); });
        ScheduleTrim();
    };
    files.Now = env_.Now;
    files_ = std::make_unique<PanelFiles>(std::move(files));

    PanelMenus::Handlers menu;
    menu.ShowSettings = [this](bool focusFolder) { ShowSettings(focusFolder); };
    menu.Help = [this] { MenuHelpClick(); };
    menu.Tutorial = [this] { MenuTutorialClick(); };
    menu.About = [this] { AboutMenuClick(); };
    menu.OpenFile = [this] { files_->OpenFileMenuClick(); };
    menu.OpenFileFromTray = [this] { files_->OpenFile1Click(); };
    menu.Run = [this](CaptureCommand command) { RunCaptureCommand(command); };
    menu.RunFromTray = [this](CaptureCommand command) { RunFromTray(command); };
    menu.ChooseSkin = [this](int skin) {
        Settings()->SkinNO = skin;
        ApplySkin();
        SaveSettings();
    };
    // AutoSave goes through its own menu handler; every other destination is set directly.
    menu.ChooseDestination = [this](CaptureDestination destination) {
        if (destination == CaptureDestination::AutoSave)
            ToAutoSaveMenuClick();
        else
            SetDestination(destination);
    };
    menu.SwitchEffects = [this] { EffectsMenuClick(); };
    menu.SwitchCaption = [this] { CaptionMenuClick(); };
    menu.SwitchMouse = [this] { IncludeMouseMenuClick(); };
    menu.ToggleTray = [this] { CoolTrayIcon1Click(); };
    menu.Exit = [this] { ExitMenuClick(); };
    menu.ExitFromTray = [this] { Exit1Click(); };
    menu.Busy = [this] { return IsBusy(); };
    menu.Available = [this](CaptureCommand command) { return CommandAvailable(command); };
    menu.PanelVisible = [this] { return isVisible(); };
    menus_ = new PanelMenus(this, env_.Commands, settings, std::move(menu));
}

// When the environment supplies a check, that check alone decides. Otherwise scrolling capture
// needs ScrollingCaptureAvailable(). Overlay captures and screen tools need either an overlay
// factory in the environment or an overlay registered for that command. Every other command is
// available. For example, a screen tool with no CreateOverlay and nothing registered is
// unavailable.
bool TMainPanel::CommandAvailable(CaptureCommand command) const {
    if (env_.CommandAvailable)
        return env_.CommandAvailable(command);
    if (command == CaptureCommand::Scrolling && !ScrollingCaptureAvailable())
        return false;
    if (IsOverlayCapture(command) || IsScreenTool(command))
        return env_.CreateOverlay || IsOverlayRegistered(command);
    return true;
}

TProgramSettings* TMainPanel::Settings() const {
    return &store_->Settings();
}

TMainWin* TMainPanel::OpenEditor() const {
    return editor_.data();
}

const QString& TMainPanel::ProgramFolder() const {
    return store_->ProgramFolder();
}

const QString& TMainPanel::DataFolder() const {
    return store_->DataFolder();
}

// These menu accessors forward to menus_, so they are usable only after MakeCollaborators.
QMenu* TMainPanel::OutputList() const {
    return menus_->OutputList();
}

QMenu* TMainPanel::TrayOutputMenu() const {
    return menus_->TrayOutputMenu();
}

QMenu* TMainPanel::SettingsPopup() const {
    return menus_->SettingsPopup();
}

QMenu* TMainPanel::TrayMenu() const {
    return menus_->TrayMenu();
}

// When the environment supplies Sleep, it is used instead of blocking this thread.
void TMainPanel::Pause(int ms) {
    if (env_.Sleep)
        env_.Sleep(ms);
    else
        QThread::msleep(ulong(ms));
}

// Runs one pass of event processing per count; zero or a negative count does nothing.
void TMainPanel::ProcessPending(int times) {
    for (int i = 0; i < times; ++i) {
        if (env_.ProcessEvents)
            env_.ProcessEvents();
        else
            QCoreApplication::processEvents();
    }
}

// The proposed action is accepted only when PanelFiles::Acceptable approves the dropped names.
// Those names may include empty strings for non-local URLs.
void TMainPanel::dragEnterEvent(QDragEnterEvent* event) {
    Guarded([&] {
        if (PanelFiles::Acceptable(DroppedNames(event->mimeData())))
            event->acceptProposedAction();
        else
            event->ignore();
    });
}

// While it hovers, an acceptable drag is shown as a copy.
void TMainPanel::dragMoveEvent(QDragMoveEvent* event) {
    Guarded([&] {
        if (PanelFiles::Acceptable(DroppedNames(event->mimeData()))) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    });
}

// The names are read before the guarded handler runs. The drop is accepted as a copy even when
// that handler throws.
void TMainPanel::dropEvent(QDropEvent* event) {
    const QStringList names = DroppedNames(event->mimeData());
    Guarded([&] { files_->DropFileTargetDrop(names); });
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace zc

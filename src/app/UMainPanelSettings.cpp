// The panel's settings dialog and the windows of its settings menu.
#include "app/PanelHotkeys.h"
#include "app/PanelIcons.h"
#include "app/UMainPanel.h"
#include "dialogs/UAbout.h"
#include "dialogs/USettingsWin.h"
#include "dialogs/UTips.h"
#include "editor/UMainWin.h"
#include "util/Guarded.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

namespace zc {

// Opens the settings window with a bundle of callbacks into the panel: releasing and
// re-registering hotkeys, relaying the toolbar, saving, setting the editor's background, updating
// the output menu and centring next to whichever window is showing. The environment's hook sees
// the filled bundle before the default dialogs are added and the window is built, so it can
// replace any of these callbacks. The handlers for tips, tutorial and about follow the same
// pattern. Each body runs inside Guarded, and each window is owned by DialogOwner().
void TMainPanel::ShowSettings(bool focusOutputFolder) {
    Guarded([&] {
        SettingsWinServices sv;
        sv.UnregisterHotkeys = [this] { hotkeys_->UnregisterHotkeys(); };
        sv.RegisterHotkeys = [this] { hotkeys_->RegisterHotkeys(true); };
        sv.ApplyCloseButtonMode = [this] { ApplyCloseButtonMode(); };
        sv.LayoutToolbar = [this] {
            LayoutToolbar();
            SyncPosition();
            FitPanel();
        };
        sv.SaveSettings = [this] { SaveSettings(); };
        sv.ApplyEditorBackground = [this](const QColor& c) {
            if (editor_)
                editor_->ApplyBackground(c);
        };
        sv.DestinationChanged = [this] { UpdateOutputMenu(); };
        sv.Center = [this](QWidget* form) {
            if (editor_ && editor_->isVisible())
                editor_->CenterOnEditorMonitor(form);
            else
                CenterOnPanelMonitor(form);
        };
        const QScreen* screen = QGuiApplication::primaryScreen();
        // With no primary screen, the window is told 96 dots per inch.
        sv.ScreenDpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
        sv.ProgramFile = QCoreApplication::applicationFilePath();
        // A startup folder list from the environment takes precedence over
        // DefaultStartupFolders().
        sv.Startup = env_.StartupEntryFolders ? env_.StartupEntryFolders() : DefaultStartupFolders();
        sv.IncludePictures = {PanelIcon(imgOpenFile).pixmap(24, 24), PanelIcon(imgMagnifier).pixmap(24, 24),
                              PanelIcon(imgPicker).pixmap(24, 24)};
        sv.Inform = env_.Inform;
        sv.ShowError = env_.ShowError;
        if (env_.AdjustSettingsServices)
            env_.AdjustSettingsServices(sv);
        AddDefaultSettingsWinDialogs(sv, *Settings());
        // The window lives on the stack inside the Guarded lambda and is destroyed when that
        // lambda returns. FocusFolder is set before the window is shown.
        TSettingsWin win(*Settings(), std::move(sv), DialogOwner());
        win.FocusFolder = focusOutputFolder;
        ShowPanelDialog(&win);
    });
}

// Falls back to the panel itself when there is no editor or the editor is hidden.
QWidget* TMainPanel::DialogOwner() {
    // A window opened from the editor belongs to the editor's window.
    return editor_ && editor_->isVisible() ? static_cast<QWidget*>(editor_.data()) : this;
}

void TMainPanel::MenuHelpClick() {
    Guarded([&] {
        TTipOfDay tips(*Settings(), ProgramFolder(), DialogOwner());
        ShowPanelDialog(&tips);
    });
}

void TMainPanel::MenuTutorialClick() {
    Guarded([&] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kTutorialUrl))); });
}

void TMainPanel::AboutMenuClick() {
    Guarded([&] {
        TAboutWindow about(DialogOwner());
        ShowPanelDialog(&about);
    });
}

} // namespace zc

#pragma once
// The general options dialog. It edits the live settings object and writes the settings
// file when closed with OK; Cancel, Esc and the close box store nothing (the hot keys,
// unregistered while one is being chosen, are registered again either way).
#include "settings/UProgramSettings.h"
#include "util/StartupShortcut.h"

#include <QColor>
#include <QDialog>
#include <QPixmap>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace zc {

// What the dialog needs from the panel and the desktop. The panel fills the first group;
// `DefaultSettingsWinServices` fills the dialogs (tests replace them).
struct SettingsWinServices {
    std::function<void()> UnregisterHotkeys;
    std::function<void()> RegisterHotkeys; // reports conflicts
    std::function<void()> ApplyCloseButtonMode;
    std::function<void()> LayoutToolbar; // also gives the panel its new width
    std::function<void()> SaveSettings;
    std::function<void(const QColor&)> ApplyEditorBackground; // an open editor repaints
    std::function<void()> DestinationChanged; // auto-save was switched off for want of a folder
    std::function<void(QWidget*)> Center;
    int ScreenDpi = 96;
    QString ProgramFile;
    StartupFolders Startup;
    std::array<QPixmap, 3> IncludePictures; // open file, magnifier, picker buttons

    // Messages ("\r" breaks lines, as stored) and the standard dialogs.
    std::function<void(QWidget*, const QString&)> Inform;
    std::function<void(QWidget*, const QString&)> ShowError;
    std::function<bool(QWidget*, const QString&)> AskOkCancel;
    // The chosen folder; empty on Cancel.
    std::function<QString(QWidget*, const QString& start)> BrowseFolder;
    std::function<bool(QWidget*, QColor&)> ChooseColor;
    // Lets the user press a combination; false on Cancel.
    std::function<bool(QWidget*, int& modifiers, int& key)> EditHotkey;
    // Edits `TemplateList`; true when it changed.
    std::function<bool(QWidget*)> EditTemplateList;
};

// Message boxes, folder and colour dialogs, the template list window and the hot-key dialog.
void AddDefaultSettingsWinDialogs(SettingsWinServices& services, TProgramSettings& settings);

class TSettingsWin : public QDialog {
    Q_OBJECT
  public:
    TSettingsWin(TProgramSettings& settings, SettingsWinServices services, QWidget* parent = nullptr);

    bool FocusFolder = false;
    bool HotkeysChanged = false;
    bool HotkeysSuspended = false;

    // Capture group.
    QCheckBox *ChkMinimizeAtStartUp = nullptr, *ChkDisplayMouseCursor = nullptr,
              *ChkAudioNotification = nullptr, *RunWhenWinStarts = nullptr, *ChkShowNotification = nullptr;
    QComboBox *DelayBeforeCapture = nullptr, *DelayBeforeScroll = nullptr, *CloseButtonList = nullptr,
              *DropToFullScreenViewer = nullptr;
    QCheckBox *ChkIncludeFileOpen = nullptr, *ChkIncludeMagnifier = nullptr, *ChkIncludePicker = nullptr;
    std::array<QToolButton*, 3> IncludeImages{};
    // Hot keys 1..8 (index 0 unused).
    std::array<QLabel*, 9> KeyS{};
    // DPI.
    QComboBox *DPIList = nullptr, *DPIValue = nullptr;
    // File name.
    QComboBox* FilenameTemplate = nullptr;
    QToolButton *FilenameHelp = nullptr, *BntTemplateList = nullptr;
    QLabel* SNLabel = nullptr;
    QSpinBox* SNEdit = nullptr;
    QPushButton* SNReset = nullptr;
    // Auto-save.
    QLineEdit* OutputFolder = nullptr;
    QToolButton* BntOutputFolder = nullptr;
    QComboBox *OutputFormat = nullptr, *GifQualityList = nullptr, *JpegQualityList = nullptr,
              *PngQualityList = nullptr;
    QLabel* Label15 = nullptr;
    QCheckBox* AutoOutputOpen = nullptr;
    // Magnifier.
    QComboBox *MagnifierRatio = nullptr, *MagnifierSize = nullptr, *MagnifierShape = nullptr;
    QCheckBox* ChkSmooth = nullptr;
    // Editor.
    QComboBox* MouseWheelZoomList = nullptr;
    QLabel* EditorBackgroundColor = nullptr;
    QCheckBox* AutoCloseEditor = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr;

    // Handlers (public so tests can drive them as a click would).
    void FormShow();
    void BntOKClick();
    void editHotKeyCode(int n);
    void EditorBackgroundColorClick();
    void DPIListChange();
    void OutputFormatChange();
    void BntOutputFolderClick();
    void FilenameHelpClick();
    void FilenameTemplateChange();
    void SNResetClick();
    void SNEditChange();
    void BntTemplateListClick();

    QColor BackgroundColour() const { return background_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    QGroupBox* BuildCaptureGroup();
    QGroupBox* BuildHotkeyGroup();
    QGroupBox* BuildDpiGroup();
    QGroupBox* BuildFileNameGroup();
    QGroupBox* BuildAutoSaveGroup();
    QGroupBox* BuildMagnifierGroup();
    QGroupBox* BuildEditorGroup();
    void FillFileGroups();
    void FillTemplateList();
    bool StoreFileGroups(); // false: a check failed, the dialog stays open
    void RefreshKeyPanels();
    void SetBackgroundPanel(const QColor& c);
    void FormClose();

    TProgramSettings& settings_;
    SettingsWinServices sv_;
    std::array<int, 9> workCtrl_{};
    std::array<int, 9> workCode_{};
    QColor background_;
    bool shown_ = false;
    bool closed_ = false;
};

} // namespace zc

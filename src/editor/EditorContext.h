#pragma once
// What the editor takes from the program around it. The capture panel fills this in; tests
// give fixed monitors, a settings object and recording message boxes. Every function may be
// left empty: DefaultEditorContext's behaviour is used for it.
#include "output/PrintOutcome.h"
#include "output/SaveDialogRequest.h"
#include "settings/UProgramSettings.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QRect>
#include <QRegion>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zc {

struct EditorContext {
    // The program's settings; the editor keeps a private default object when none is given.
    TProgramSettings* Settings = nullptr;

    // Screens: the monitor holding the capture panel, the virtual desktop, the primary
    // screen and the monitor holding a point.
    std::function<QRect()> PanelMonitor;
    std::function<QRect()> VirtualDesktop;
    std::function<QRect()> PrimaryScreen;
    std::function<QRect(QPoint)> MonitorAt;

    // Where the program's files lie and where the user's settings files are written (the
    // drawing board's styles); both end with "/".
    QString ProgramFolder, DataFolder;

    // Capture panel services.
    std::function<void()> LoadCursors;
    // The bytes of the dropped file held in memory when `path` is that file; null otherwise.
    std::function<const QByteArray*(const QString& path)> DroppedFileData;
    // Whether the last shaped capture still applies to an image of this size (MenuTB).
    std::function<bool(QSize)> ShapedCaptureMatches;
    std::function<void()> ClearCaptureShaped;
    // The outline of that capture, in image pixels.
    std::function<QRegion()> ShapedCaptureRegion;
    // The panel's commands reached from the editor's menus.
    std::function<void()> ShowSettings, ShowHelp, ShowTutorial, ShowAbout;

    // Holds the panel's Busy flag while a command writes or prints, until the returned
    // token is dropped.
    std::function<std::shared_ptr<void>()> HoldPanelBusy;
    // The caption prompt and bar of the panel (the editor's caption command).
    std::function<void()> AskCaptionText;
    std::function<QString()> CaptionText;
    std::function<void(QImage&)> ApplyCaption;
    // The clock of file-name templates and the folder a new name falls back to.
    std::function<QDateTime()> Now;
    QString FallbackFolder;

    // The save and open dialogs: the save dialog returns false on Cancel; the open dialog
    // returns the chosen path, empty on Cancel.
    std::function<bool(SaveDialogRequest&)> SaveDialog;
    std::function<QString(const OpenDialogRequest&)> OpenDialog;

    // Clipboard (the system clipboard by default).
    std::function<bool()> ClipboardHasImage;
    std::function<QImage()> ClipboardImage;
    std::function<void(const QImage&)> SetClipboardImage;

    // Message boxes: an information box with OK, and the save question with Yes/No/Cancel.
    std::function<void(const QString&)> Inform;
    std::function<QMessageBox::StandardButton(const QString&)> AskYesNoCancel;
    // An error box with OK.
    std::function<void(const QString&)> ShowError;

    // The screen colour picker (the canvas dialog's button): the colour picked, nothing when
    // it was closed without a pick. Empty: the dialog offers no picker.
    std::function<std::optional<QColor>()> PickScreenColour;

    // The print and e-mail windows for the picture the editor hands over (its selection alone
    // when there is one); empty: the real windows.
    std::function<PrintOutcome(const QImage&, QWidget* parent)> PrintPicture;
    std::function<void(const QImage&, QWidget* parent)> EmailPicture;
};

// Fills every empty function with the real thing (Qt's screens, clipboard and boxes).
EditorContext CompleteEditorContext(EditorContext ctx);

} // namespace zc

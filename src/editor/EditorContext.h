#pragma once
// What the editor takes from the program around it. The capture panel fills this in; tests
// give fixed monitors, a settings object and recording message boxes. Every function may be
// left empty: DefaultEditorContext's behaviour is used for it.
#include "app/UProgramSettings.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QRect>
#include <QString>

#include <functional>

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

    // Capture panel services.
    std::function<void()> LoadCursors;
    // The bytes of the dropped file held in memory when `path` is that file; null otherwise.
    std::function<const QByteArray*(const QString& path)> DroppedFileData;
    // Whether the last shaped capture still applies to an image of this size (MenuTB).
    std::function<bool(QSize)> ShapedCaptureMatches;
    std::function<void()> ClearCaptureShaped;
    // The panel's commands reached from the editor's menus.
    std::function<void()> ShowSettings, ShowHelp, ShowTutorial, ShowAbout;

    // Clipboard (the system clipboard by default).
    std::function<bool()> ClipboardHasImage;
    std::function<QImage()> ClipboardImage;
    std::function<void(const QImage&)> SetClipboardImage;

    // Message boxes: an information box with OK, and the save question with Yes/No/Cancel.
    std::function<void(const QString&)> Inform;
    std::function<QMessageBox::StandardButton(const QString&)> AskYesNoCancel;
};

// Fills every empty function with the real thing (Qt's screens, clipboard and boxes).
EditorContext CompleteEditorContext(EditorContext ctx);

} // namespace zc

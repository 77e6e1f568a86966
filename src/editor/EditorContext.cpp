/*
 * Fills every unset hook of an EditorContext with a default built on Qt's screens, clipboard,
 * message boxes and the program's save and open dialogs. Hooks the caller set are kept, so the
 * editor can call any of the filled hooks without a null check. Settings, the two folders other
 * than FallbackFolder, PickScreenColour, PrintPicture and EmailPicture are passed through
 * unchanged.
 */
#include "editor/EditorContext.h"

#include "output/USaveImageDialog.h"
#include "view/Cursors.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QScreen>

#include <memory>

namespace zc {

namespace {

QRect ScreenRect(QScreen* s) {
    // A null screen, as when no screen is attached, gives a fixed 1024 × 768 rectangle.
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QString BoxTitle() {
    const QString name = QApplication::applicationDisplayName();
    // Message boxes carry the application's display name, or a fixed name when none is set.
    return name.isEmpty() ? QStringLiteral("Zembrite Capture") : name;
}

} // namespace

// Takes the context by value and returns the filled copy; the caller's object is not changed.
EditorContext CompleteEditorContext(EditorContext c) {
    if (!c.PrimaryScreen)
        c.PrimaryScreen = [] { return ScreenRect(QGuiApplication::primaryScreen()); };
    if (!c.PanelMonitor)
        c.PanelMonitor = c.PrimaryScreen;
    if (!c.VirtualDesktop)
        c.VirtualDesktop = [] {
            QScreen* s = QGuiApplication::primaryScreen();
            // virtualGeometry is the union of the primary screen and its sibling screens.
            return s ? s->virtualGeometry() : QRect(0, 0, 1024, 768);
        };
    if (!c.MonitorAt)
        c.MonitorAt = [](QPoint p) {
            QScreen* s = QGuiApplication::screenAt(p);
            // screenAt returns null for a point outside every screen, so such a point maps to the
            // primary screen.
            return ScreenRect(s ? s : QGuiApplication::primaryScreen());
        };
    if (!c.LoadCursors)
        c.LoadCursors = [] { zc::LoadCursors(); };
    if (!c.DroppedFileData)
        c.DroppedFileData = [](const QString&) -> const QByteArray* { return nullptr; };
    if (!c.ShapedCaptureMatches)
        c.ShapedCaptureMatches = [](QSize) { return false; };
    if (!c.ClearCaptureShaped)
        c.ClearCaptureShaped = [] {};
    // The four menu commands become no-ops, so menu items still work when the panel gives none.
    for (auto* f : {&c.ShowSettings, &c.ShowHelp, &c.ShowTutorial, &c.ShowAbout})
        if (!*f)
            *f = [] {};
    if (!c.ShapedCaptureRegion)
        c.ShapedCaptureRegion = [] { return QRegion(); };
    if (!c.HoldPanelBusy)
        c.HoldPanelBusy = [] { return std::shared_ptr<void>(); };
    if (!c.AskCaptionText)
        c.AskCaptionText = [] {};
    if (!c.CaptionText)
        c.CaptionText = [] { return QString(); };
    if (!c.ApplyCaption)
        c.ApplyCaption = [](QImage&) {};
    if (!c.Now)
        c.Now = [] { return QDateTime::currentDateTime(); };
    if (c.FallbackFolder.isEmpty())
        c.FallbackFolder = QDir::homePath();
    if (!c.SaveDialog)
        c.SaveDialog = [](SaveDialogRequest& r) {
            return ShowSaveImageDialog(QApplication::activeWindow(), r);
        };
    if (!c.OpenDialog)
        c.OpenDialog = [](const OpenDialogRequest& r) {
            return ShowOpenImageDialog(QApplication::activeWindow(), r);
        };
    if (!c.ClipboardHasImage)
        c.ClipboardHasImage = [] {
            const QMimeData* m = QGuiApplication::clipboard()->mimeData();
            // mimeData can be null, so it is checked before hasImage.
            return m && m->hasImage();
        };
    if (!c.ClipboardImage)
        c.ClipboardImage = [] { return QGuiApplication::clipboard()->image(); };
    if (!c.SetClipboardImage)
        c.SetClipboardImage = [](const QImage& img) { QGuiApplication::clipboard()->setImage(img); };
    if (!c.Inform)
        c.Inform = [](const QString& text) {
            QMessageBox::information(QApplication::activeWindow(), BoxTitle(), text, QMessageBox::Ok);
        };
    if (!c.AskYesNoCancel)
        c.AskYesNoCancel = [](const QString& text) {
            // The button pressed is returned as the answer to the save question.
            return QMessageBox::information(QApplication::activeWindow(), BoxTitle(), text,
                                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        };
    if (!c.ShowError)
        c.ShowError = [](const QString& text) {
            QMessageBox::critical(QApplication::activeWindow(), BoxTitle(), text, QMessageBox::Ok);
        };
    return c;
}

} // namespace zc

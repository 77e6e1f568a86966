#include "editor/EditorContext.h"

#include "app/Cursors.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScreen>

namespace zc {

namespace {

QRect ScreenRect(QScreen* s) {
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QString BoxTitle() {
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Zembrite Capture") : name;
}

} // namespace

EditorContext CompleteEditorContext(EditorContext c) {
    if (!c.PrimaryScreen)
        c.PrimaryScreen = [] { return ScreenRect(QGuiApplication::primaryScreen()); };
    if (!c.PanelMonitor)
        c.PanelMonitor = c.PrimaryScreen;
    if (!c.VirtualDesktop)
        c.VirtualDesktop = [] {
            QScreen* s = QGuiApplication::primaryScreen();
            return s ? s->virtualGeometry() : QRect(0, 0, 1024, 768);
        };
    if (!c.MonitorAt)
        c.MonitorAt = [](QPoint p) {
            QScreen* s = QGuiApplication::screenAt(p);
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
    for (auto* f : {&c.ShowSettings, &c.ShowHelp, &c.ShowTutorial, &c.ShowAbout})
        if (!*f)
            *f = [] {};
    if (!c.ClipboardHasImage)
        c.ClipboardHasImage = [] {
            const QMimeData* m = QGuiApplication::clipboard()->mimeData();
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
            return QMessageBox::information(QApplication::activeWindow(), BoxTitle(), text,
                                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        };
    return c;
}

} // namespace zc

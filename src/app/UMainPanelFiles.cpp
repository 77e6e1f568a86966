// Opening image files from the panel: the open command and files dropped on the panel.
#include "app/UMainPanel.h"
#include "editor/EditorContext.h"
#include "editor/EditorImageLoader.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"
#include "view/Cursors.h"
#include "view/ImageView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace zc {

namespace {

// Shown by the editor path when the dropped file opens as an empty image; the browser variant
// below is shown by the full-screen viewer path when loading fails.
constexpr const char* kUnknownFormat = "无法识别的格式!";
constexpr const char* kUnknownFormatFromBrowser =
    "无法识别的格式!\r如果此图象是从  Web 浏览器中拖入的，请确定下载进程是已完成的。";
// A file written this recently may be a browser's temporary copy that goes with the drag.
constexpr qint64 kFreshFileSeconds = 60;
// No picture the editor can hold comes near this; a larger fresh file (a video being
// written, say) is opened by name rather than read into memory whole.
constexpr qint64 kMaxDropCopyBytes = 1LL << 30;

// Gives one entry per dropped URL and keeps the positions. A URL that is not a local file becomes
// an empty string, which then fails the isFile test in FirstIsFile. Null mime data gives an empty
// list.
QStringList DroppedNames(const QMimeData* data) {
    QStringList names;
    if (!data)
        return names;
    for (const QUrl& url : data->urls())
        names << (url.isLocalFile() ? url.toLocalFile() : QString());
    return names;
}

// Only the first file of a drag is ever used, and only when it is a file.
bool FirstIsFile(const QStringList& names) {
    return !names.isEmpty() && QFileInfo(names.first()).isFile();
}

} // namespace

// Hands out the bytes copied at the drop only for the path that was dropped, and only while a copy
// exists. A null array means no copy was made. A non-null empty array means an empty file was
// copied.
const QByteArray* TMainPanel::DroppedBytesFor(const QString& path) const {
    return !DroppedFileData.isNull() && path == DroppedFile ? &DroppedFileData : nullptr;
}

void TMainPanel::OpenFileMenuClick() {
    // While Busy is set, CaptureTimerTimer refuses hot key captures; the flag is cleared after the
    // Guarded block, so an exception inside it still clears it.
    Busy = true;
    Guarded([&] {
        QPointer<TMainWin> editor = new TMainWin(MakeEditorContext());
        Editor = editor;
        editor->Frame->ImageEn->Clear();
        editor->Frame->BntOpenClick();
        // The QPointer goes null if the editor was destroyed during the open dialog. A cancelled
        // dialog or a failed load leaves the image empty, and the window is then deleted instead
        // of run.
        if (editor && !editor->Frame->ImageEn->IsEmpty())
            RunEditor(editor);
        else
            delete editor.data();
        Editor = nullptr;
        if (PanelWasVisible)
            ShowPanel();
    });
    Busy = false;
    Guarded([&] { LoadCursors(); });
    ScheduleTrim();
}

void TMainPanel::OpenFile1Click() {
    // Lets the menu close and its area repaint before the open dialog and editor appear, the same
    // pauses the tray uses before a capture.
    ProcessPending(1);
    Pause(150);
    ProcessPending(2);
    OpenFileMenuClick();
}

void TMainPanel::dragEnterEvent(QDragEnterEvent* event) {
    Guarded([&] {
        if (FirstIsFile(DroppedNames(event->mimeData())))
            event->acceptProposedAction();
        else
            event->ignore();
    });
}

void TMainPanel::dragMoveEvent(QDragMoveEvent* event) {
    Guarded([&] {
        if (FirstIsFile(DroppedNames(event->mimeData()))) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    });
}

void TMainPanel::dropEvent(QDropEvent* event) {
    // The names are read before the Guarded call, and the drop is accepted as a copy even when
    // DropFileTargetDrop ignored it or threw.
    const QStringList names = DroppedNames(event->mimeData());
    Guarded([&] { DropFileTargetDrop(names); });
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TMainPanel::DropFileTargetDrop(const QStringList& files) {
    if (!FirstIsFile(files))
        return;
    DroppedFile = files.first();
    // Clears any copy from an earlier drop first, so a stale copy can never be matched to this
    // file by DroppedBytesFor.
    DroppedFileData = QByteArray();
    DroppedFileDate = QDateTime();
    const QDateTime modified = GetFileDateTime(DroppedFile);
    // The age test works both ways through abs: a file modified 30 s ago, or stamped 30 s in the
    // future, is copied; one 90 s old is opened by name. Above 1 GiB nothing is copied.
    if (modified.isValid() && std::abs(modified.secsTo(Now())) < kFreshFileSeconds &&
        GetFileSizeByName(DroppedFile) <= kMaxDropCopyBytes) {
        WaitWhileFileLocked(DroppedFile, [this](int ms) { Pause(ms); });
        QFile file(DroppedFile);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            // A failed or short read keeps nothing, so the file is later opened by name rather
            // than from a partial copy.
            if (file.error() == QFileDevice::NoError && bytes.size() == file.size()) {
                DroppedFileData = std::move(bytes);
                // An empty file still counts as a copy: it is what was dropped.
                if (DroppedFileData.isNull())
                    DroppedFileData = QByteArray("", 0);
                DroppedFileDate = modified;
            }
        }
    }
    // Opening is left to the timer, so the drop handler returns to the drag source before the
    // panel hides and the viewer or editor runs.
    fullPreviewTimer_->start();
}

void TMainPanel::FullPreviewTimerTimer() {
    fullPreviewTimer_->stop();
    Busy = true;
    const bool wasVisible = isVisible();
    Guarded([&] {
        if (wasVisible)
            hide();
        Pause(100);
        // A copied file still opens after the temporary file it came from has been removed.
        if (QFileInfo(DroppedFile).isFile() || !DroppedFileData.isNull()) {
            if (Settings->DropToFullScreenViewer)
                ShowFullScreenViewer(DroppedFile);
            else
                OpenDroppedFileInEditor();
        }
    });
    // The copy is dropped on every path once the file has been shown, so its memory is not held
    // until the next drop.
    DroppedFileData = QByteArray();
    DroppedFileDate = QDateTime();
    if (wasVisible)
        ShowPanel();
    Busy = false;
    Guarded([&] { LoadCursors(); });
    ScheduleTrim();
}

void TMainPanel::OpenDroppedFileInEditor() {
    Busy = true;
    Guarded([&] {
        QPointer<TMainWin> editor = new TMainWin(MakeEditorContext());
        Editor = editor;
        editor->Frame->ImageEn->Clear();
        editor->Frame->OpenImageFile(DroppedFile);
        // OpenImageFile reports failure as an empty image, and the unknown-format message is then
        // shown with no parent window, because the editor is already deleted.
        if (editor->Frame->ImageEn->IsEmpty()) {
            delete editor.data();
            Editor = nullptr;
            env_.Inform(nullptr, QString::fromUtf8(kUnknownFormat));
        } else {
            RunEditor(editor);
        }
        Editor = nullptr;
    });
    Busy = false;
}

void TMainPanel::ShowFullScreenViewer(const QString& fileName) {
    Guarded([&] {
        QString error;
        // When the path matches the last drop, the bytes copied then are decoded instead of the
        // file.
        const QImage image = LoadImageForEditor(fileName, &error, DroppedBytesFor(fileName));
        if (image.isNull()) {
            env_.Inform(nullptr, QString::fromUtf8(kUnknownFormatFromBrowser));
            return;
        }
        if (env_.FullScreenViewer)
            env_.FullScreenViewer(this, image, fileName);
    });
}

} // namespace zc

// The editor's file commands: save as, save selection as, and open. The writing itself is
// the shared save routine's.
#include "editor/EditorImageLoader.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "output/SaveRoutine.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"

#include <QDir>
#include <QFileInfo>

namespace zc {

// Returns the loaded JPEG's estimated quality for reuse as the save setting. It returns -1 when
// there is no file name, the picture was not loaded as JPEG, the file no longer exists, or the
// estimate falls outside 1 to 100.
int TimgFrame::LoadedJpegQuality(const FileNameEnvironment& names) const {
    if (FileName.isEmpty() || LoadedFileType != codecs::FileType::Jpeg || !names.FileExists(FileName))
        return -1;
    const int estimate = EstimateJpegQuality(FileName);
    return estimate >= 1 && estimate <= 100 ? estimate : -1;
}

// The default naming environment, with the frame context's clock and fallback folder put in place
// of its own.
FileNameEnvironment TimgFrame::FileNames() const {
    FileNameEnvironment env = DefaultFileNameEnvironment();
    env.Now = ctx_.Now;
    env.FallbackFolder = ctx_.FallbackFolder;
    return env;
}

int TimgFrame::EstimateJpegQuality(const QString& path) {
    return codecs::EstimateJpegQuality(path);
}

void TimgFrame::PrepareSaveDialog(SaveDialogRequest& r, const QString& title, const QImage& image) {
    PrepareSaveRequest(r, title, image, *settings_);
}

// Marks the main window as having a child dialog for exactly as long as show runs. The flag is
// cleared both on a normal return and when show throws, and the exception is then rethrown.
// Without a main window, only show runs.
void TimgFrame::WithChildDialog(const std::function<void()>& show) {
    if (Window)
        Window->ChildDialogOpen = true;
    try {
        show();
    } catch (...) {
        if (Window)
            Window->ChildDialogOpen = false;
        throw;
    }
    if (Window)
        Window->ChildDialogOpen = false;
}

// The busy holder is taken under Guarded, so if taking it fails the body still runs without it.
// The holder lives until WithBusy returns, that is, until Command(body) has finished.
void TimgFrame::WithBusy(const std::function<void()>& body) {
    std::shared_ptr<void> busy;
    Guarded([&] { busy = ctx_.HoldPanelBusy(); });
    Command(body);
}

void TimgFrame::BntSaveClick() {
    WithBusy([&] { SaveImage(); });
}

// An empty picture only produces a message. Otherwise the dialog is offered a proposed name and
// settings, SaveChosenFile writes the user's choice, and on success the editor takes the written
// file as its picture, file name and format.
void TimgFrame::SaveImage() {
    if (!HasImage()) {
        Inform(QString::fromUtf8(kSaveEmptyImageText));
        return;
    }
    TProgramSettings& s = *settings_;
    SaveDialogRequest r;
    PrepareSaveDialog(r, QStringLiteral("另存为"), ImageEn->Bitmap());
    const FileNameEnvironment names = FileNames();
    // The last save folder is used only while it still exists.
    const QString folder = names.DirExists(s.lastSaveAsPath) ? s.lastSaveAsPath : names.FallbackFolder;
    int estimate = -1;
    if (!FileName.isEmpty()) {
        estimate = LoadedJpegQuality(names);
        // Only a valid estimate replaces the prepared JPEG quality; the same estimate is also
        // handed to SaveChosenFile.
        if (estimate > 0)
            r.Params.jpegQuality = estimate;
        // Example: a picture loaded from another folder as photo.jpg is proposed as photo.jpg
        // inside the last save folder.
        r.FileName = AddTrailingBackslash(folder) + QFileInfo(FileName).fileName();
        // The large preview compares with the file as it lies on disk.
        if (names.FileExists(FileName))
            r.SourceBytes = QFileInfo(FileName).size();
    } else {
        r.FileName = ProposeNewFileName(s, ImageExtensions, names);
        // The suffix test ignores case, so .png and .PNG both get 3 samples when PNG16M is set and
        // 1 otherwise.
        if (QFileInfo(r.FileName).suffix().toUpper() == QLatin1String("PNG"))
            r.Params.samplesPerPixel = s.PNG16M ? 3 : 1;
    }
    bool chosen = false;
    WithChildDialog([&] { chosen = ctx_.SaveDialog(r); });
    // On cancel, the cursors are restored and nothing else changes.
    if (!chosen) {
        ctx_.LoadCursors();
        return;
    }
    r.Image = QImage();
    // Objects still editable travel in the PNG writer's private chunks; other writers ignore them.
    if (const EditableState* kept = Annotations.Find(ImageEn->Bitmap()))
        r.Params.privateChunks = Annotations.Chunks(*kept);
    const ChosenSave saved = SaveChosenFile(ImageEn->Bitmap(), r, s, estimate);
    if (!saved.ok) {
        ctx_.ShowError(QString::fromUtf8(kCannotSaveText));
        return;
    }
    // The editor shows the picture as stored: colour reduction and compression included.
    if (saved.type != codecs::FileType::Pdf) {
        codecs::ImageParams read;
        QString why;
        const QImage stored = LoadImageForEditor(saved.file, &why, nullptr, &read);
        if (!stored.isNull()) {
            ImageEn->SetImage(stored);
            LoadedFileType = read.fileType;
        }
    }
    // The undo lists go below: only the picture shown now can still be edited.
    Annotations.KeepOnly(ImageEn->Bitmap());
    FileName = saved.file;
    if (Window)
        Window->SetFileCaption(QFileInfo(saved.file).fileName());
    s.NewImageSaveFormat = SaveFormatOf(saved.file, ImageExtensions);
    // The undo and redo lists describe the picture as it was before saving, which can differ from
    // the one reloaded.
    ImageEn->Proc().ClearUndo();
    ImageEn->Proc().ClearRedo();
    // The editor closes automatically only when it is visible, the setting asks for it, and the
    // picture was not loaded from a file.
    if (isVisible() && s.AutoCloseEditor && !LoadedFromFile)
        Guarded([&] { window()->close(); });
    ctx_.LoadCursors();
}

// Unlike SaveImage, this leaves the editor's picture, file name and undo lists untouched; only the
// remembered save format can change.
void TimgFrame::SaveSelectiontoFile1Click() {
    Command([&] {
        if (!HasImage() || !ImageEn->Selected())
            return;
        ctx_.LoadCursors();
        TProgramSettings& s = *settings_;
        ImageEn->Proc().Background = Qt::white;
        QImage part = ImageEn->Proc().CopySelection();
        if (part.isNull())
            return;
        // The copied part keeps the picture's resolution, so its printed size matches the
        // original's.
        part.setDotsPerMeterX(ImageEn->Bitmap().dotsPerMeterX());
        part.setDotsPerMeterY(ImageEn->Bitmap().dotsPerMeterY());
        SaveDialogRequest r;
        PrepareSaveDialog(r, QStringLiteral("选定另存为"), part);
        const FileNameEnvironment names = FileNames();
        int estimate = -1;
        if (!FileName.isEmpty()) {
            estimate = LoadedJpegQuality(names);
            if (estimate > 0)
                r.Params.jpegQuality = estimate;
            const QString folder =
                names.DirExists(s.lastSaveAsPath) ? s.lastSaveAsPath : names.FallbackFolder;
            r.FileName = AddTrailingBackslash(folder) + QFileInfo(FileName).fileName();
        } else {
            // A new picture's name comes from the name template, the current time and the
            // extension of the last save format, and that extension is written back as the format.
            const QString ext = SaveExtensionFor(s.NewImageSaveFormat, ImageExtensions);
            s.NewImageSaveFormat = ext;
            r.FileName = ExpandFileNameTemplate(s, names.Now()) + ext;
        }
        bool chosen = false;
        WithChildDialog([&] { chosen = ctx_.SaveDialog(r); });
        if (chosen) {
            r.Image = QImage();
            const ChosenSave saved = SaveChosenFile(part, r, s, estimate, false);
            if (!saved.ok)
                ctx_.ShowError(QString::fromUtf8(kCannotSaveText));
            else
                s.NewImageSaveFormat = SaveFormatOf(saved.file, ImageExtensions);
        }
        ctx_.LoadCursors();
    });
}

void TimgFrame::BntOpenClick() {
    Command([&] {
        OpenDialogRequest r;
        r.Title = QStringLiteral("打开");
        r.Filter = codecs::OpenDialogFilter();
        // The dialog starts in the automatic output folder only if that folder exists.
        if (FileNames().DirExists(settings_->AutoOutputFolder))
            r.StartFolder = settings_->AutoOutputFolder;
        QString path;
        WithChildDialog([&] { path = ctx_.OpenDialog(r); });
        ctx_.LoadCursors();
        const QFileInfo info(path);
        // An empty path, or one that is not an existing file, ends the command without a message.
        if (path.isEmpty() || !info.isFile() || !info.dir().exists())
            return;
        // A failed open is reported only when OpenImageFile left a message in LastOpenError.
        if (!OpenImageFile(path) && !LastOpenError.isEmpty())
            Inform(LastOpenError);
    });
}

} // namespace zc

// Writing the picture: save as (the user's dialog, or the panel's auto-save), save selection
// as, and the open command. Every file is written beside its target and renamed over it only
// once complete, so a failed save leaves no half-written file.
#include "app/Guarded.h"
#include "editor/EditorImageLoader.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "util/OrvikUtils.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace zc {

namespace {

const char* const kEmptyImage = "不能保存一个空图象。";
const char* const kCannotSave = "无法保存文件，它可能是只读的或正被其他程序使用。";
const char* const kNoOutputFolder = "输出文件夹不存在或路径无效! 请首先在设置中纠错此问题。";

double Dpi(int dotsPerMeter) {
    return dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 0;
}

// The writer for the chosen name; a name without a known extension gets the one of the
// chosen filter entry.
codecs::FileType ChosenType(QString& file, const SaveDialogRequest& r) {
    codecs::FileType type = codecs::WriteTypeForExtension(file);
    if (type == codecs::FileType::Unknown) {
        const QString ext = FilterEntryExtensions(r.Filter, r.FilterIndex).value(0);
        if (!ext.isEmpty()) {
            file += ext;
            type = codecs::WriteTypeForExtension(file);
        }
    }
    return type;
}

// Writes `image` to `file`; a name that would leave its folder fails like any other write.
bool WriteFile(const QImage& image, const QString& file, codecs::FileType type,
               const codecs::ImageParams& p) {
    if (!IsPlainFileName(QFileInfo(file).fileName()) || QFileInfo(file).isDir())
        return false;
    return codecs::WriteImage(image, file, type, p);
}

// Step 7 of every save: PDF pages carry JPEG data at quality 90.
void PdfRule(codecs::FileType type, codecs::ImageParams& p) {
    p.pdfCompression = codecs::PdfCompression::Jpeg;
    if (type == codecs::FileType::Pdf)
        p.jpegQuality = 90;
}

QString FolderOf(const QString& file) {
    return QFileInfo(file).absolutePath();
}

QString SaveFormatOf(const QString& file, const QStringList& extensions) {
    const QString suffix = QFileInfo(file).suffix();
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    return !ext.isEmpty() && extensions.contains(ext.toUpper()) ? ext : QStringLiteral(".jpg");
}

} // namespace

int TimgFrame::LoadedJpegQuality(const FileNameEnvironment& names) const {
    if (FileName.isEmpty() || LoadedFileType != codecs::FileType::Jpeg || !names.FileExists(FileName))
        return -1;
    const int estimate = EstimateJpegQuality(FileName);
    return estimate >= 1 && estimate <= 100 ? estimate : -1;
}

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
    r.Filter = codecs::SaveDialogFilter();
    r.Title = title;
    r.Image = image;
    codecs::ImageParams& p = r.Params;
    p.bitsPerSample = 8;
    p.samplesPerPixel = 3;
    if (settings_->JPEGQuality < 10 || settings_->JPEGQuality > 100)
        settings_->JPEGQuality = 90;
    p.jpegQuality = settings_->JPEGQuality;
    p.pdfCompression = codecs::PdfCompression::Jpeg;
    p.dpiX = Dpi(image.dotsPerMeterX());
    p.dpiY = Dpi(image.dotsPerMeterY());
    // The page has the picture's physical size.
    if (!image.isNull() && image.width() > 1 && p.dpiX > 0 && p.dpiY > 0) {
        p.pdfPageWidth = std::round(image.width() / p.dpiX * 72);
        p.pdfPageHeight = std::round(image.height() / p.dpiY * 72);
    }
}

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

void TimgFrame::WithBusy(const std::function<void()>& body) {
    bool busy = false;
    Guarded([&] {
        busy = ctx_.PanelBusy();
        ctx_.SetPanelBusy(true);
    });
    Command(body);
    Guarded([&] { ctx_.SetPanelBusy(busy); });
}

void TimgFrame::BntSaveClick(QObject* sender) {
    const bool fromPanel = sender && sender == ctx_.Panel;
    WithBusy([&] { SaveImage(fromPanel); });
}

bool TimgFrame::AutoSaveImage(QString& file) {
    TProgramSettings& s = *settings_;
    const FileNameEnvironment names = FileNames();
    if (!names.DirExists(s.AutoOutputFolder)) {
        Inform(QString::fromUtf8(kNoOutputFolder));
        Guarded([&] { ctx_.ShowSettings(); });
        return false;
    }
    AutoSaveFormat format = AutoSaveFormatFor(s);
    s.NewImageSaveFormat = format.extension;
    const QString folder = AddTrailingBackslash(s.AutoOutputFolder);
    file = NewFileNameInFolder(s, folder, format.extension, names).trimmed();
    s.lastSaveAsPath = FolderOf(file);
    const QImage& image = ImageEn->Bitmap();
    format.params.dpiX = Dpi(image.dotsPerMeterX());
    format.params.dpiY = Dpi(image.dotsPerMeterY());
    PdfRule(format.type, format.params);
    // A template holding a "/" (settings edited by hand) would write outside the folder.
    const bool inFolder = file.startsWith(folder) && IsPlainFileName(file.mid(folder.size()));
    if (!inFolder || !WriteFile(image, file, format.type, format.params)) {
        ctx_.ShowError(QString::fromUtf8(kCannotSave));
        // The picture exists nowhere else: hand it to the user to save elsewhere.
        Guarded([&] {
            if (ctx_.ShowCaptureInEditor)
                ctx_.ShowCaptureInEditor();
        });
        return false;
    }
    if (s.AutoOutputOpen && names.DirExists(s.AutoOutputFolder)) {
        Guarded([&] { ctx_.OpenFolder(s.AutoOutputFolder); });
        Guarded([&] { ctx_.KeepForeground(); });
    }
    return true;
}

void TimgFrame::SaveImage(bool fromPanel) {
    if (!HasImage()) {
        Inform(QString::fromUtf8(kEmptyImage));
        return;
    }
    TProgramSettings& s = *settings_;
    const bool autoSave = fromPanel && s.CaptureDestination == 3;
    QString file;
    if (autoSave) {
        if (!AutoSaveImage(file))
            return;
    } else {
        SaveDialogRequest r;
        PrepareSaveDialog(r, QStringLiteral("另存为"), ImageEn->Bitmap());
        const FileNameEnvironment names = FileNames();
        const QString folder = names.DirExists(s.lastSaveAsPath) ? s.lastSaveAsPath : names.FallbackFolder;
        int estimate = -1;
        if (!FileName.isEmpty()) {
            estimate = LoadedJpegQuality(names);
            if (estimate > 0)
                r.Params.jpegQuality = estimate;
            r.FileName = AddTrailingBackslash(folder) + QFileInfo(FileName).fileName();
        } else {
            r.FileName = ProposeNewFileName(s, ImageExtensions, names);
            if (QFileInfo(r.FileName).suffix().toUpper() == QLatin1String("PNG"))
                r.Params.samplesPerPixel = s.PNG16M ? 3 : 1;
        }
        bool chosen = false;
        WithChildDialog([&] { chosen = ctx_.SaveDialog(r); });
        if (!chosen) {
            ctx_.LoadCursors();
            return;
        }
        try {
            file = r.FileName.trimmed();
            s.lastSaveAsPath = FolderOf(file);
            const codecs::FileType type = ChosenType(file, r);
            codecs::ImageParams p = r.Params;
            PdfRule(type, p);
            if (type == codecs::FileType::Unknown || !WriteFile(ImageEn->Bitmap(), file, type, p))
                throw std::runtime_error("write failed");
            if (type == codecs::FileType::Jpeg && !(estimate > 0 && p.jpegQuality == estimate))
                s.JPEGQuality = p.jpegQuality;
            if (type == codecs::FileType::Png)
                s.PNG16M = p.bitsPerSample == 8 && p.samplesPerPixel == 3;
            // The editor shows the picture as stored: colour reduction and compression included.
            if (type != codecs::FileType::Pdf) {
                codecs::ImageParams read;
                QString why;
                const QImage stored = LoadImageForEditor(file, &why, nullptr, &read);
                if (!stored.isNull()) {
                    ImageEn->SetImage(stored);
                    LoadedFileType = read.fileType;
                }
            }
        } catch (const imaging::ImageAllocError&) {
            throw;
        } catch (...) {
            ctx_.ShowError(QString::fromUtf8(kCannotSave));
            return;
        }
    }
    FileName = file;
    if (Window)
        Window->SetFileCaption(QFileInfo(file).fileName());
    s.NewImageSaveFormat = SaveFormatOf(file, ImageExtensions);
    ImageEn->Proc().ClearUndo();
    ImageEn->Proc().ClearRedo();
    if (isVisible() && !fromPanel && s.AutoCloseEditor && !LoadedFromFile)
        Guarded([&] { window()->close(); });
    ctx_.LoadCursors();
}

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
            const QString ext = SaveExtensionFor(s.NewImageSaveFormat, ImageExtensions);
            s.NewImageSaveFormat = ext;
            r.FileName = ExpandFileNameTemplate(s, names.Now()) + ext;
        }
        bool chosen = false;
        WithChildDialog([&] { chosen = ctx_.SaveDialog(r); });
        if (chosen) {
            QString file = r.FileName.trimmed();
            s.lastSaveAsPath = FolderOf(file);
            const codecs::FileType type = ChosenType(file, r);
            codecs::ImageParams p = r.Params;
            PdfRule(type, p);
            if (type == codecs::FileType::Unknown || !WriteFile(part, file, type, p)) {
                ctx_.ShowError(QString::fromUtf8(kCannotSave));
            } else {
                if (type == codecs::FileType::Jpeg && !(estimate > 0 && p.jpegQuality == estimate))
                    s.JPEGQuality = p.jpegQuality;
                s.NewImageSaveFormat = SaveFormatOf(file, ImageExtensions);
            }
        }
        ctx_.LoadCursors();
    });
}

void TimgFrame::BntOpenClick() {
    Command([&] {
        OpenDialogRequest r;
        r.Title = QStringLiteral("打开");
        r.Filter = codecs::OpenDialogFilter();
        if (FileNames().DirExists(settings_->AutoOutputFolder))
            r.StartFolder = settings_->AutoOutputFolder;
        QString path;
        WithChildDialog([&] { path = ctx_.OpenDialog(r); });
        ctx_.LoadCursors();
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile() || !info.dir().exists())
            return;
        if (!OpenImageFile(path) && !LastOpenError.isEmpty())
            Inform(LastOpenError);
    });
}

} // namespace zc

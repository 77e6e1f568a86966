/*
 * Fills save-dialog presets from the settings and the picture, finds the writer type of a chosen
 * name, and writes files through codecs::WriteImage after rejecting names that aren't plain file
 * names. SaveChosenFile and AutoSaveImage both end in WriteImageFile. They record the last folder,
 * JPEG quality, PNG depth or save format in TProgramSettings.
 */
#include "output/SaveRoutine.h"

#include "util/OrvikUtils.h"

#include <QFileInfo>

#include <cmath>

namespace zc {
namespace {

double Dpi(int dotsPerMeter) {
    // Not rounded: 3780 dots per metre gives 96.012 dpi.
    return dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 0;
}

QString FolderOf(const QString& file) {
    return QFileInfo(file).absolutePath();
}

} // namespace

void PrepareSaveRequest(SaveDialogRequest& r, const QString& title, const QImage& image,
                        TProgramSettings& s) {
    r.Filter = codecs::SaveDialogFilter();
    r.Title = title;
    r.Image = image;
    codecs::ImageParams& p = r.Params;
    p.bitsPerSample = 8;
    p.samplesPerPixel = 3;
    if (s.JPEGQuality < 10 || s.JPEGQuality > 100)
        s.JPEGQuality = 90;
    p.jpegQuality = s.JPEGQuality;
    p.pdfCompression = codecs::PdfCompression::Jpeg;
    p.dpiX = Dpi(image.dotsPerMeterX());
    p.dpiY = Dpi(image.dotsPerMeterY());
    // The page has the picture's physical size.
    if (!image.isNull() && image.width() > 1 && p.dpiX > 0 && p.dpiY > 0) {
        // The page is in points: 960 px at 96.012 dpi is 9.999 in, times 72 is 719.9, rounded to
        // 720.
        p.pdfPageWidth = std::round(image.width() / p.dpiX * 72);
        p.pdfPageHeight = std::round(image.height() / p.dpiY * 72);
    }
}

codecs::FileType ChosenFileType(QString& file, const SaveDialogRequest& r) {
    codecs::FileType type = codecs::WriteTypeForExtension(file);
    if (type == codecs::FileType::Unknown) {
        // A FilterIndex of 0 or out of range gives no extension, so the type stays Unknown.
        const QString ext = FilterEntryExtensions(r.Filter, r.FilterIndex).value(0);
        if (!ext.isEmpty()) {
            file += ext;
            type = codecs::WriteTypeForExtension(file);
        }
    }
    return type;
}

bool WriteImageFile(const QImage& image, const QString& file, codecs::FileType type, codecs::ImageParams p) {
    if (type == codecs::FileType::Unknown || !IsPlainFileName(QFileInfo(file).fileName()) ||
        QFileInfo(file).isDir())
        return false;
    // params is a copy, so forcing these values leaves the caller's request unchanged.
    p.pdfCompression = codecs::PdfCompression::Jpeg;
    if (type == codecs::FileType::Pdf)
        p.jpegQuality = 90;
    return codecs::WriteImage(image, file, type, p);
}

ChosenSave SaveChosenFile(const QImage& image, const SaveDialogRequest& r, TProgramSettings& s,
                          int loadedQuality, bool rememberPngDepth) {
    ChosenSave out;
    out.file = r.FileName.trimmed();
    // Recorded before the write, so a failed save still moves the last folder.
    s.lastSaveAsPath = FolderOf(out.file);
    out.type = ChosenFileType(out.file, r);
    if (!WriteImageFile(image, out.file, out.type, r.Params))
        return out;
    out.ok = true;
    const codecs::ImageParams& p = r.Params;
    // A quality equal to the loaded file's own is not stored as the new default.
    if (out.type == codecs::FileType::Jpeg && !(loadedQuality > 0 && p.jpegQuality == loadedQuality))
        s.JPEGQuality = p.jpegQuality;
    if (out.type == codecs::FileType::Png && rememberPngDepth)
        s.PNG16M = p.bitsPerSample == 8 && p.samplesPerPixel == 3;
    return out;
}

QString SaveFormatOf(const QString& file, const QStringList& extensions) {
    const QString suffix = QFileInfo(file).suffix();
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    // extensions must hold upper-case entries: "shot.png" matches ".PNG" and returns ".png";
    // "shot" returns ".jpg".
    return !ext.isEmpty() && extensions.contains(ext.toUpper()) ? ext : QStringLiteral(".jpg");
}

AutoSaveResult AutoSaveImage(const QImage& image, TProgramSettings& s, const FileNameEnvironment& names,
                             QString* file) {
    if (!names.DirExists(s.AutoOutputFolder))
        return AutoSaveResult::NoFolder;
    AutoSaveFormat format = AutoSaveFormatFor(s);
    s.NewImageSaveFormat = format.extension;
    const QString folder = AddTrailingBackslash(s.AutoOutputFolder);
    const QString name = NewFileNameInFolder(s, folder, format.extension, names).trimmed();
    if (file)
        *file = name;
    s.lastSaveAsPath = FolderOf(name);
    format.params.dpiX = Dpi(image.dotsPerMeterX());
    format.params.dpiY = Dpi(image.dotsPerMeterY());
    // A template holding a "/" (settings edited by hand) would write outside the folder.
    const bool inFolder = name.startsWith(folder) && IsPlainFileName(name.mid(folder.size()));
    if (!inFolder || !WriteImageFile(image, name, format.type, format.params))
        return AutoSaveResult::WriteFailed;
    return AutoSaveResult::Saved;
}

} // namespace zc

/*
 * Writes a capture to a path the caller gives. It checks, in order, that the extension names a
 * writer, the folder exists, the path isn't a folder and the folder is writable. It then picks the
 * target name and writes with the auto-save presets for that format. Every refusal returns ok
 * false with a message for the user.
 */
#include "output/SaveToPath.h"

#include "output/SaveRoutine.h"
#include "output/UFileTemplate.h"
#include "settings/UProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace zc {
namespace {

// The auto-save's row for the writers it shares with the command line.
int AutoSaveRowFor(codecs::FileType type) {
    // Rows follow the auto-save format list; 3 stands for PNG and is also the fallback.
    switch (type) {
    case codecs::FileType::Bmp:
        return 0;
    case codecs::FileType::Gif:
        return 1;
    case codecs::FileType::Jpeg:
        return 2;
    case codecs::FileType::Tiff:
        return 4;
    case codecs::FileType::Pdf:
        return 5;
    default:
        return 3; // PNG; the other writers take the defaults
    }
}

} // namespace

PathSaveResult SaveCaptureToPath(const QImage& image, const QString& path, bool overwrite,
                                 const TProgramSettings& s) {
    PathSaveResult out;
    const codecs::FileType type = codecs::WriteTypeForExtension(path);
    if (type == codecs::FileType::Unknown) {
        out.error = QStringLiteral("无法从扩展名确定图像格式: %1").arg(path);
        return out;
    }
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        out.error = QStringLiteral("文件夹不存在: %1").arg(folder);
        return out;
    }
    if (target.isDir()) {
        out.error = QStringLiteral("这是一个文件夹: %1").arg(path);
        return out;
    }
    // POSIX access on the folder: writing needs W_OK and entering it needs X_OK.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        out.error = QStringLiteral("无法在此文件夹中写入: %1").arg(folder);
        return out;
    }
    out.file = overwrite ? target.absoluteFilePath()
                         : NonCollidingFileName(target.absoluteFilePath(),
                                                [](const QString& f) { return QFileInfo::exists(f); });
    // Refuses when the name NonCollidingFileName returns still exists.
    if (!overwrite && QFileInfo::exists(out.file)) {
        out.error = QStringLiteral("文件已存在: %1").arg(path);
        return out;
    }
    AutoSaveFormat format = AutoSaveFormatFor(AutoSaveRowFor(type), s.AutoJPEGQuality, s.AutoGIFColor, true);
    const double dpiX = image.dotsPerMeterX() * 0.0254, dpiY = image.dotsPerMeterY() * 0.0254;
    // Without a resolution on both axes, the format's preset dpi stays.
    if (dpiX > 0 && dpiY > 0) {
        format.params.dpiX = dpiX;
        format.params.dpiY = dpiY;
    }
    // out.file is already set, so a failed write still reports which name was tried.
    if (!WriteImageFile(image, out.file, type, format.params)) {
        out.error = QStringLiteral("无法写入文件: %1").arg(out.file);
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace zc

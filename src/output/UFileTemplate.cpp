/*
 * Builds file names from the user's template and picks the auto-save encoding. The template
 * expander substitutes the timestamp fields and one serial run; the settings overload feeds it
 * AutoSerial through NextSerial, so every expansion of a template with "#" uses up a number.
 * NewFileNameInFolder retries with fresh serials while a name is taken, then NonCollidingFileName
 * adds a " (n)" suffix as the last step; ProposeNewFileName chooses the folder and extension
 * around them.
 */
#include "output/UFileTemplate.h"
#include "util/Guarded.h"

#include "settings/UProgramSettings.h"
#include "util/OrvikUtils.h"

#include <QDir>
#include <QFileInfo>

namespace zc {

int NextSerial(int& serial) {
    const int value = serial;
    // Far beyond any real count; wrapping to a negative number would give names with "-".
    if (serial < std::numeric_limits<int>::max())
        ++serial;
    return value;
}

QString ExpandFileNameTemplate(const QString& templ, const QDateTime& now,
                               const std::function<int()>& nextSerial) {
    QString text = templ;
    try {
        // A 14-digit stamp: each field below takes a slice of it, $Y the first four digits, $M the
        // next two, and so on up to $S at positions 12..13; $N is the minutes.
        const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
        const struct {
            const char* field;
            int from, length;
        } fields[] = {{"$Y", 0, 4}, {"$M", 4, 2}, {"$D", 6, 2}, {"$H", 8, 2}, {"$N", 10, 2}, {"$S", 12, 2}};
        for (const auto& f : fields)
            text.replace(QLatin1String(f.field), stamp.mid(f.from, f.length), Qt::CaseInsensitive);
        // The stamp is all digits, so the run found is the template's own; any later "#" stays as
        // literal text.
        const qsizetype p = text.indexOf(QLatin1Char('#'));
        if (p < 0)
            return text;
        qsizetype q = p;
        while (q + 1 < text.size() && text[q + 1] == QLatin1Char('#'))
            ++q;
        const int width = int(q - p + 1);
        // A missing callback counts as serial 1. With "Shot###" and serial 7 the run is three
        // wide, giving "Shot007".
        const QString serial = IntToStrZeroPad(nextSerial ? nextSerial() : 1, width);
        return text.left(p) + serial + text.mid(q + 1, 100);
    } catch (...) {
        LogCaught();
        // On an exception the text comes back with whichever fields were already replaced and no
        // serial.
        return text;
    }
}

QString ExpandFileNameTemplate(TProgramSettings& settings, const QDateTime& now) {
    return ExpandFileNameTemplate(settings.FilenameTemplate, now,
                                  [&] { return NextSerial(settings.AutoSerial); });
}

FileNameEnvironment DefaultFileNameEnvironment() {
    FileNameEnvironment env;
    env.FileExists = [](const QString& path) { return QFileInfo::exists(path); };
    env.DirExists = [](const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); };
    env.FallbackFolder = QDir::homePath();
    return env;
}

QString NonCollidingFileName(const QString& name, const std::function<bool(const QString&)>& exists) {
    if (!exists(name))
        return name;
    // The extension is what follows the last dot of the file part, not of a folder.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at or before the start of the file part is no extension: "dir.x/file" and ".hidden"
    // keep their whole name as the stem.
    if (dot <= slash + 1)
        dot = name.size();
    const QString stem = name.left(dot), ext = name.mid(dot);
    for (int n = 2; n < 100000; ++n) {
        // When "shot.png" is taken the first candidate is "shot (2).png", then "shot (3).png", and
        // so on.
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
        if (!exists(candidate))
            return candidate;
    }
    return name; // not reached in practice; the writer then replaces the file atomically
}

QString NewFileNameInFolder(TProgramSettings& settings, const QString& folder, const QString& extension,
                            const FileNameEnvironment& env) {
    const QString base = AddTrailingBackslash(folder);
    QString name = base + ExpandFileNameTemplate(settings, env.Now()) + extension;
    // Without a "#" a rebuilt name would mostly come out the same, so only the suffix step below
    // resolves a clash.
    if (settings.FilenameTemplate.contains(QLatin1Char('#'))) {
        // Every try takes a serial number; the bound only guards against a file system
        // that claims every name exists.
        for (int tries = 0; tries < 100000 && env.FileExists(name); ++tries)
            name = base + ExpandFileNameTemplate(settings, env.Now()) + extension;
    }
    return NonCollidingFileName(name, env.FileExists);
}

QString SaveExtensionFor(const QString& newImageSaveFormat, const QStringList& imageExtensions) {
    // The list is matched against the setting upper-cased, but the setting is returned as stored.
    return imageExtensions.contains(newImageSaveFormat.toUpper()) ? newImageSaveFormat
                                                                  : QStringLiteral(".jpg");
}

QString ProposeNewFileName(TProgramSettings& settings, const QStringList& imageExtensions,
                           const FileNameEnvironment& env) {
    const QString folder =
        env.DirExists(settings.lastSaveAsPath) ? settings.lastSaveAsPath : env.FallbackFolder;
    const QString extension = SaveExtensionFor(settings.NewImageSaveFormat, imageExtensions);
    // The chosen extension is written back, so an unknown setting is replaced by ".jpg" for good.
    settings.NewImageSaveFormat = extension;
    return NewFileNameInFolder(settings, folder, extension, env);
}

AutoSaveFormat AutoSaveFormatFor(int format, int jpegQuality, int gifColor, bool png16m) {
    using codecs::FileType;
    AutoSaveFormat f;
    // Format 3 and any value outside 0..5 fall to PNG in the default branch.
    switch (format) {
    case 0:
        f.extension = QStringLiteral(".bmp");
        f.type = FileType::Bmp;
        break;
    case 1:
        f.extension = QStringLiteral(".gif");
        f.type = FileType::Gif;
        f.params.samplesPerPixel = 1;
        // An out-of-range colour index gives 8 bits; the JPEG quality below is a value in 10..100,
        // not a list index, and falls back to 90.
        f.params.bitsPerSample = gifColor >= 0 && gifColor <= 6 ? gifColor + 2 : 8;
        break;
    case 2:
        f.extension = QStringLiteral(".jpg");
        f.type = FileType::Jpeg;
        f.params.jpegQuality = jpegQuality >= 10 && jpegQuality <= 100 ? jpegQuality : 90;
        break;
    case 4:
        f.extension = QStringLiteral(".tif");
        f.type = FileType::Tiff;
        break;
    case 5:
        f.extension = QStringLiteral(".pdf");
        f.type = FileType::Pdf;
        f.params.pdfCompression = codecs::PdfCompression::Jpeg;
        f.params.jpegQuality = 90;
        break;
    default:
        f.extension = QStringLiteral(".png");
        f.type = FileType::Png;
        f.params.bitsPerSample = 8;
        f.params.samplesPerPixel = png16m ? 3 : 1;
        break;
    }
    return f;
}

AutoSaveFormat AutoSaveFormatFor(const TProgramSettings& s) {
    return AutoSaveFormatFor(s.AutoOutputFormat, s.AutoJPEGQuality, s.AutoGIFColor, s.AutoPNG16M);
}

bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace zc

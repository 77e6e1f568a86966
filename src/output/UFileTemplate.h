#pragma once
// File names made from the user's template, and the formats of the auto-save. UI-free: the
// clock and the file system's answers come in as parameters.
//
// Template fields: $Y $M $D $H $N $S (any letter case) and the first run of "#", which takes
// the serial number padded with zeros to the run's length.
#include "codecs/ImageCodecs.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace zc {

class TProgramSettings;

// Returns `serial` and advances it by one.
int NextSerial(int& serial);

// Expands `templ` for the time `now`. `nextSerial` is called once, and only when the
// template holds a "#". At most 100 characters after the run of "#" are kept.
QString ExpandFileNameTemplate(const QString& templ, const QDateTime& now,
                               const std::function<int()>& nextSerial);
// The same with the program's settings: FilenameTemplate, and AutoSerial as the counter.
QString ExpandFileNameTemplate(TProgramSettings& settings, const QDateTime& now);

// What a name proposal needs from the outside world.
struct FileNameEnvironment {
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    std::function<bool(const QString&)> FileExists;
    std::function<bool(const QString&)> DirExists;
    // Where a new name goes when the last save folder is gone (the user's home).
    QString FallbackFolder;
};
FileNameEnvironment DefaultFileNameEnvironment();

// `name` itself when no such file exists, else the first free "stem (2).ext", "stem (3).ext"...
// Keeps a capture from replacing an earlier file of the same name.
QString NonCollidingFileName(const QString& name, const std::function<bool(const QString&)>& exists);

// `folder` + expanded template + `extension`; with a "#" in the template, built again (with
// the next serial) while a file of that name exists. Never a name that exists.
QString NewFileNameInFolder(TProgramSettings& settings, const QString& folder, const QString& extension,
                            const FileNameEnvironment& env);

// The save extension the settings ask for: `NewImageSaveFormat` when the editor writes it,
// else ".jpg" (as stored, not upper-cased).
QString SaveExtensionFor(const QString& newImageSaveFormat, const QStringList& imageExtensions);

// The proposal of the save dialog for a new image: in `lastSaveAsPath` (or the fallback
// folder), the save extension (which becomes `NewImageSaveFormat`), a free name.
QString ProposeNewFileName(TProgramSettings& settings, const QStringList& imageExtensions,
                           const FileNameEnvironment& env);

// One row of the auto-save format table.
struct AutoSaveFormat {
    QString extension;
    codecs::FileType type = codecs::FileType::Png;
    codecs::ImageParams params;
};
AutoSaveFormat AutoSaveFormatFor(int autoOutputFormat, int autoJpegQuality, int autoGifColor,
                                 bool autoPng16m);
AutoSaveFormat AutoSaveFormatFor(const TProgramSettings& settings);

// False for a name that would leave its folder or that no file system holds ("/", NUL).
bool IsPlainFileName(const QString& name);

} // namespace zc

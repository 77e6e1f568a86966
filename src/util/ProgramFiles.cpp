#include "util/ProgramFiles.h"

#include "util/OrvikUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace zc {
namespace {

// Info is off unless asked for (QT_LOGGING_RULES="zc.data.info=true"); a missing file warns.
Q_LOGGING_CATEGORY(lcData, "zc.data", QtWarningMsg)

// Relative to the program's folder, from the install rules (the top-level CMakeLists.txt).
#if !defined(ZC_INSTALLED_DATA_DIR) || !defined(ZC_INSTALLED_MODULE_DIR)
#error "the installed data and module folders are set by the build"
#endif

} // namespace

QStringList ProgramFileFolders(const QString& programFolder, ProgramFileKind kind) {
    if (programFolder.isEmpty())
        return {};
    const QString own = AddTrailingBackslash(programFolder);
    const char* installed = kind == ProgramFileKind::Module ? ZC_INSTALLED_MODULE_DIR : ZC_INSTALLED_DATA_DIR;
    const QString other = AddTrailingBackslash(QDir::cleanPath(own + QLatin1String(installed)));
    if (other == own)
        return {own};
    return {own, other};
}

QString FindProgramFile(const QString& programFolder, const QString& name, ProgramFileKind kind) {
    if (name.isEmpty())
        return {};
    for (const QString& folder : ProgramFileFolders(programFolder, kind)) {
        const QString path = folder + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString FindProgramFile(const QString& name, ProgramFileKind kind) {
    // Some work runs before there is an application object (reading an image's text from the
    // command line): the kernel knows the program's file all the same.
    const QString folder =
        QCoreApplication::instance()
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return FindProgramFile(folder, name, kind);
}

void LogProgramFiles(const QString& programFolder) {
    const struct {
        const char* name;
        ProgramFileKind kind;
    } files[] = {{kWatermarkFileName, ProgramFileKind::Data},
                 {kTipsFileName, ProgramFileKind::Data},
                 {kHelpFileName, ProgramFileKind::Data},
                 {kSoundModuleFileName, ProgramFileKind::Module},
                 {kOcrModuleFileName, ProgramFileKind::Module}};
    for (const auto& f : files) {
        const QString name = QString::fromLatin1(f.name);
        const QString path = FindProgramFile(programFolder, name, f.kind);
        if (!path.isEmpty())
            qCInfo(lcData, "%s: %s", f.name, qUtf8Printable(path));
        else
            qCWarning(lcData, "%s is missing (looked in %s)", f.name,
                      qUtf8Printable(ProgramFileFolders(programFolder, f.kind).join(QStringLiteral(", "))));
    }
}

} // namespace zc

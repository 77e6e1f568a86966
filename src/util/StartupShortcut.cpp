/*
 * Locates, creates and removes the autostart entry that starts the program with -Silent. Every
 * function takes a StartupFolders pair, normally from DefaultStartupFolders, and builds the
 * entry's path with StartupShortcutPath. That function returns empty for an unknown folder, and
 * each caller skips such a folder. Creation writes only into the user folder, while the existence
 * check and deletion cover both folders.
 */
#include "util/StartupShortcut.h"

#include "util/OrvikUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zc {

StartupFolders DefaultStartupFolders() {
    return {GetStartupFolder(1), GetStartupFolder(2)};
}

QString StartupShortcutPath(const QString& folder) {
    if (folder.isEmpty())
        return {};
    return AddTrailingBackslash(folder) + QString::fromUtf8(kStartupEntryName);
}

bool StartupOptionAvailable(const StartupFolders& folders) {
    // A non-empty folder string is not enough; the directory must also exist on disk.
    auto isDir = [](const QString& f) { return !f.isEmpty() && QFileInfo(f).isDir(); };
    return isDir(folders.User) || isDir(folders.AllUsers);
}

bool StartupShortcutExists(const StartupFolders& folders) {
    for (const QString& folder : {folders.User, folders.AllUsers}) {
        const QString path = StartupShortcutPath(folder);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return true;
    }
    return false;
}

bool CreateStartupShortcut(const StartupFolders& folders, const QString& programFile, QString* error) {
    // The all-users folder is never written here, so without a user folder the call fails even
    // when the all-users folder exists.
    const QString path = StartupShortcutPath(folders.User);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("the user's autostart folder is unknown");
        return false;
    }
    return CreateShellLink(programFile, path, QStringLiteral("-Silent"), QStringLiteral("Zembrite Capture"),
                           error);
}

void DeleteStartupShortcuts(const StartupFolders& folders) {
    for (const QString& folder : {folders.User, folders.AllUsers}) {
        const QString path = StartupShortcutPath(folder);
        if (!path.isEmpty())
            QFile::remove(path);
    }
}

} // namespace zc

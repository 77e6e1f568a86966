#pragma once
// The start-up entry that starts the program silently when the user logs in: an XDG
// autostart desktop entry in the user's or the all-users autostart folder.
#include <QString>

namespace zc {

inline constexpr const char* kStartupEntryName = "Zembrite Capture.desktop";

struct StartupFolders {
    QString User;     // $XDG_CONFIG_HOME/autostart
    QString AllUsers; // /etc/xdg/autostart
};

// The folders this session uses.
StartupFolders DefaultStartupFolders();
// Folder plus the entry's file name; empty when the folder is unknown.
QString StartupShortcutPath(const QString& folder);
// The option can be offered when at least one of the folders exists.
bool StartupOptionAvailable(const StartupFolders& folders);
// The user's entry exists, or else the all-users one.
bool StartupShortcutExists(const StartupFolders& folders);
// Writes the user's entry: `programFile` with "-Silent". False when it could not be written,
// with the reason in `error` when given; an entry from before may still be there then.
bool CreateStartupShortcut(const StartupFolders& folders, const QString& programFile,
                           QString* error = nullptr);
// Deletes the entry from both folders; failures (no rights) are ignored.
void DeleteStartupShortcuts(const StartupFolders& folders);

} // namespace zc

#pragma once
// The settings the panel lives on: where they are kept, loading them at the start, writing
// them when asked, when the session ends and at exit. A settings file that cannot be read
// gives the defaults; one that cannot be written leaves a log line and the values in memory.
#include "settings/UProgramSettings.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace zc {

class PanelSettingsStore {
  public:
    // Finds the data folder and loads (and repairs) the settings found there.
    PanelSettingsStore(const QString& programFolder, const QString& appDataFolder, int screenDpi,
                       std::function<QDateTime()> now);

    TProgramSettings& Settings() { return *settings_; }
    const TProgramSettings& Settings() const { return *settings_; }
    const QString& ProgramFolder() const { return folders_.ProgramFolder; }
    const QString& DataFolder() const { return folders_.DataFolder; }
    int WindowsVersion() const { return windowsVersion_; }

    // Writes the settings file; false, with a log line, when it could not be written.
    bool Save();
    // The end of the session has just written them: the exit that follows needs not.
    void MarkSavedForEndOfSession();
    // Whether the end of the session wrote them less than 30 s ago.
    bool SavedForEndOfSessionRecently() const;

  private:
    SettingsFolders folders_;
    int windowsVersion_ = -1;
    std::unique_ptr<TProgramSettings> settings_;
    std::function<QDateTime()> now_;
    QDateTime endSessionSave_; // invalid until the session-end save
};

} // namespace zc

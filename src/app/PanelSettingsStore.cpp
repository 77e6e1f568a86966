/*
 * Loads the settings in the constructor inside one try block: first the Windows version code, then
 * the data folder, then the settings file. Afterwards it fills in whatever the block left empty.
 * Save writes through Guarded and warns on failure. The end-of-session mark is a time taken from
 * the injected clock and compared against it on later calls.
 */
#include "app/PanelSettingsStore.h"

#include "util/Guarded.h"
#include "util/OrvikUtils.h"

namespace zc {

PanelSettingsStore::PanelSettingsStore(const QString& programFolder, const QString& appDataFolder,
                                       int screenDpi, std::function<QDateTime()> now)
    : now_(std::move(now)) {
    try {
        windowsVersion_ = GetWindowsVersionCode();
        folders_ = LocateDataFolder(programFolder, appDataFolder, windowsVersion_);
        settings_ = LoadSettings(folders_, windowsVersion_, screenDpi);
    } catch (...) {
        // The panel still comes up, with default settings where they could not be read.
        LogCaught();
    }
    // An exception before LocateDataFolder returned leaves the folders empty, so the caller's
    // program folder stands in.
    if (folders_.ProgramFolder.isEmpty())
        folders_.ProgramFolder = programFolder;
    if (!settings_)
        settings_ = std::make_unique<TProgramSettings>(screenDpi);
}

bool PanelSettingsStore::Save() {
    bool written = false;
    Guarded([&] { written = WriteSettingsFile(*settings_, folders_.DataFolder); });
    if (!written)
        qCWarning(lcSettings, "could not write the settings file in \"%s\"; the settings stay in memory",
                  qUtf8Printable(folders_.DataFolder));
    return written;
}

void PanelSettingsStore::MarkSavedForEndOfSession() {
    endSessionSave_ = now_();
}

bool PanelSettingsStore::SavedForEndOfSessionRecently() const {
    // qAbs counts a clock set back as well. With a save at 12:00:00, a now of 12:00:25 or 11:59:50
    // is recent, but 12:00:31 is not.
    return endSessionSave_.isValid() && qAbs(endSessionSave_.msecsTo(now_())) <= 30 * 1000;
}

} // namespace zc

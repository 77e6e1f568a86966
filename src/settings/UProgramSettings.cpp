/*
 * Builds one key table from the settings key list and routes each per-key read, write, stream and
 * comparison of TProgramSettings through it. It also adds load-time range repairs and the
 * settings-file path. LocateDataFolder picks the folders, and LoadSettings reads a file or falls
 * back to defaults and always repairs. WriteSettingsFile writes the object's stream back to the
 * data folder.
 */
#include "settings/UProgramSettings.h"

#include "util/OrvikUtils.h"
#include "util/PropertyTable.h"

// Messages in "zc.settings" at warning level and above are enabled by default; debug and info
// messages are off unless enabled at run time.
Q_LOGGING_CATEGORY(lcSettings, "zc.settings", QtWarningMsg)

namespace zc {
namespace {

// Each key becomes one entry pairing its name and kind with a pointer to the matching field; the
// default is dropped because the field declarations already carry it.
#define ZC_ENTRY_INT(name, def) {{#name, PropKind::Integer}, &TProgramSettings::name},
#define ZC_ENTRY_BOOL(name, def) {{#name, PropKind::Boolean}, &TProgramSettings::name},
#define ZC_ENTRY_COLOUR(name, def) {{#name, PropKind::Colour}, &TProgramSettings::name},
#define ZC_ENTRY_STRING(name, def) {{#name, PropKind::String}, &TProgramSettings::name},
#define ZC_ENTRY_STYLES(name, def) {{#name, PropKind::FontStyles}, &TProgramSettings::name},
const PropEntry<TProgramSettings> kEntries[] = {
    ZC_PROGRAM_SETTINGS_KEYS(ZC_ENTRY_INT, ZC_ENTRY_BOOL, ZC_ENTRY_COLOUR, ZC_ENTRY_STRING, ZC_ENTRY_STYLES)};
#undef ZC_ENTRY_INT
#undef ZC_ENTRY_BOOL
#undef ZC_ENTRY_COLOUR
#undef ZC_ENTRY_STRING
#undef ZC_ENTRY_STYLES

// ShowNotification, the last, is ours: files written before it simply lack it.
static_assert(std::size(kEntries) == 134, "the settings table has 134 keys");
// Built once at namespace scope; the table-backed members below all delegate to it.
const PropTable kTable(kEntries);

// Same text as the FilenameTemplate default in the key list.
const QString kDefaultTemplate = QStringLiteral("$Y-$M-$D_$H$N$S");

} // namespace

// Only DPI is set here; every other field already holds its declared default, and DPI's declared 0
// is replaced by screenDpi.
TProgramSettings::TProgramSettings(int screenDpi) {
    DPI = screenDpi;
}

std::span<const PropSpec> TProgramSettings::KeyTable() {
    return kTable.Specs();
}

PropValue TProgramSettings::Value(int index) const {
    return kTable.Value(*this, index);
}

void TProgramSettings::SetValue(int index, const PropValue& value) {
    kTable.SetValue(*this, index, value);
}

QByteArray TProgramSettings::ToStream() const {
    return kTable.Write(*this);
}

std::unique_ptr<TProgramSettings> TProgramSettings::FromStream(QByteArrayView data, int screenDpi) {
    auto s = std::make_unique<TProgramSettings>(screenDpi);
    // A failed read discards the partly filled object, so callers get either a fully read object
    // or null.
    if (!kTable.Read(*s, data))
        return nullptr;
    return s;
}

void TProgramSettings::Repair(int windowsVersion, int screenDpi) {
    // Versions 0 to 4 count as old; a negative version does not. Each check only resets a value
    // outside its range. For example, a fresh object's SkinNO of 0 lies outside 1..4 and becomes 3
    // on an old version, 2 otherwise.
    const bool oldWindows = windowsVersion >= 0 && windowsVersion <= 4;
    auto outside = [](std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo || v > hi; };
    if (outside(SkinNO, 1, 4))
        SkinNO = oldWindows ? 3 : 2;
    if (outside(CaptureDestination, 0, 5)) // 5: the recognised text to the clipboard
        CaptureDestination = 0;
    if (outside(DelayBeforeCapture, 0, 600))
        DelayBeforeCapture = 0;
    if (TrimControl(FilenameTemplate).isEmpty())
        FilenameTemplate = kDefaultTemplate;
    if (outside(AutoOutputFormat, 0, 5))
        AutoOutputFormat = 3;
    if (outside(AutoJPEGQuality, 30, 100))
        AutoJPEGQuality = 90;
    if (outside(AutoGIFColor, 0, 6))
        AutoGIFColor = 6;
    if (outside(MagnifierSize, 0, 9))
        MagnifierSize = 9;
    if (outside(MagnifierShape, 0, 2))
        MagnifierShape = 2;
    if (outside(MagnifierRatio, 0, 3))
        MagnifierRatio = 1;
    if (outside(DPI, 10, 5000))
        DPI = screenDpi;
}

bool TProgramSettings::operator==(const TProgramSettings& other) const {
    return kTable.Equal(*this, other);
}

std::int32_t& HotkeyCtrl(TProgramSettings& s, int n) {
    std::int32_t* fields[] = {&s.HotkeyCtrl1, &s.HotkeyCtrl2, &s.HotkeyCtrl3, &s.HotkeyCtrl4,
                              &s.HotkeyCtrl5, &s.HotkeyCtrl6, &s.HotkeyCtrl7, &s.HotkeyCtrl8};
    // n is clamped, so 0 picks slot 1 and 12 picks slot 8; the reference points into s.
    return *fields[std::clamp(n, 1, 8) - 1];
}

std::int32_t& HotkeyCode(TProgramSettings& s, int n) {
    std::int32_t* fields[] = {&s.HotkeyCode1, &s.HotkeyCode2, &s.HotkeyCode3, &s.HotkeyCode4,
                              &s.HotkeyCode5, &s.HotkeyCode6, &s.HotkeyCode7, &s.HotkeyCode8};
    return *fields[std::clamp(n, 1, 8) - 1];
}

} // namespace zc

// ---- the settings file ----

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zc {
namespace {

std::unique_ptr<TProgramSettings> ReadSettingsFile(const QString& path, int screenDpi) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    // A settings file is a few kilobytes; anything huge is not ours.
    if (f.size() > 16 * 1024 * 1024)
        return nullptr;
    // The size check runs before readAll, so an oversized file is never loaded into memory.
    return TProgramSettings::FromStream(f.readAll(), screenDpi);
}

} // namespace

SettingsFolders LocateDataFolder(const QString& programFolder, const QString& appDataFolder,
                                 int windowsVersion) {
    SettingsFolders f;
    f.ProgramFolder = AddTrailingBackslash(programFolder);
    f.DataFolder = f.ProgramFolder;
    // Each early return keeps DataFolder equal to ProgramFolder. The marker is checked first, then
    // an old Windows version (0..4), then an empty or missing application-data folder.
    if (QFileInfo::exists(f.ProgramFolder + QLatin1String(kPortableMarker)))
        return f;
    if (windowsVersion >= 0 && windowsVersion <= 4)
        return f;
    if (appDataFolder.isEmpty() || !QFileInfo(appDataFolder).isDir())
        return f;
    const QString candidate = AddTrailingBackslash(appDataFolder) + QStringLiteral("Zembrite/QVX/");
    if (!QFileInfo(candidate).isDir())
        QDir().mkpath(candidate);
    const QFileInfo info(candidate);
    if (!info.isDir() || !info.isWritable())
        return f;
    f.DataFolder = candidate;
    return f;
}

std::unique_ptr<TProgramSettings> LoadSettings(const SettingsFolders& folders, int windowsVersion,
                                               int screenDpi) {
    std::unique_ptr<TProgramSettings> s;
    const QString dataFile = folders.DataFolder + QLatin1String(kSettingsFileName);
    const QString programFile = folders.ProgramFolder + QLatin1String(kSettingsFileName);
    // A damaged data-folder file does not fall back to the program-folder file.
    if (QFileInfo::exists(dataFile))
        s = ReadSettingsFile(dataFile, screenDpi);
    else if (QFileInfo::exists(programFile))
        s = ReadSettingsFile(programFile, screenDpi);
    // Reached with null when neither file exists or the chosen file fails to read; Repair then
    // runs on the defaults as well.
    if (!s)
        s = std::make_unique<TProgramSettings>(screenDpi);
    s->Repair(windowsVersion, screenDpi);
    return s;
}

bool WriteSettingsFile(const TProgramSettings& settings, const QString& dataFolder) {
    // An empty folder gives false without touching the disk.
    if (dataFolder.isEmpty())
        return false;
    return WriteFileWhole(AddTrailingBackslash(dataFolder) + QLatin1String(kSettingsFileName),
                          settings.ToStream());
}

} // namespace zc

/*
 * Binds every board setting to its stored name and kind in one property table, and routes reading,
 * writing, indexed access and comparison through that table. LoadBoardSettings looks for the
 * data-folder file first, then the program-folder file, reads it whole through FromStream and
 * falls back to defaults. SaveBoardSettings writes only into the data folder. TextToShadowSpec and
 * ShadowSpecToText convert the shadow strings kept in the string keys.
 */
#include "settings/UTextBoardSettings.h"

#include "util/OrvikUtils.h"
#include "util/PropertyTable.h"

#include <QFile>
#include <QFileInfo>

namespace zc {
namespace {

// Each key becomes a name, a kind and a pointer to its member. The default argument is ignored
// here because the member's own initializer in the class supplies it.
#define ZC_ENTRY_INT(name, def) {{#name, PropKind::Integer}, &TTextBoardSettings::name},
#define ZC_ENTRY_BOOL(name, def) {{#name, PropKind::Boolean}, &TTextBoardSettings::name},
#define ZC_ENTRY_COLOUR(name, def) {{#name, PropKind::Colour}, &TTextBoardSettings::name},
#define ZC_ENTRY_STRING(name, def) {{#name, PropKind::String}, &TTextBoardSettings::name},
const PropEntry<TTextBoardSettings> kEntries[] = {
    ZC_BOARD_SETTINGS_KEYS(ZC_ENTRY_INT, ZC_ENTRY_BOOL, ZC_ENTRY_COLOUR, ZC_ENTRY_STRING)};
#undef ZC_ENTRY_INT
#undef ZC_ENTRY_BOOL
#undef ZC_ENTRY_COLOUR
#undef ZC_ENTRY_STRING

// Adding or removing a key in the list fails the build until this count is updated to match.
static_assert(std::size(kEntries) == 60, "the board settings have 60 keys");
const PropTable kTable(kEntries);

std::unique_ptr<TTextBoardSettings> ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    // The file is about a kilobyte; anything huge is not ours.
    if (f.size() > 1024 * 1024)
        return nullptr;
    return TTextBoardSettings::FromStream(f.readAll());
}

// Any piece that is not a base-10 integer becomes 3: "x" gives 3 and "12" gives 12.
int PieceOr3(const QString& piece) {
    bool ok = false;
    const int v = piece.toInt(&ok, 10);
    return ok ? v : 3;
}

} // namespace

std::span<const PropSpec> TTextBoardSettings::KeyTable() {
    return kTable.Specs();
}

PropValue TTextBoardSettings::Value(int index) const {
    return kTable.Value(*this, index);
}

void TTextBoardSettings::SetValue(int index, const PropValue& value) {
    kTable.SetValue(*this, index, value);
}

QByteArray TTextBoardSettings::ToStream() const {
    return kTable.Write(*this);
}

std::unique_ptr<TTextBoardSettings> TTextBoardSettings::FromStream(QByteArrayView data) {
    auto s = std::make_unique<TTextBoardSettings>();
    if (!kTable.Read(*s, data))
        return nullptr;
    return s;
}

bool TTextBoardSettings::operator==(const TTextBoardSettings& other) const {
    return kTable.Equal(*this, other);
}

TShadowSpec TextToShadowSpec(const QString& text) {
    TShadowSpec s; // offsets 3 and 3, radius 4, intensity 80
    // Each field is set only once its own comma is found. So "2,2,3,80" gives 2, 2, 3, 80, but
    // "5,7" sets only OffsetX to 5 and leaves OffsetY 3, Radius 4 and Intensity 80.
    int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return s;
    s.OffsetX = PieceOr3(text.left(comma));
    // Only up to 100 characters after each comma are carried on to the later pieces.
    QString rest = text.mid(comma + 1, 100);
    comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0)
        return s;
    s.OffsetY = PieceOr3(rest.left(comma));
    rest = rest.mid(comma + 1, 100);
    comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0)
        return s;
    s.Radius = PieceOr3(rest.left(comma));
    // The last piece runs to the end of the text, and if it is not an integer Intensity becomes 3,
    // not 80.
    s.Intensity = PieceOr3(rest.mid(comma + 1));
    return s;
}

QString ShadowSpecToText(const TShadowSpec& spec) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(spec.OffsetX)
        .arg(spec.OffsetY)
        .arg(spec.Radius)
        .arg(spec.Intensity);
}

std::unique_ptr<TTextBoardSettings> LoadBoardSettings(const SettingsFolders& folders) {
    std::unique_ptr<TTextBoardSettings> s;
    const QString dataFile = AddTrailingBackslash(folders.DataFolder) + QLatin1String(kBoardSettingsFileName);
    const QString programFile =
        AddTrailingBackslash(folders.ProgramFolder) + QLatin1String(kBoardSettingsFileName);
    // A data-folder file that exists wins even when it cannot be read, and the program-folder file
    // is then not tried.
    if (!folders.DataFolder.isEmpty() && QFileInfo::exists(dataFile))
        s = ReadFile(dataFile);
    else if (!folders.ProgramFolder.isEmpty() && QFileInfo::exists(programFile))
        s = ReadFile(programFile);
    if (!s)
        s = std::make_unique<TTextBoardSettings>();
    return s;
}

// An empty data folder fails before anything is written, and the program folder is never a target.
bool SaveBoardSettings(const TTextBoardSettings& settings, const QString& dataFolder, QString* error) {
    if (dataFolder.isEmpty()) {
        if (error)
            *error = QStringLiteral("no data folder");
        return false;
    }
    return WriteFileWhole(AddTrailingBackslash(dataFolder) + QLatin1String(kBoardSettingsFileName),
                          settings.ToStream(), error);
}

} // namespace zc

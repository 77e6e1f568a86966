#include "settings/UTextBoardSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <variant>

namespace zc {
namespace {

using Member = std::variant<std::int32_t TTextBoardSettings::*, bool TTextBoardSettings::*,
                            QString TTextBoardSettings::*>;

struct KeyEntry {
    PropSpec spec;
    Member member;
};

#define ZC_ENTRY_INT(name, def) {{#name, PropKind::Integer}, &TTextBoardSettings::name},
#define ZC_ENTRY_BOOL(name, def) {{#name, PropKind::Boolean}, &TTextBoardSettings::name},
#define ZC_ENTRY_COLOUR(name, def) {{#name, PropKind::Colour}, &TTextBoardSettings::name},
#define ZC_ENTRY_STRING(name, def) {{#name, PropKind::String}, &TTextBoardSettings::name},
const KeyEntry kEntries[] = {
    ZC_BOARD_SETTINGS_KEYS(ZC_ENTRY_INT, ZC_ENTRY_BOOL, ZC_ENTRY_COLOUR, ZC_ENTRY_STRING)};
#undef ZC_ENTRY_INT
#undef ZC_ENTRY_BOOL
#undef ZC_ENTRY_COLOUR
#undef ZC_ENTRY_STRING

constexpr int kKeyCount = int(std::size(kEntries));
static_assert(std::size(kEntries) == 60, "the board settings have 60 keys");

const std::array<PropSpec, kKeyCount> kSpecs = [] {
    std::array<PropSpec, kKeyCount> a{};
    for (int i = 0; i < kKeyCount; ++i)
        a[size_t(i)] = kEntries[i].spec;
    return a;
}();

QString WithSlash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

std::unique_ptr<TTextBoardSettings> ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    // The file is about a kilobyte; anything huge is not ours.
    if (f.size() > 1024 * 1024)
        return nullptr;
    return TTextBoardSettings::FromStream(f.readAll());
}

int PieceOr3(const QString& piece) {
    bool ok = false;
    const int v = piece.toInt(&ok, 10);
    return ok ? v : 3;
}

} // namespace

std::span<const PropSpec> TTextBoardSettings::KeyTable() {
    return kSpecs;
}

PropValue TTextBoardSettings::Value(int index) const {
    return std::visit([this](auto m) -> PropValue { return this->*m; }, kEntries[index].member);
}

void TTextBoardSettings::SetValue(int index, const PropValue& value) {
    std::visit(
        [&](auto m) {
            using T = std::decay_t<decltype(this->*m)>;
            if (auto p = std::get_if<T>(&value))
                this->*m = *p;
        },
        kEntries[index].member);
}

QByteArray TTextBoardSettings::ToStream() const {
    std::vector<PropValue> values;
    values.reserve(kKeyCount);
    for (int i = 0; i < kKeyCount; ++i)
        values.push_back(Value(i));
    return WritePropertyStream(ClassName, kSpecs, values);
}

std::unique_ptr<TTextBoardSettings> TTextBoardSettings::FromStream(QByteArrayView data) {
    auto records = ReadPropertyStream(data, ClassName, kSpecs);
    if (!records)
        return nullptr;
    auto s = std::make_unique<TTextBoardSettings>();
    for (const auto& r : *records)
        s->SetValue(r.index, r.value);
    return s;
}

bool TTextBoardSettings::operator==(const TTextBoardSettings& other) const {
    for (int i = 0; i < kKeyCount; ++i)
        if (Value(i) != other.Value(i))
            return false;
    return true;
}

TShadowSpec TextToShadowSpec(const QString& text) {
    TShadowSpec s; // offsets 3 and 3, radius 4, intensity 80
    int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return s;
    s.OffsetX = PieceOr3(text.left(comma));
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
    const QString dataFile = WithSlash(folders.DataFolder) + QLatin1String(kBoardSettingsFileName);
    const QString programFile = WithSlash(folders.ProgramFolder) + QLatin1String(kBoardSettingsFileName);
    if (!folders.DataFolder.isEmpty() && QFileInfo::exists(dataFile))
        s = ReadFile(dataFile);
    else if (!folders.ProgramFolder.isEmpty() && QFileInfo::exists(programFile))
        s = ReadFile(programFile);
    if (!s)
        s = std::make_unique<TTextBoardSettings>();
    return s;
}

bool SaveBoardSettings(const TTextBoardSettings& settings, const QString& dataFolder) {
    if (dataFolder.isEmpty())
        return false;
    QSaveFile file(WithSlash(dataFolder) + QLatin1String(kBoardSettingsFileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = settings.ToStream();
    // A flush that fails on a full disk must not let commit() rename a cut-short copy.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace zc

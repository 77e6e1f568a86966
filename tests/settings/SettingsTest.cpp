/*
 * Checks the program settings store against a hand-written key table, tests the range repairs
 * applied after loading, and checks that damaged or unopenable files fall back to defaults. It
 * also covers where the data folder is placed, and checks that saving leaves either the old file
 * or the new one. Test files are made by serialising a default TProgramSettings with one field
 * changed, written into temporary folders, and read back through LoadSettings or FromStream. The
 * last test runs a separate writer program and kills it part-way through its saves.
 */
#include "common/FileSizeLimit.h"
#include "settings/UProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace zc;

namespace {

// An assert in a void helper ends only this helper, not the test; QFile's destructor flushes and
// closes the file.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// content that was written.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A settings file holding one changed value, for the load tests.
QByteArray FileWith(void (*change)(TProgramSettings&)) {
    TProgramSettings s(96);
    change(s);
    return s.ToStream();
}

// The stored key table, transcribed by hand into a fixture; every row of the code's table
// must match it in place, name, type and default.
struct KeyRow {
    QString name, type, value;
};

// Reads the fixture named by ZC_SETTINGS_KEYS and skips blank lines and lines starting with #.
// Columns are split on whitespace as name, type and value; the rest of the line is rejoined with
// single spaces, so a quoted value keeps its words but runs of spaces shrink to one. Returns empty
// if the file cannot be opened, which the row-count assert reports.
std::vector<KeyRow> TranscribedKeys() {
    std::vector<KeyRow> rows;
    QFile f(QStringLiteral(ZC_SETTINGS_KEYS));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList cols = line.split(QRegularExpression("\\s+"));
        rows.push_back({cols.value(0), cols.value(1), cols.mid(2).join(' ')});
    }
    return rows;
}

// A value as text with its kind, so a Boolean default of 1 does not pass for an integer.
std::string Show(const PropValue& v) {
    if (auto i = std::get_if<std::int32_t>(&v))
        return "int " + std::to_string(*i);
    if (auto b = std::get_if<bool>(&v))
        return *b ? "bool true" : "bool false";
    return "text \"" + std::get<QString>(v).toStdString() + "\"";
}

// Turns a fixture value into the PropValue the code should hold. An integer "screen" means the
// given DPI; colours are named constants or numbers with a C-style prefix (base 0); strings lose
// their surrounding quotes; styles OR their members, so "[fsBold,fsItalic]" gives fsBold|fsItalic
// and "[]" gives 0. Returns nullopt for anything else, which fails that row.
std::optional<PropValue> Expected(const KeyRow& row, int screenDpi) {
    const QString& v = row.value;
    bool ok = false;
    if (row.type == "integer") {
        if (v == "screen")
            return screenDpi;
        const int n = v.toInt(&ok);
        return ok ? std::optional<PropValue>(n) : std::nullopt;
    }
    if (row.type == "boolean" && (v == "True" || v == "False"))
        return v == "True";
    if (row.type == "colour") {
        const std::map<QString, std::int32_t> named = {
            {"clRed", 0x0000FF}, {"clBlue", 0xFF0000}, {"clWhite", 0xFFFFFF}};
        if (auto it = named.find(v); it != named.end())
            return it->second;
        const int n = v.toInt(&ok, 0);
        return ok ? std::optional<PropValue>(n) : std::nullopt;
    }
    if (row.type == "string" && v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
        return v.mid(1, v.size() - 2);
    if (row.type == "styles" && v.startsWith('[') && v.endsWith(']')) {
        const std::map<QString, std::int32_t> members = {{"fsBold", fsBold},
                                                         {"fsItalic", fsItalic},
                                                         {"fsUnderline", fsUnderline},
                                                         {"fsStrikeOut", fsStrikeOut}};
        std::int32_t set = 0;
        for (const QString& m : v.mid(1, v.size() - 2).split(',', Qt::SkipEmptyParts)) {
            auto it = members.find(m.trimmed());
            if (it == members.end())
                return std::nullopt;
            set |= it->second;
        }
        return set;
    }
    return std::nullopt;
}

const char* KindName(PropKind kind) {
    switch (kind) {
    case PropKind::Integer:
        return "integer";
    case PropKind::Boolean:
        return "boolean";
    case PropKind::Colour:
        return "colour";
    case PropKind::String:
        return "string";
    case PropKind::FontStyles:
        return "styles";
    }
    // Reached only for a value outside the listed kinds, and it matches no fixture type.
    return "?";
}

} // namespace

// Compares row by row, in order, the name, the kind and the default of a settings object built
// with DPI 144. A default tied to the screen therefore shows 144 and cannot pass by coinciding
// with 96.
TEST(Settings, EveryKeyMatchesTheTranscribedTable) {
    const std::vector<KeyRow> rows = TranscribedKeys();
    const auto table = TProgramSettings::KeyTable();
    // A different count means the fixture was missing or read only in part.
    ASSERT_EQ(rows.size(), 134u) << "the fixture could not be read whole";
    ASSERT_EQ(table.size(), rows.size());
    const int screenDpi = 144; // not the constructor's fallback of 96
    const TProgramSettings s(screenDpi);
    for (size_t i = 0; i < rows.size(); ++i) {
        const KeyRow& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i + 1) + " " + row.name.toStdString());
        EXPECT_EQ(QString::fromLatin1(table[i].name.data(), qsizetype(table[i].name.size())), row.name);
        EXPECT_EQ(KindName(table[i].kind), row.type.toStdString());
        const std::optional<PropValue> expected = Expected(row, screenDpi);
        ASSERT_TRUE(expected) << "unreadable default " << row.value.toStdString();
        // Comparing through Show makes the kind count as well as the value.
        EXPECT_EQ(Show(s.Value(int(i))), Show(*expected));
    }
}

// Each case writes a file with one changed value, loads it as at start, and checks the repair.
// Boundary pairs mark the ranges: delay 0..600 and JPEG quality 30..100. A template that is empty
// after dropping spaces and control characters becomes the default, while an ideographic space or
// " #" is kept untrimmed. A DPI of 9 takes the screen value passed to LoadSettings, which is 110.
TEST(Settings, RepairTable) {
    struct Case {
        const char* what;
        void (*set)(TProgramSettings&);
        bool (*check)(const TProgramSettings&);
    } cases[] = {
        {"skin 0 → 2", [](TProgramSettings& s) { s.SkinNO = 0; },
         [](const TProgramSettings& s) { return s.SkinNO == 2; }},
        {"skin 4 stays", [](TProgramSettings& s) { s.SkinNO = 4; },
         [](const TProgramSettings& s) { return s.SkinNO == 4; }},
        {"destination 7 → 0", [](TProgramSettings& s) { s.CaptureDestination = 7; },
         [](const TProgramSettings& s) { return s.CaptureDestination == 0; }},
        {"delay 600 stays", [](TProgramSettings& s) { s.DelayBeforeCapture = 600; },
         [](const TProgramSettings& s) { return s.DelayBeforeCapture == 600; }},
        {"delay 601 → 0", [](TProgramSettings& s) { s.DelayBeforeCapture = 601; },
         [](const TProgramSettings& s) { return s.DelayBeforeCapture == 0; }},
        {"delay −1 → 0", [](TProgramSettings& s) { s.DelayBeforeCapture = -1; },
         [](const TProgramSettings& s) { return s.DelayBeforeCapture == 0; }},
        {"blank template", [](TProgramSettings& s) { s.FilenameTemplate = "   "; },
         [](const TProgramSettings& s) { return s.FilenameTemplate == "$Y-$M-$D_$H$N$S"; }},
        {"template of control characters is blank",
         [](TProgramSettings& s) { s.FilenameTemplate = "\t\x01 \x1f"; },
         [](const TProgramSettings& s) { return s.FilenameTemplate == "$Y-$M-$D_$H$N$S"; }},
        {"ideographic space is not blank",
         [](TProgramSettings& s) { s.FilenameTemplate = QStringLiteral("\u3000"); },
         [](const TProgramSettings& s) { return s.FilenameTemplate == QStringLiteral("\u3000"); }},
        {"' #' kept untrimmed", [](TProgramSettings& s) { s.FilenameTemplate = " #"; },
         [](const TProgramSettings& s) { return s.FilenameTemplate == " #"; }},
        {"format 6 → 3", [](TProgramSettings& s) { s.AutoOutputFormat = 6; },
         [](const TProgramSettings& s) { return s.AutoOutputFormat == 3; }},
        {"jpeg 29 → 90", [](TProgramSettings& s) { s.AutoJPEGQuality = 29; },
         [](const TProgramSettings& s) { return s.AutoJPEGQuality == 90; }},
        {"jpeg 30 stays", [](TProgramSettings& s) { s.AutoJPEGQuality = 30; },
         [](const TProgramSettings& s) { return s.AutoJPEGQuality == 30; }},
        {"jpeg 100 stays", [](TProgramSettings& s) { s.AutoJPEGQuality = 100; },
         [](const TProgramSettings& s) { return s.AutoJPEGQuality == 100; }},
        {"jpeg 101 → 90", [](TProgramSettings& s) { s.AutoJPEGQuality = 101; },
         [](const TProgramSettings& s) { return s.AutoJPEGQuality == 90; }},
        {"gif 7 → 6", [](TProgramSettings& s) { s.AutoGIFColor = 7; },
         [](const TProgramSettings& s) { return s.AutoGIFColor == 6; }},
        {"magnifier size 10 → 9", [](TProgramSettings& s) { s.MagnifierSize = 10; },
         [](const TProgramSettings& s) { return s.MagnifierSize == 9; }},
        {"magnifier shape 3 → 2", [](TProgramSettings& s) { s.MagnifierShape = 3; },
         [](const TProgramSettings& s) { return s.MagnifierShape == 2; }},
        {"magnifier ratio −1 → 1", [](TProgramSettings& s) { s.MagnifierRatio = -1; },
         [](const TProgramSettings& s) { return s.MagnifierRatio == 1; }},
        {"dpi 9 → screen", [](TProgramSettings& s) { s.DPI = 9; },
         [](const TProgramSettings& s) { return s.DPI == 110; }},
        {"dpi 5000 stays", [](TProgramSettings& s) { s.DPI = 5000; },
         [](const TProgramSettings& s) { return s.DPI == 5000; }},
        {"others untouched", [](TProgramSettings& s) { s.JPEGQuality = 500; },
         [](const TProgramSettings& s) { return s.JPEGQuality == 500; }},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        // Through the file, as at start: load, then repair.
        WriteFile(dir.filePath("qvx.db"), FileWith(c.set));
        // Both folders point at the same temporary folder, so the loader finds qvx.db wherever it
        // looks.
        const SettingsFolders folders{dir.path() + "/", dir.path() + "/"};
        auto s = LoadSettings(folders, -1, 110);
        EXPECT_TRUE(c.check(*s)) << c.what;
    }
    TProgramSettings old(96);
    old.SkinNO = 0;
    // Called directly with 4 as its first argument, Repair turns skin 0 into 3 instead of the 2
    // seen above.
    old.Repair(4, 96); // on the oldest systems the skin falls back to 3
    EXPECT_EQ(old.SkinNO, 3);
}

// Garbage, half a good file, an empty file, or a good four-byte start followed by a length byte of
// 16 and a foreign 16-character name: each gives defaults, with JPEGQuality at 90 rather than the
// 55 of the good program-folder copy.
TEST(Settings, DamagedFilesGiveRepairedDefaults) {
    QTemporaryDir dir;
    const SettingsFolders folders{dir.path() + "/prog/", dir.path() + "/"};
    QDir().mkpath(folders.ProgramFolder);
    const QByteArray good = FileWith([](TProgramSettings& s) { s.JPEGQuality = 55; });
    const QByteArray damaged[] = {QByteArray("garbage"), good.left(good.size() / 2), QByteArray(),
                                  good.left(4) + QByteArray(1, char(16)) + "TSomethingElse12"};
    for (const QByteArray& bytes : damaged) {
        WriteFile(dir.filePath("qvx.db"), bytes);
        // A good program-folder file is not a fallback for a damaged data-folder file.
        WriteFile(folders.ProgramFolder + "qvx.db", good);
        auto s = LoadSettings(folders, -1, 96);
        EXPECT_EQ(s->JPEGQuality, 90);
        EXPECT_EQ(s->SkinNO, 2); // repaired
    }
    // A file that cannot be opened (a folder in its place) also gives defaults.
    QFile::remove(dir.filePath("qvx.db"));
    // A folder named qvx.db cannot be opened as a file, and the load still returns defaults.
    QDir().mkpath(dir.filePath("qvx.db"));
    EXPECT_EQ(LoadSettings(folders, -1, 96)->JPEGQuality, 90);
}

// LocateDataFolder prefers config/Zembrite/QVX/ and creates it. It falls back to the program
// folder when the configuration folder is missing or empty, when the third argument is 3, when the
// folder cannot be written, or when Portable.db exists beside the program. Each result ends with a
// slash.
TEST(Settings, DataFolderLocation) {
    QTemporaryDir root;
    const QString prog = root.filePath("prog");
    const QString config = root.filePath("config");
    QDir().mkpath(prog);
    QDir().mkpath(config);

    // The configuration folder gets Zembrite/QVX/, created on the way.
    SettingsFolders f = LocateDataFolder(prog, config, -1);
    EXPECT_EQ(f.ProgramFolder, prog + "/");
    EXPECT_EQ(f.DataFolder, config + "/Zembrite/QVX/");
    EXPECT_TRUE(QFileInfo(f.DataFolder).isDir());

    // Missing configuration folder, or an old system: beside the program.
    EXPECT_EQ(LocateDataFolder(prog, root.filePath("nope"), -1).DataFolder, prog + "/");
    EXPECT_EQ(LocateDataFolder(prog, "", -1).DataFolder, prog + "/");
    EXPECT_EQ(LocateDataFolder(prog, config, 3).DataFolder, prog + "/");

    // An unwritable configuration folder: beside the program (root ignores modes, so skip then).
    if (geteuid() != 0) {
        const QString ro = root.filePath("ro");
        QDir().mkpath(ro + "/Zembrite/QVX");
        ::chmod(QFile::encodeName(ro + "/Zembrite/QVX").constData(), 0555);
        EXPECT_EQ(LocateDataFolder(prog, ro, -1).DataFolder, prog + "/");
        ::chmod(QFile::encodeName(ro + "/Zembrite/QVX").constData(), 0755);
    }

    // Portable.db beside the program wins, whatever it holds.
    WriteFile(prog + "/Portable.db", "");
    EXPECT_EQ(LocateDataFolder(prog, config, -1).DataFolder, prog + "/");
}

// f is computed before the configuration folder exists and is not used; g is computed after it is
// created, so g's data folder is config/Zembrite/QVX/. Loading through g reads the program-folder
// copy (42), since the data folder has no file yet. The save goes to the data folder, and the next
// load prefers that new file (43).
TEST(Settings, ProgramFolderFileIsReadAndTheFirstSaveGoesToTheDataFolder) {
    QTemporaryDir root;
    const QString prog = root.filePath("prog") + "/";
    QDir().mkpath(prog);
    const QByteArray old = FileWith([](TProgramSettings& s) { s.JPEGQuality = 42; });
    WriteFile(prog + "qvx.db", old);
    const SettingsFolders f = LocateDataFolder(prog, root.filePath("config"), -1);
    QDir().mkpath(root.filePath("config"));
    const SettingsFolders g = LocateDataFolder(prog, root.filePath("config"), -1);
    Q_UNUSED(f);
    auto s = LoadSettings(g, -1, 96);
    EXPECT_EQ(s->JPEGQuality, 42);
    s->JPEGQuality = 43;
    ASSERT_TRUE(WriteSettingsFile(*s, g.DataFolder));
    EXPECT_EQ(ReadFile(prog + "qvx.db"), old); // left unchanged
    EXPECT_EQ(LoadSettings(g, -1, 96)->JPEGQuality, 43);
}

// With Portable.db present the data folder is the program folder, so the configuration copy (11)
// is neither read nor written.
TEST(Settings, PortableKeepsBothReadingAndWritingBesideTheProgram) {
    QTemporaryDir root;
    const QString prog = root.filePath("prog") + "/";
    QDir().mkpath(prog);
    QDir().mkpath(root.filePath("config/Zembrite/QVX"));
    WriteFile(root.filePath("config/Zembrite/QVX/qvx.db"),
              FileWith([](TProgramSettings& s) { s.JPEGQuality = 11; }));
    WriteFile(prog + "qvx.db", FileWith([](TProgramSettings& s) { s.JPEGQuality = 77; }));
    WriteFile(prog + "Portable.db", "anything");
    const SettingsFolders f = LocateDataFolder(prog, root.filePath("config"), -1);
    auto s = LoadSettings(f, -1, 96);
    EXPECT_EQ(s->JPEGQuality, 77);
    s->JPEGQuality = 78;
    ASSERT_TRUE(WriteSettingsFile(*s, f.DataFolder));
    EXPECT_EQ(TProgramSettings::FromStream(ReadFile(prog + "qvx.db"), 96)->JPEGQuality, 78);
    EXPECT_EQ(
        TProgramSettings::FromStream(ReadFile(root.filePath("config/Zembrite/QVX/qvx.db")), 96)->JPEGQuality,
        11);
}

// An empty folder name or a missing folder makes the write fail without creating anything. Under a
// 512-byte file-size limit, the 2000-character field makes the write fail, yet the earlier file
// stays byte-identical and no temporary file remains beside it.
TEST(Settings, FailedWriteIsReportedAndLeavesNoFile) {
    QTemporaryDir dir;
    TProgramSettings s(96);
    EXPECT_FALSE(WriteSettingsFile(s, ""));

    // A folder that does not exist is not created for the file.
    EXPECT_FALSE(WriteSettingsFile(s, dir.filePath("missing/")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));

    // The disk fills up while the file is written (a file size limit the process cannot
    // pass, which binds root too): the old file stays whole and no partial copy is left.
    TProgramSettings old(96);
    old.AutoSerial = 1111;
    ASSERT_TRUE(WriteSettingsFile(old, dir.path()));
    const QByteArray before = ReadFile(dir.filePath("qvx.db"));
    s.AutoOutputFolder = QString(2000, 'x');
    EXPECT_FALSE(test::WithFileSizeLimit(512, [&] { return WriteSettingsFile(s, dir.path()); }));
    EXPECT_EQ(ReadFile(dir.filePath("qvx.db")), before);
    // Hidden entries are listed too, so a leftover dot-named temporary file would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"qvx.db"});
}

// A writer process is killed at random moments while it saves again and again; the file
// on disk must always be one of the two versions it alternates between.
TEST(Settings, KilledWhileSavingLeavesOldOrNewFile) {
    QTemporaryDir dir;
    TProgramSettings a(96), b(96);
    a.AutoSerial = 1111;
    b.AutoSerial = 2222;
    b.AutoOutputFolder = QString(2000, 'b'); // a larger file widens the window for a torn write
    ASSERT_TRUE(WriteSettingsFile(a, dir.path()));
    auto* rng = QRandomGenerator::global();
    // Each of 25 rounds starts the writer on the folder and kills it with SIGKILL after 20 to 79
    // ms, since bounded(60) gives 0 to 59.
    for (int round = 0; round < 25; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(ZC_SETTINGS_STRESS), {dir.path()});
        ASSERT_TRUE(writer.waitForStarted(5000));
        // Let it write for a random while, then kill it without warning.
        QThread::msleep(20 + rng->bounded(60));
        ::kill(pid_t(writer.processId()), SIGKILL);
        writer.waitForFinished(5000);
        // A torn or cut-short file makes FromStream return null, so a non-null result holding one
        // of the two serials shows that the file on disk was replaced whole.
        auto back = TProgramSettings::FromStream(ReadFile(dir.filePath("qvx.db")), 96);
        ASSERT_NE(back, nullptr) << "round " << round;
        EXPECT_TRUE(back->AutoSerial == 1111 || back->AutoSerial == 2222);
    }
    // No temporary files pile up beyond the one that may have been cut short.
    EXPECT_LE(QDir(dir.path()).entryList(QDir::Files).size(), 26);
}

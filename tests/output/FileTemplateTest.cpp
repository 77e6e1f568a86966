// File names from templates: fields, the serial run, the cut after it, the collision loop and
// the rule that a capture never replaces an existing file; the auto-save format table.
#include "output/SaveDialogRequest.h"
#include "output/UFileTemplate.h"
#include "settings/UProgramSettings.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace zc;

namespace {

const QDateTime kWhen(QDate(2006, 6, 18), QTime(19, 3, 26));

// serialAfter is the counter's value once the expansion has finished.
struct ExpandCase {
    const char* templ;
    int serial;
    const char* expected;
    int serialAfter;
};

// Field letters work in either case. A run of '#' becomes the serial zero-padded to the run's
// width, but is never cut (123456 in five '#'), and only the first run is replaced ("a#b#" gives
// "a7b#"). In "$Y$$M" the lone '$' stays and "$M" still expands. A template without '#' leaves the
// counter alone.
TEST(FileTemplate, ExpansionTable) {
    const ExpandCase cases[] = {
        {"$Y-$M-$D_$H$N$S", 5, "2006-06-18_190326", 5},
        {"$y-$m-$d_$h$n$s", 5, "2006-06-18_190326", 5},
        {"屏幕截图#####", 32, "屏幕截图00032", 33},
        {"屏幕截图#####", 123456, "屏幕截图123456", 123457},
        {"a#b#", 7, "a7b#", 8},
        {"#", 0, "0", 1},
        {"$Y$$M#x", 3, "2006$063x", 4},
        {"no fields", 9, "no fields", 9},
    };
    for (const ExpandCase& c : cases) {
        int serial = c.serial;
        const QString got =
            ExpandFileNameTemplate(QString::fromUtf8(c.templ), kWhen, [&] { return NextSerial(serial); });
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.templ;
        EXPECT_EQ(serial, c.serialAfter) << c.templ;
    }
}

TEST(FileTemplate, AtMostAHundredCharactersAfterTheRun) {
    const QString tail = QString(120, QLatin1Char('x'));
    int serial = 1;
    // The 120 characters after the serial run are cut to 100, while text before the run is kept
    // whole.
    const QString got = ExpandFileNameTemplate("abc###" + tail, kWhen, [&] { return NextSerial(serial); });
    EXPECT_EQ(got, "abc001" + QString(100, QLatin1Char('x')));
    // Before the run nothing is cut.
    EXPECT_EQ(ExpandFileNameTemplate(tail + "#", kWhen, [] { return 4; }), tail + "4");
}

// 001 and 002 exist, so the loop takes 003, and AutoSerial ends at 4, one past the serial used.
TEST(FileTemplate, CollisionLoopTakesTheNextFreeSerial) {
    TProgramSettings s;
    s.FilenameTemplate = "img_###";
    s.AutoSerial = 1;
    const QSet<QString> present{"/out/img_001.png", "/out/img_002.png"};
    FileNameEnvironment env;
    env.Now = [] { return kWhen; };
    env.FileExists = [&](const QString& p) { return present.contains(p); };
    env.DirExists = [](const QString&) { return true; };
    EXPECT_EQ(NewFileNameInFolder(s, "/out", ".png", env), "/out/img_003.png");
    EXPECT_EQ(s.AutoSerial, 4);
}

TEST(FileTemplate, WithoutSerialAnExistingFileIsNeverReplaced) {
    TProgramSettings s;
    s.FilenameTemplate = "$Y-$M-$D_$H$N$S";
    QSet<QString> present{"/out/2006-06-18_190326.png", "/out/2006-06-18_190326 (2).png"};
    FileNameEnvironment env;
    env.Now = [] { return kWhen; };
    env.FileExists = [&](const QString& p) { return present.contains(p); };
    // With no serial, " (n)" is added from 2 up: the base name and (2) both exist, so the result
    // is (3). The folder's trailing slash is not doubled.
    EXPECT_EQ(NewFileNameInFolder(s, "/out/", ".png", env), "/out/2006-06-18_190326 (3).png");
    EXPECT_EQ(s.AutoSerial, 1) << "no serial is taken without '#'";
    // Dots in folder names are not extensions.
    present = {"/a.b/name"};
    // The suffix goes after the whole last path part, because the dot only occurs in the folder.
    EXPECT_EQ(NonCollidingFileName("/a.b/name", env.FileExists), "/a.b/name (2)");
}

// The folder is lastSaveAsPath if it exists, otherwise FallbackFolder. A writable extension keeps
// its case, while an unknown one becomes ".jpg" and is written back to the settings. The serial
// carries over from shot1 to shot2.
TEST(FileTemplate, ProposalFolderAndExtension) {
    TProgramSettings s;
    s.FilenameTemplate = "shot#";
    s.AutoSerial = 1;
    FileNameEnvironment env;
    env.Now = [] { return kWhen; };
    env.FileExists = [](const QString&) { return false; };
    env.DirExists = [](const QString& p) { return p == "/saved"; };
    env.FallbackFolder = "/home/user";
    const QStringList writable = codecs::ImageExtensions();
    s.lastSaveAsPath = "/saved";
    s.NewImageSaveFormat = ".PNG";
    EXPECT_EQ(ProposeNewFileName(s, writable, env), "/saved/shot1.PNG");
    s.lastSaveAsPath = "/gone";
    s.NewImageSaveFormat = ".xyz";
    EXPECT_EQ(ProposeNewFileName(s, writable, env), "/home/user/shot2.jpg");
    EXPECT_EQ(s.NewImageSaveFormat, ".jpg");
}

// Colour index 0 gives 2 bits, and 6 or the out-of-range 9 gives 8. JPEG quality 15 is kept, while
// 9 and 101 fall back to 90. Other formats report 90. PNG with the switch off has one sample, and
// the unknown format 17 becomes PNG.
TEST(FileTemplate, AutoSaveFormatTable) {
    using codecs::FileType;
    struct Case {
        int format, jpeg, gif;
        bool png16m;
        const char* ext;
        FileType type;
        int bits, samples, quality;
    } cases[] = {
        {0, 90, 6, true, ".bmp", FileType::Bmp, 8, 3, 90},
        {1, 90, 0, true, ".gif", FileType::Gif, 2, 1, 90}, // 4 colours
        {1, 90, 6, true, ".gif", FileType::Gif, 8, 1, 90}, // 256 colours
        {1, 90, 9, true, ".gif", FileType::Gif, 8, 1, 90}, // out of range: 256
        {2, 15, 6, true, ".jpg", FileType::Jpeg, 8, 3, 15},
        {2, 9, 6, true, ".jpg", FileType::Jpeg, 8, 3, 90},
        {2, 101, 6, true, ".jpg", FileType::Jpeg, 8, 3, 90},
        {3, 40, 6, true, ".png", FileType::Png, 8, 3, 90},
        {3, 40, 6, false, ".png", FileType::Png, 8, 1, 90},
        {4, 40, 6, true, ".tif", FileType::Tiff, 8, 3, 90},
        {5, 40, 6, true, ".pdf", FileType::Pdf, 8, 3, 90},
        {17, 40, 6, false, ".png", FileType::Png, 8, 1, 90},
    };
    for (const Case& c : cases) {
        const AutoSaveFormat f = AutoSaveFormatFor(c.format, c.jpeg, c.gif, c.png16m);
        EXPECT_EQ(f.extension, c.ext) << c.format;
        EXPECT_EQ(f.type, c.type) << c.format;
        EXPECT_EQ(f.params.bitsPerSample, c.bits) << c.format << " gif " << c.gif;
        EXPECT_EQ(f.params.samplesPerPixel, c.samples) << c.format;
        EXPECT_EQ(f.params.jpegQuality, c.quality) << c.format << " jpeg " << c.jpeg;
    }
}

TEST(FileTemplate, NamesThatLeaveTheFolderAreRefused) {
    // Empty names, names with '/', "." and ".." are refused, and so is an embedded NUL; spaces,
    // parentheses and non-ASCII characters are accepted.
    for (const char* bad : {"", "a/b", "..", "."})
        EXPECT_FALSE(IsPlainFileName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(IsPlainFileName(QStringLiteral("a") + QChar(0)));
    EXPECT_TRUE(IsPlainFileName("屏幕截图 (2).png"));
}

TEST(SaveDialogFilter, EntriesAndExtensions) {
    const QString f = codecs::SaveDialogFilter();
    // Filter entry 10 lists both TIFF extensions. The extension match ignores case, a file with no
    // extension gives entry 0, and entry 12 yields no extensions.
    EXPECT_EQ(FilterEntryExtensions(f, 10), (QStringList{".tif", ".tiff"}));
    EXPECT_EQ(FilterIndexForFile(f, "/x/a.TIFF"), 10);
    EXPECT_EQ(FilterIndexForFile(f, "/x/a.pdf"), 11);
    EXPECT_EQ(FilterIndexForFile(f, "/x/a"), 0);
    EXPECT_TRUE(FilterEntryExtensions(f, 12).isEmpty());
}

} // namespace

// Where the program's shipped files are found: beside the program first, then in the installed
// folders relative to it.
#include "util/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// PREFIX/bin (the program's folder), PREFIX/share/zembrite-capture, PREFIX/lib/zembrite-capture.
struct Prefix {
    // Each Prefix owns a fresh temporary tree, removed again when it goes out of scope, so the
    // cases of one test never see each other's files.
    QTemporaryDir dir;
    // The trailing separators let the tests append a file name directly, as in p.bin +
    // "ZBLogo.png".
    QString bin = dir.filePath("bin/");
    QString share = dir.filePath("share/zembrite-capture/");
    QString lib = dir.filePath("lib/zembrite-capture/");
    Prefix() {
        for (const QString& f : {bin, share, lib})
            QDir().mkpath(f);
    }
    // An empty file is enough, since only its existence is looked up. ASSERT_TRUE here returns
    // from Put alone, not from the calling test.
    static void Put(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST(ProgramFiles, TheProgramsFolderFirstThenTheInstalledFolderOfTheKind) {
    struct Case {
        const char* name;
        bool besideProgram, inShare, inLib;
        ProgramFileKind kind;
        // The enumerators double as indices into the folders array built per case: None is 0 and
        // selects the empty QString.
        enum { None, Bin, Share, Lib } expected;
    } cases[] = {
        {"beside the program only", true, false, false, ProgramFileKind::Data, Case::Bin},
        {"installed data only", false, true, false, ProgramFileKind::Data, Case::Share},
        {"both: the portable copy wins", true, true, false, ProgramFileKind::Data, Case::Bin},
        {"nowhere", false, false, false, ProgramFileKind::Data, Case::None},
        {"data is not looked for among modules", false, false, true, ProgramFileKind::Data, Case::None},
        {"installed module", false, true, true, ProgramFileKind::Module, Case::Lib},
        {"module beside the program wins", true, false, true, ProgramFileKind::Module, Case::Bin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefix p;
        if (c.besideProgram)
            Prefix::Put(p.bin + "ZBLogo.png");
        if (c.inShare)
            Prefix::Put(p.share + "ZBLogo.png");
        if (c.inLib)
            Prefix::Put(p.lib + "ZBLogo.png");
        // Kept in the same order as the enum, so Case::Share picks folders[2] and the expected
        // path becomes p.share + "ZBLogo.png".
        const QString folders[] = {QString(), p.bin, p.share, p.lib};
        const QString expected = c.expected == Case::None ? QString() : folders[c.expected] + "ZBLogo.png";
        EXPECT_EQ(FindProgramFile(p.bin, "ZBLogo.png", c.kind), expected);
        // The folder may come without its trailing separator.
        EXPECT_EQ(FindProgramFile(p.dir.filePath("bin"), "ZBLogo.png", c.kind), expected);
    }
}

TEST(ProgramFiles, OnlyFilesCountAndNothingIsFoundWithoutAFolderOrName) {
    Prefix p;
    // A directory named like the file must be passed over, so the search goes on to the share
    // folder.
    QDir().mkpath(p.bin + "Tips.db"); // a folder of that name
    Prefix::Put(p.share + "Tips.db");
    EXPECT_EQ(FindProgramFile(p.bin, "Tips.db"), p.share + "Tips.db");
    EXPECT_EQ(FindProgramFile(QString(), "Tips.db"), QString());
    EXPECT_EQ(FindProgramFile(p.bin, QString()), QString());
    // With no program folder there is nowhere to look, so the folder list is empty.
    EXPECT_TRUE(ProgramFileFolders(QString(), ProgramFileKind::Data).isEmpty());
    // Data is searched in bin then share and modules in bin then lib, which is why data placed
    // only under lib is never found.
    EXPECT_EQ(ProgramFileFolders(p.bin, ProgramFileKind::Data), (QStringList{p.bin, p.share}));
    EXPECT_EQ(ProgramFileFolders(p.bin, ProgramFileKind::Module), (QStringList{p.bin, p.lib}));
}

} // namespace

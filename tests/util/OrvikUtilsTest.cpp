/*
 * Tests utility routines one at a time, each with its own inputs and, where files are involved,
 * its own temporary folder: number and text formatting, hotkey codes and their names, computer and
 * user names, finding the monitor at a point, file size, time and locking, replacing a file whole,
 * autostart desktop entries, and corner-colour transparency. The desktop-entry tests read a
 * written entry back as a launcher would, through three helpers: EntryValue finds a key's value,
 * UnescapeDesktopString undoes string escapes, and SplitExec separates the quoted program from its
 * arguments. The locking, permission and link tests rely on POSIX calls: fork, flock, chmod and
 * geteuid.
 */
#include "util/OrvikUtils.h"
#include "common/FileSizeLimit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace zc;

TEST(OrvikUtils, TextRoutines) {
    EXPECT_EQ(IntToStrZeroPad(7, 3), "007");
    EXPECT_EQ(IntToStrZeroPad(1234, 3), "1234");
    EXPECT_EQ(IntToStrZeroPad(0, 0), "0");

    EXPECT_EQ(ColorToHexRGB(0x0080FF), "FF8000"); // red 255, green 128, blue 0
    EXPECT_EQ(ColorToHexRGB(0xFFFFFF), "FFFFFF");
    // The low byte is red and is written first, so a 1 in the low byte leads the text as "01".
    EXPECT_EQ(ColorToHexRGB(0x000001), "010000");

    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash("/tmp/"), "/tmp/");
    EXPECT_EQ(AddTrailingBackslash("/tmp"), "/tmp/");

    // An empty argument leaves its placeholder as it stands (%2% here), and a placeholder that
    // occurs twice is replaced both times.
    EXPECT_EQ(ReplaceMessageArgs("a %1% b %2% c %3% %1%", "X", "", "Z"), "a X b %2% c Z X");
    EXPECT_EQ(ReplaceMessageArgs("%2%", "", "Y", ""), "Y");

    // The string holds seven characters: the NUL between b and c becomes a space, and the three
    // NULs at the end are dropped.
    EXPECT_EQ(CleanNulChars(QString::fromUtf16(u"ab\0c\0\0", 7)), "ab c");

    EXPECT_TRUE(IsIntegerText("42"));
    EXPECT_TRUE(IsIntegerText(" -7 "));
    EXPECT_FALSE(IsIntegerText("4.2"));
    EXPECT_FALSE(IsIntegerText(""));
    // Every character is a digit, but the value is too large for a 32-bit int, so it is refused.
    EXPECT_FALSE(IsIntegerText("99999999999"));

    // Trailing zeros are trimmed from the result: 2.5 with two digits gives "2.5", not "2.50", and
    // 72.0 gives "72" with no point.
    EXPECT_EQ(RoundFloatText(2.5000, 15, 2), "2.5");
    EXPECT_EQ(RoundFloatText(1.0 / 3.0, 15, 3), "0.333");
    EXPECT_EQ(RoundFloatText(72.0, 15, 2), "72");
}

// Zero, print screen, the digits, the capital letters and 0x70 to 0x7B come back unchanged; any
// other code, negatives included, comes back as 0x50.
TEST(OrvikUtils, HotkeyCodesAndTexts) {
    struct Case {
        int code, valid;
    } cases[] = {
        {0, 0},       {VK_SNAPSHOT, VK_SNAPSHOT},
        {'0', '0'},   {'9', '9'},
        {'A', 'A'},   {'Z', 'Z'},
        {0x70, 0x70}, {0x7B, 0x7B},
        {0x7C, 0x50}, // F13
        {0x2D, 0x50}, {'a', 0x50},
        {-1, 0x50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidHotkeyCode(c.code), c.valid) << c.code;

    EXPECT_EQ(HotkeyToText(MOD_SHIFT, VK_SNAPSHOT), "Shift+PrtSc");
    EXPECT_EQ(HotkeyToText(MOD_CONTROL | MOD_ALT, 'A'), "Ctrl+Alt+A");
    // Shift is written before Ctrl, whatever order the modifier bits are given in.
    EXPECT_EQ(HotkeyToText(MOD_CONTROL | MOD_SHIFT, VK_SNAPSHOT), "Shift+Ctrl+PrtSc");
    EXPECT_EQ(HotkeyToText(0, VK_SNAPSHOT), "PrtSc");
    EXPECT_EQ(HotkeyToText(0, 0x7B), "F12");
    // A zero key or a key outside the allowed set gives the no-key text, whatever modifiers are
    // held.
    EXPECT_EQ(HotkeyToText(MOD_ALT, 0), "(无)");
    EXPECT_EQ(HotkeyToText(MOD_ALT, 0x7C), "(无)");

    EXPECT_EQ(HotkeyToShortCut(MOD_CONTROL | MOD_ALT, 'A'), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    EXPECT_EQ(HotkeyToShortCut(MOD_SHIFT, VK_SNAPSHOT), QKeySequence(Qt::SHIFT | Qt::Key_Print));
    EXPECT_TRUE(HotkeyToShortCut(0, 0).isEmpty());
}

TEST(OrvikUtils, ComputerAndUserNamesComeFromTheSystem) {
    // The computer and user a caption names: the host name cut to 15 characters, and the
    // user the program runs as, who owns the files it creates.
    EXPECT_EQ(GetComputerNameText(), QSysInfo::machineHostName().left(15));
    QTemporaryDir dir;
    QFile mine(dir.filePath("mine"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();
    EXPECT_FALSE(GetUserNameText().isEmpty());
    // A file just created is owned by the user the test runs as, so the two names agree only when
    // the name comes from that user.
    EXPECT_EQ(GetUserNameText(), QFileInfo(mine.fileName()).owner());
}

TEST(OrvikUtils, MonitorAtPointCountsRightAndBottomEdgesInside) {
    const QRect one[] = {QRect(0, 0, 1920, 1080)};
    const QRect two[] = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        int x, y, index;
    } cases[] = {
        {0, 0, 0},       {1919, 500, 0},  {1920, 500, 0}, // x = Right of the first monitor: still the first
        {1921, 500, 1},  {3200, 1024, 1}, {3201, 0, 0},   // outside all: 0
        {2500, 1050, 0},                                  // below the shorter monitor
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonitorIndexAtPoint(c.x, c.y, two), c.index) << c.x << "," << c.y;
    // With one monitor, a point outside it still gives index 0.
    EXPECT_EQ(MonitorIndexAtPoint(5000, 5000, one), 0);
    EXPECT_EQ(MonitorRectAtPoint(2000, 10, two), two[1]);
    // Right and bottom count as inside: 1920 = 0 + 1920 is in, 1921 is out.
    EXPECT_TRUE(PointInRectIncl(1920, 1080, one[0]));
    EXPECT_FALSE(PointInRectIncl(1921, 1080, one[0]));
}

TEST(OrvikUtils, Files) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.bin");
    // A missing file reports size -1 and an invalid time, not an error.
    EXPECT_EQ(GetFileSizeByName(path), -1);
    EXPECT_FALSE(GetFileDateTime(path).isValid());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    EXPECT_EQ(GetFileSizeByName(path), 5);
    EXPECT_TRUE(GetFileDateTime(path).isValid());
    EXPECT_FALSE(IsFileLocked(path));
    EXPECT_FALSE(IsFileLocked(dir.filePath("missing")));

    // Another process holding an exclusive lock makes it "locked"; waiting gives up after 5 tries.
    int pipeFd[2];
    // The pipe makes the parent wait until the child holds the lock, so the check at 582 cannot
    // run before flock.
    ASSERT_EQ(pipe(pipeFd), 0);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        ::flock(fd, LOCK_EX);
        char c = 1;
        [[maybe_unused]] auto n = ::write(pipeFd[1], &c, 1);
        ::pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(::read(pipeFd[0], &c, 1), 1);
    EXPECT_TRUE(IsFileLocked(path));
    int sleeps = 0;
    // The sleep is passed in as a callback, so five waits of 1000 ms are counted without the test
    // waiting five seconds.
    WaitWhileFileLocked(path, [&](int ms) {
        EXPECT_EQ(ms, 1000);
        ++sleeps;
    });
    EXPECT_EQ(sleeps, 5);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The lock went with the killed and reaped child, so there is no wait now.
    sleeps = 0;
    WaitWhileFileLocked(path, [&](int) { ++sleeps; });
    EXPECT_EQ(sleeps, 0);
    // A name that matches no file gives no wait either.
    WaitWhileFileLocked(dir.filePath("a?.bin"), [&](int) { ++sleeps; });
    EXPECT_EQ(sleeps, 0);
}

TEST(OrvikUtils, WholeWriteReplacesTheFileAndSweepsOnlyStaleParts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("shot.png");
    // Creates a one-byte file whose modification time is ageSecs in the past; the sweep tells
    // stale part files from live ones by that time.
    const auto make = [](const QString& name, int ageSecs) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush(); // a write left in the buffer would stamp the time again at close
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs), QFileDevice::FileModificationTime);
    };
    make(path, 0);
    ::chmod(QFile::encodeName(path).constData(), 0640);
    make(path + ".zc-part-Ab12Cd", 3600);                 // a save killed an hour ago
    make(path + ".zc-part-Xy98Zw", 0);                    // a save that may still be running
    make(path + ".backup", 3600);                         // the user's own, whatever its name looks like
    make(dir.filePath("other.png.zc-part-Qq11Qq"), 3600); // another file's: not this save's business

    ASSERT_TRUE(WriteFileWhole(path, "new bytes"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new bytes");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the old file's permissions are kept";
    // Hidden is included so that a leftover hidden file would also show up in the list.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{"other.png.zc-part-Qq11Qq", "shot.png", "shot.png.backup",
                                 "shot.png.zc-part-Xy98Zw"}));

    // Through a link the target changes and the link stays a link.
    const QString link = dir.filePath("link.png");
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(WriteFileWhole(link, "via link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile t(path);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), "via link");

    // A folder that does not exist: a reason, no file.
    QString why;
    EXPECT_FALSE(WriteFileWhole(dir.filePath("missing/shot.png"), "x", &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(OrvikUtils, ShellLinkIsAnAutostartEntry) {
    QTemporaryDir dir;
    const QString link = dir.filePath("autostart/Zembrite Capture.desktop");
    ASSERT_TRUE(CreateShellLink("/opt/zc dir/zembrite-capture", link, "-Silent", "Screen capture"));
    QFile f(link);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // A program path with a space is quoted in Exec, while Path holds the program's folder
    // unquoted.
    EXPECT_TRUE(text.contains("Exec=\"/opt/zc dir/zembrite-capture\" -Silent\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Path=/opt/zc dir\n"));
    // An empty program path is refused.
    EXPECT_FALSE(CreateShellLink("", link, "", ""));
}

namespace {

// A string value as a desktop entry's reader sees it, its escapes undone.
QString UnescapeDesktopString(const QString& value) {
    // A backslash at the very end is kept as it is; an escape other than n, t, r or s yields the
    // next character itself, so a double backslash gives one backslash and \s gives a space.
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        out += next == 'n'   ? QChar('\n')
               : next == 't' ? QChar('\t')
               : next == 'r' ? QChar('\r')
               : next == 's' ? QChar(' ')
                             : next;
    }
    return out;
}

// The program and the rest of an Exec value, read as a launcher does: string escapes, then
// field codes, then the quoted first argument.
std::pair<QString, QString> SplitExec(const QString& value) {
    // The order matters: a literal % in a path is written as %% so that a launcher does not read
    // it as a field code such as %u, and that is undone only after the string escapes.
    const QString line = UnescapeDesktopString(value).replace("%%", "%");
    // An Exec that does not begin with a quote gives an empty program, so the comparison at 719
    // fails.
    if (!line.startsWith('"'))
        return {};
    QString program;
    qsizetype i = 1;
    // Inside the quotes a backslash takes the next character literally; the loop stops at the
    // closing quote.
    for (; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        program += line[i];
    }
    // For the value "\"/p\" -Silent" this gives "/p" and " -Silent"; without a closing quote, i
    // reaches the end and the rest is empty.
    return {program, line.mid(i + 1)};
}

// Returns the value of the first line that begins with key and '=', so a longer key that only
// begins the same way does not match; empty when there is none.
QString EntryValue(const QString& text, const QString& key) {
    for (const QString& line : text.split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return {};
}

} // namespace

// Whatever the program's path holds, the launcher starts that program with "-Silent", and
// Debian's validator accepts the entry.
TEST(OrvikUtils, ShellLinkNamesAnyProgramPathExactly) {
    // The validator is optional: when it is not installed, only the read-back checks run.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // The paths carry a space, a literal percent, backslashes, shell and quote characters, a
    // newline and a tab, and non-ASCII text.
    const char* paths[] = {
        "/opt/zc dir/zembrite-capture",         "/opt/100%u/zembrite-capture",
        "/opt/a\\b\\\\c/zembrite-capture",      "/opt/$HOME \"q\" `ls`/zembrite-capture",
        "/opt/new\nline\ttab/zembrite-capture", "/opt/屏幕捕捉/zembrite-capture",
    };
    for (const char* p : paths) {
        const QString program = QString::fromUtf8(p);
        SCOPED_TRACE(p);
        QTemporaryDir dir;
        const QString link = dir.filePath("Zembrite Capture.desktop");
        ASSERT_TRUE(CreateShellLink(program, link, "-Silent", "Zembrite Capture"));
        QFile f(link);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        const auto [exec, rest] = SplitExec(EntryValue(text, "Exec"));
        EXPECT_EQ(exec, program) << text.toStdString();
        EXPECT_EQ(rest, " -Silent");
        // Path is not quoted, so only string escapes are undone before comparing it.
        EXPECT_EQ(UnescapeDesktopString(EntryValue(text, "Path")), QFileInfo(program).absolutePath());
        if (!validator.isEmpty()) {
            QProcess v;
            v.start(validator, {link});
            ASSERT_TRUE(v.waitForFinished(10000));
            EXPECT_EQ(v.exitCode(), 0) << v.readAllStandardOutput().toStdString() << text.toStdString();
        }
    }
}

// An entry from an earlier start-up choice is still there when the new one cannot be
// written: the write's own failure is what counts, and the old entry is left as it was.
TEST(OrvikUtils, ShellLinkReportsItsOwnFailedWriteOverAnOldEntry) {
    const struct {
        const char* how;
        bool needsNonRoot; // root writes into any folder whatever its mode
        std::function<bool(const std::function<bool()>&, const QString& folder)> failing;
    } cases[] = {
        {"full disk", false,
         [](const std::function<bool()>& write, const QString&) {
             // The write is run under a 16-byte file-size limit, which stands in for a full disk.
             return test::WithFileSizeLimit(16, write);
         }},
        {"read-only folder", true,
         [](const std::function<bool()>& write, const QString& folder) {
             const QByteArray f = QFile::encodeName(folder);
             ::chmod(f.constData(), 0555);
             const bool ok = write();
             ::chmod(f.constData(), 0755);
             return ok;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Root would write into the read-only folder anyway, so that case is skipped when running
        // as root.
        if (c.needsNonRoot && geteuid() == 0)
            continue;
        QTemporaryDir dir;
        const QString folder = dir.filePath("autostart");
        const QString link = folder + "/Zembrite Capture.desktop";
        ASSERT_TRUE(QDir().mkpath(folder));
        const QByteArray old = "[Desktop Entry]\nExec=/old/place/zembrite-capture -Silent\n";
        ASSERT_TRUE(WriteFileWhole(link, old));

        QString why;
        EXPECT_FALSE(c.failing(
            [&] { return CreateShellLink("/opt/zc/zembrite-capture", link, "-Silent", "", &why); }, folder));
        EXPECT_FALSE(why.isEmpty());
        QFile f(link);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The old entry's bytes are unchanged after the failed write.
        EXPECT_EQ(f.readAll(), old);
    }
}

// The fill colour turns transparent and the top-left pixel stays opaque, so the corner colour is
// not read from the top-left pixel.
TEST(OrvikUtils, CornerColourBecomesTransparent) {
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(QColor(10, 20, 30));
    img.setPixel(0, 0, qRgb(1, 2, 3));
    MakeCornerColorTransparent(img);
    EXPECT_EQ(qAlpha(img.pixel(2, 1)), 0);
    EXPECT_EQ(qAlpha(img.pixel(1, 0)), 0);
    EXPECT_EQ(img.pixel(0, 0), qRgba(1, 2, 3, 255));
    QImage empty;
    // A null image is left null.
    MakeCornerColorTransparent(empty);
    EXPECT_TRUE(empty.isNull());
}

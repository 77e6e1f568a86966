/*
 * Small helpers used across the program: text trimming and formatting, configuration and autostart
 * folders, desktop-entry writing, lock probes, whole-file saves, hot-key translation, host and
 * user names, monitor lookup and corner-colour transparency. CreateShellLink writes its entry
 * through WriteFileWhole, so an entry is either replaced whole or left alone. WriteFileWhole first
 * clears part files left by killed saves, then writes a fresh part file beside the target and
 * renames it over the target. The three hot-key routines share the key ranges of ValidHotkeyCode.
 * MonitorRectAtPoint builds on MonitorIndexAtPoint, which builds on PointInRectIncl.
 */
#include "util/OrvikUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <QThread>

#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace zc {

QString TrimControl(const QString& text) {
    qsizetype first = 0, last = text.size();
    // Code units up to 0x20 cover NUL through space: "\t ab \n" gives "ab", and text made only of
    // such characters gives an empty string.
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

QString GetAppDataFolder() {
    QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated as unset; with no home folder either, the result is
    // empty and nothing is created.
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir)) {
        const QString home = QDir::homePath();
        if (home.isEmpty())
            return {};
        dir = home + QStringLiteral("/.config");
    }
    // The folder is created when missing; the path is returned whatever mkpath reports.
    if (!QFileInfo(dir).isDir())
        QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

QString GetStartupFolder(int which) {
    // Any value other than 1 gives the system-wide folder.
    if (which == 1) {
        const QString base = GetAppDataFolder();
        return base.isEmpty() ? QString() : base + QStringLiteral("/autostart");
    }
    return QStringLiteral("/etc/xdg/autostart");
}

namespace {

// The escapes of a desktop entry's string values: a value is one line.
QString EscapeDesktopEntryString(const QString& value) {
    QString out;
    out.reserve(value.size());
    // Escaping each character keeps the value on one line, for example a real newline becomes the
    // two characters backslash and n.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

bool CreateShellLink(const QString& target, const QString& linkFile, const QString& arguments,
                     const QString& description, QString* error) {
    if (target.isEmpty() || linkFile.isEmpty()) {
        if (error)
            *error = QStringLiteral("no program or no entry file named");
        return false;
    }
    // The entry's folder is made first so the save has somewhere to put its part file; if that
    // fails, the failure comes back as WriteFileWhole's error.
    QDir().mkpath(QFileInfo(linkFile).absolutePath());
    // The Exec key is read in three layers, undone here from the inside out: the quoted
    // argument's own escapes, the launcher's field codes ("%f"…, so a literal "%" is "%%"),
    // and the escapes of every string value (a backslash doubled once more).
    QString quoted = target;
    // Backslashes are doubled first, so the backslashes added before quotes, backticks and dollars
    // are not doubled again; a"b becomes a\"b here and a\\"b after the string escapes below.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
        .replace(QLatin1Char('`'), QStringLiteral("\\`"))
        .replace(QLatin1Char('$'), QStringLiteral("\\$"))
        .replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString exec = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The arguments are added unquoted after a space, so they must already be in Exec syntax.
    if (!arguments.isEmpty())
        exec += QLatin1Char(' ') + arguments;
    exec = EscapeDesktopEntryString(exec);
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Zembrite Capture\n");
    // Newlines in the description become spaces to keep the Comment key on one line.
    if (!description.isEmpty())
        text += QStringLiteral("Comment=") +
                QString(description).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + exec + QLatin1Char('\n');
    // Path is the target's own folder, the working directory the launcher starts it in.
    text += QStringLiteral("Path=") + EscapeDesktopEntryString(QFileInfo(target).absolutePath()) +
            QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    return WriteFileWhole(linkFile, text.toUtf8(), error);
}

bool IsFileLocked(const QString& fileName) {
    const QByteArray path = QFile::encodeName(fileName);
    // A file that cannot be opened counts as locked when it exists and as unlocked when it does
    // not.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QFileInfo::exists(fileName);
    bool locked = false;
    struct flock fl {};
    // F_GETLK with a whole-file read lock reports a conflicting write lock held by another
    // process; the process's own locks never conflict.
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK)
        locked = true;
    if (!locked) {
        // flock locks are a separate kind, so a second probe: a non-blocking shared lock fails
        // only against an exclusive one, and a successful probe is released at once.
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
            locked = true;
        else
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return locked;
}

void WaitWhileFileLocked(const QString& fileName, const std::function<void(int)>& sleepMs) {
    if (fileName.contains(QLatin1Char('?')) || !QFileInfo::exists(fileName))
        return;
    // Five probes with a one-second sleep after each failed one: about five seconds at most, after
    // which the function returns whether or not the file is still locked.
    for (int i = 0; i < 5; ++i) {
        if (!IsFileLocked(fileName))
            return;
        if (sleepMs)
            sleepMs(1000);
        else
            QThread::msleep(1000);
    }
}

std::int64_t GetFileSizeByName(const QString& fileName) {
    const QFileInfo info(fileName);
    // −1 tells a missing file from an empty one, which gives 0.
    if (!info.exists())
        return -1;
    return info.size();
}

QDateTime GetFileDateTime(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists())
        return {};
    return info.lastModified();
}

namespace {

// The name part that marks our half-written files: distinctive enough that no file of the
// user's can match it, so removing leftovers can never take one of theirs.
constexpr char kPartMarker[] = ".zc-part-";
// A part file this old belongs to a save that was killed, not to one still running.
constexpr qint64 kStalePartSecs = 120;

void RemoveStaleParts(const QFileInfo& target) {
    QDir dir = target.absoluteDir();
    // For shot.png the pattern is shot.png.zc-part- followed by six characters, the six
    // QTemporaryFile puts in place of XXXXXX; links are never removed.
    const QString prefix = target.fileName() + QLatin1String(kPartMarker);
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-kStalePartSecs);
    const auto parts =
        dir.entryInfoList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& part : parts)
        if (part.lastModified().toUTC() < cutoff)
            QFile::remove(part.absoluteFilePath());
}

// Read, not set and restored: umask() is process-wide and a save may run beside other threads.
mode_t CurrentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // A line "Umask:\t0022" leaves "0022", read in base 8 as 022; when nothing can be
                // read the default 022 is used.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
    return 022;
}

} // namespace

bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* error) {
    // A link is written through, as an editor would: the link stays, its target changes.
    QFileInfo target(path);
    // The part file is made beside the link's target, so the rename replaces the target and the
    // link stays.
    if (target.isSymLink())
        target = QFileInfo(target.symLinkTarget());
    RemoveStaleParts(target);

    // Being in the same folder as the target keeps the rename on one file system, where it
    // replaces the file in a single step.
    QTemporaryFile part(target.absoluteFilePath() + QLatin1String(kPartMarker) + QStringLiteral("XXXXXX"));
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false; // the part file goes with `part`, the old file stays as it was
    };
    if (!part.open())
        return fail(part.errorString());
    // The new file keeps the old one's permissions; a new one gets what the umask allows.
    if (target.exists()) {
        // QTemporaryFile creates files with mode 0600; a new file instead gets 0666 less the
        // umask, so 022 gives 0644.
        part.setPermissions(target.permissions());
    } else {
        ::fchmod(part.handle(), 0666 & ~CurrentUmask());
    }
    if (part.write(bytes) != bytes.size() || !part.flush())
        return fail(part.errorString());
    // On a full disk or a quota the short write may only show here.
    if (::fsync(part.handle()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const QByteArray from = QFile::encodeName(part.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    // Readers see either the old file or the whole new one, never a mix.
    if (::rename(from.constData(), to.constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Only after the rename does the part file stop being deleted with `part`; every earlier
    // failure removes it on return.
    part.setAutoRemove(false);
    return true;
}

QString AddTrailingBackslash(const QString& path) {
    // An empty path stays empty instead of becoming the root "/".
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString IntToStrZeroPad(std::int64_t value, int minLength) {
    QString s = QString::number(value);
    // 7 with minLength 3 gives "007"; longer numbers stay as they are.
    while (s.size() < minLength)
        s.prepend(QLatin1Char('0'));
    return s;
}

QString ReplaceMessageArgs(const QString& message, const QString& first, const QString& second,
                           const QString& third) {
    QString s = message;
    // Every occurrence is replaced; the first placeholder is always replaced, while an empty
    // second or third argument leaves its placeholder in the text.
    s.replace(QStringLiteral("%1%"), first);
    if (!second.isEmpty())
        s.replace(QStringLiteral("%2%"), second);
    if (!third.isEmpty())
        s.replace(QStringLiteral("%3%"), third);
    return s;
}

QString RoundFloatText(double value, int precision, int digits) {
    if (!std::isfinite(value))
        return QString::number(value);
    Q_UNUSED(precision);
    // Fixed-point with `digits` decimals, then the shortest general form of that value.
    const QString fixed = QString::number(value, 'f', std::clamp(digits, 0, 18));
    bool ok = false;
    const double back = fixed.toDouble(&ok);
    if (!ok)
        return fixed;
    return QString::number(back, 'g', 15);
}

QString ColorToHexRGB(std::int32_t colour) {
    const std::uint32_t c = std::uint32_t(colour);
    // Red is the low byte: 0x00336699 gives r 0x99, g 0x66, b 0x33 and the text "996633".
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return QStringLiteral("%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool IsIntegerText(const QString& text) {
    bool ok = false;
    // Signed decimals such as "-12" pass; "$FF" passes as hexadecimal, while "$" alone or a
    // non-hex digit after it fails.
    text.trimmed().toInt(&ok);
    if (ok)
        return true;
    // Hexadecimal with '$', as stored settings may write it.
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('$')) && t.size() > 1) {
        t.mid(1).toUInt(&ok, 16);
        return ok;
    }
    return false;
}

QString CleanNulChars(const QString& text) {
    QString s = text;
    // Trailing NULs are dropped and the ones inside become spaces: "a\0b\0\0" gives "a b".
    while (!s.isEmpty() && s.back() == QChar(0))
        s.chop(1);
    s.replace(QChar(0), QLatin1Char(' '));
    return s;
}

int ValidHotkeyCode(int key) {
    // 0x70..0x7B are F1..F12; every other code falls back to 'P'.
    if (key == 0 || key == VK_SNAPSHOT)
        return key;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key;
    if (key >= 0x70 && key <= 0x7B)
        return key;
    return 0x50;
}

namespace {
bool IsValidNonZeroHotkey(int key) {
    // An unlisted key maps to 'P', which differs from itself, so it counts as invalid instead of
    // becoming P.
    return key != 0 && ValidHotkeyCode(key) == key;
}

QString KeyName(int key) {
    if (key == VK_SNAPSHOT)
        return QStringLiteral("PrtSc");
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return QString(QChar(key));
    if (key >= 0x70 && key <= 0x7B)
        return QStringLiteral("F%1").arg(key - 0x70 + 1);
    return {};
}

int QtKey(int key) {
    if (key == VK_SNAPSHOT)
        return Qt::Key_Print;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key; // Qt key codes of digits and letters are their ASCII codes
    // The offset from 0x70 carries over: 0x72 gives Key_F3.
    if (key >= 0x70 && key <= 0x7B)
        return Qt::Key_F1 + (key - 0x70);
    return 0;
}
} // namespace

QKeySequence HotkeyToShortCut(int modifiers, int key) {
    if (!IsValidNonZeroHotkey(key))
        return {};
    int mods = 0;
    if (modifiers & MOD_SHIFT)
        mods |= Qt::SHIFT;
    if (modifiers & MOD_CONTROL)
        mods |= Qt::CTRL;
    if (modifiers & MOD_ALT)
        mods |= Qt::ALT;
    // The modifier bits and the key code are ORed into one combined value.
    return QKeySequence(QKeyCombination::fromCombined(mods | QtKey(key)));
}

QString HotkeyToText(int modifiers, int key) {
    // Modifiers are written Shift, Ctrl, Alt in that order, whatever bits are set.
    if (!IsValidNonZeroHotkey(key))
        return QStringLiteral("(无)");
    QString text;
    if (modifiers & MOD_SHIFT)
        text += QStringLiteral("Shift+");
    if (modifiers & MOD_CONTROL)
        text += QStringLiteral("Ctrl+");
    if (modifiers & MOD_ALT)
        text += QStringLiteral("Alt+");
    text += KeyName(key);
    return text.isEmpty() ? QStringLiteral("(无)") : text;
}

int GetWindowsVersionCode() {
    return -1;
}
bool IsOldWindows() {
    const int v = GetWindowsVersionCode();
    // With the code at −1 this is always false.
    return v >= 0 && v <= 4;
}
bool IsWinNT6() {
    return false;
}
bool IsWinXPOrLater() {
    return false;
}

QString GetComputerNameText() {
    char buf[256] = {};
    // Passing one byte less than the buffer keeps a terminating zero even when the name is cut
    // short.
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return QString::fromLocal8Bit(buf).left(15);
}

QString GetUserNameText() {
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buf[4096];
    // A missing entry or a name that does not fit the 4096-byte buffer gives an empty result.
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &result) != 0 || !result || !result->pw_name)
        return {};
    return QString::fromLocal8Bit(result->pw_name);
}

void TrimWorkingSet() {
    ::malloc_trim(0);
}

// For a rectangle at 0,0 of size 100×50, x = 100 is inside and x = 101 is not.
bool PointInRectIncl(int x, int y, const QRect& r) {
    // Stored rectangles end one past the last pixel; that edge counts as inside.
    return r.left() <= x && x <= r.left() + r.width() && r.top() <= y && y <= r.top() + r.height();
}

int MonitorIndexAtPoint(int x, int y, std::span<const QRect> monitors) {
    // With zero or one monitor no bounds are tested; MonitorRectAtPoint checks for an empty list
    // before indexing.
    if (monitors.size() <= 1)
        return 0;
    // The first match wins, so on a shared edge such as x = 1920 between two 1920-wide monitors
    // the earlier one is chosen.
    for (size_t i = 0; i < monitors.size(); ++i)
        if (PointInRectIncl(x, y, monitors[i]))
            return int(i);
    return 0;
}

QRect MonitorRectAtPoint(int x, int y, std::span<const QRect> monitors) {
    if (monitors.empty())
        return {};
    return monitors[size_t(MonitorIndexAtPoint(x, y, monitors))];
}

void MakeCornerColorTransparent(QImage& image) {
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    // The key colour is the bottom-right pixel's RGB with alpha masked off; the image is first
    // converted to ARGB32 so that scanLine gives one QRgb per pixel.
    const QRgb key = image.pixel(image.width() - 1, image.height() - 1) & 0x00FFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == key)
                line[x] = key; // alpha 0
    }
}

} // namespace zc

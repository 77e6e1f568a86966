#pragma once
// Small general routines. Each catches its own failures and returns the stated default.
#include <QDateTime>
#include <QImage>
#include <QKeySequence>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>

namespace zc {

// Removes the characters up to U+0020 (spaces and control characters) from both ends, as
// the stored format's trim does; other white space such as U+3000 stays.
QString TrimControl(const QString& text);

// ---- folders, files ----

// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config. Empty when unknown.
QString GetAppDataFolder();
// Autostart folder: 1 = the user's ($XDG_CONFIG_HOME/autostart), else all users' (/etc/xdg/autostart).
QString GetStartupFolder(int which);
// Writes an XDG desktop entry that starts `target` with `arguments`: true when this write
// succeeded (an older entry left in place does not count), else false with the reason in
// `error` when given.
bool CreateShellLink(const QString& target, const QString& linkFile, const QString& arguments,
                     const QString& description, QString* error = nullptr);
// True when the file exists but cannot be read, or another process holds a lock on it.
bool IsFileLocked(const QString& fileName);
// Up to 5 tries a second apart while the file stays locked; returns at once for names
// holding "?" or files that do not exist. `sleepMs` is injectable for tests.
void WaitWhileFileLocked(const QString& fileName, const std::function<void(int)>& sleepMs = {});
// File size, −1 when not found.
std::int64_t GetFileSizeByName(const QString& fileName);
// Last-write time; an invalid QDateTime when there is none.
QDateTime GetFileDateTime(const QString& fileName);
// Writes `bytes` to `path` in one piece: into a file beside it that replaces the old one
// only when everything went well, the last flush included (on a full disk that is where a
// short write shows). False on failure, with the reason in `error` when given. Part files
// left by a save that was killed half-way are removed at the next save of the same file.
bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// Appends the platform separator ("/") unless empty or already there.
QString AddTrailingBackslash(const QString& path);

// ---- texts and numbers ----

QString IntToStrZeroPad(std::int64_t value, int minLength);
QString ReplaceMessageArgs(const QString& message, const QString& first, const QString& second,
                           const QString& third);
QString RoundFloatText(double value, int precision, int digits);
// Colour 0x00BBGGRR → "RRGGBB".
QString ColorToHexRGB(std::int32_t colour);
bool IsIntegerText(const QString& text);
QString CleanNulChars(const QString& text);

// ---- hot keys ----

enum HotkeyModifier : int { MOD_ALT = 1, MOD_CONTROL = 2, MOD_SHIFT = 4 };
inline constexpr int VK_SNAPSHOT = 0x2C;

// 0, Print Screen, digits, letters and F1..F12 stay; anything else becomes 'P' (0x50).
int ValidHotkeyCode(int key);
// The menu shortcut for a valid, non-zero key; an empty sequence otherwise.
QKeySequence HotkeyToShortCut(int modifiers, int key);
// "Shift+PrtSc", "Ctrl+Alt+A"; "(无)" for 0, invalid keys or an empty text.
QString HotkeyToText(int modifiers, int key);

// ---- operating system ----

// No Windows here: −1, so every Windows-version test is false.
int GetWindowsVersionCode();
bool IsOldWindows();
bool IsWinNT6();
bool IsWinXPOrLater();
// Host name (first 15 characters) and login name; empty on failure.
QString GetComputerNameText();
QString GetUserNameText();
// Gives memory the program no longer uses back to the system (malloc_trim).
void TrimWorkingSet();

// ---- geometry ----

// Left ≤ x ≤ Right and Top ≤ y ≤ Bottom, where Right = left + width and Bottom = top + height
// (one past the last pixel, counted as inside).
bool PointInRectIncl(int x, int y, const QRect& r);
// Index of the first monitor whose bounds hold the point (edges inclusive); 0 when
// there is one monitor or none holds it.
int MonitorIndexAtPoint(int x, int y, std::span<const QRect> monitors);
QRect MonitorRectAtPoint(int x, int y, std::span<const QRect> monitors);

// ---- images ----

// The bottom-right pixel's colour becomes fully transparent throughout the image.
void MakeCornerColorTransparent(QImage& image);

} // namespace zc

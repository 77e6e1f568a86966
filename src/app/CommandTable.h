#pragma once
// The capture commands as the panel offers them: one row per command, from which the
// toolbar, both tray menus, the settings menu's tool items, the hot-key hints, the tray
// shortcut texts and the hot-key conflict names are all generated. No widgets here.
#include "capture/CaptureCommand.h"
#include "settings/UProgramSettings.h"

#include <QString>

#include <span>

namespace zc {

inline constexpr int kHotkeyCount = 8;

struct CommandRow {
    CaptureCommand command;
    const char* caption;     // hint, tray text and the name in the conflict message
    int image;               // PanelImage index of its glyph
    int hotkeySlot;          // 1..8: settings keys HotkeyCode<n>/HotkeyCtrl<n>, identifier GrabletHotKey<n>
    const char* toolbarItem; // the panel's button
    const char* trayItem;    // the tray menu's item
    // The settings menu's twin of an optional toolbar button (shown while the button is
    // hidden); null for buttons that are always there.
    const char* settingsMenuItem;
};

// The hint and message of a command whose work this build does not have yet.
inline constexpr const char* kNotAvailableHint = "\n（此功能尚未提供）";
inline constexpr const char* kNotAvailableMessage = "此功能尚未提供。";

// The scrolling-window capture works wherever the platform can turn the wheel.
constexpr bool ScrollingCaptureAvailable() {
    return true;
}

// The eight commands in toolbar order.
std::span<const CommandRow> CaptureCommandTable();

// The row of a command or of a hot-key slot; null when the table has none.
const CommandRow* FindCommand(std::span<const CommandRow> table, CaptureCommand command);
const CommandRow* FindHotkeySlot(std::span<const CommandRow> table, int slot);

// One line of the conflict list: `Shift+PrtSc  -->  "捕捉活动窗口"` followed by "\r".
QString HotkeyConflictLine(int modifiers, int key, const QString& caption);
// The whole message for a non-empty list of conflict lines.
QString HotkeyConflictMessage(const QString& failures);
// A panel item's hint: its caption, plus " <key>" when the hot key is registered.
QString HotkeyHint(const QString& caption, bool registered, int modifiers, int key);
// A tray item's text: the caption, and the key after a tab (the menu's shortcut column)
// when the hot key is registered.
QString TrayItemText(const QString& caption, bool registered, int modifiers, int key);

} // namespace zc

#pragma once
// The eight global hot keys: which command each starts, how a press is matched, and the
// texts the panel shows for them. No display access here.
#include "app/UProgramSettings.h"

#include <QString>

#include <array>

namespace zc {

inline constexpr int kHotkeyCount = 8;

struct HotkeyCommand {
    const char* panelItem;  // toolbar button whose hint shows the key
    const char* trayItem;   // tray item whose shortcut shows the key
    const char* caption;    // the command's caption, also used in the conflict message
};

// Hot keys 1..8 in order (index 0 is hot key 1).
const std::array<HotkeyCommand, kHotkeyCount>& HotkeyCommands();

// The first hot key (1..8) whose key is set and equals `key` with exactly `modifiers`; 0 if none.
int MatchHotkey(const TProgramSettings& settings, int modifiers, int key);

// One line of the conflict list: `Shift+PrtSc  -->  "捕捉活动窗口"` followed by "\r".
QString HotkeyConflictLine(int modifiers, int key, int hotkey);
// The whole message for a non-empty list of conflict lines.
QString HotkeyConflictMessage(const QString& failures);
// A panel item's hint: its caption, plus " <key>" when the hot key is registered.
QString HotkeyHint(int hotkey, bool registered, int modifiers, int key);

} // namespace zc

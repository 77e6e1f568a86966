// The panel's global hot keys: registration with conflict reporting, the hints and tray
// shortcuts that show them, and what a press starts.
#include "app/CommandTable.h"
#include "app/UMainPanel.h"
#include "editor/UMainWin.h"
#include "platform/HotkeyApi.h"
#include "platform/desktop/WindowInput.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace zc {

// The id is stored before registering and cleared again on any failure, so UnregisterOne only ever
// releases keys that were taken. With no hot key backend the result is NoKey, so nothing counts as
// a conflict. Only the other failures return false and get reported.
bool TMainPanel::RegisterOne(int n, int modifiers, int key) {
    HotkeyIds[size_t(n)] = n;
    const platform::HotkeyResult r =
        hotkeys_ ? hotkeys_->Register(n, modifiers, key) : platform::HotkeyResult::NoKey;
    if (r == platform::HotkeyResult::Registered)
        return true;
    if (hotkeys_)
        hotkeys_->Unregister(n);
    HotkeyIds[size_t(n)] = 0;
    // A key this keyboard lacks is left out quietly: no other program holds it.
    return r == platform::HotkeyResult::NoKey;
}

void TMainPanel::UnregisterOne(int n) {
    Guarded([&] {
        if (HotkeyIds[size_t(n)] > 0 && hotkeys_)
            hotkeys_->Unregister(HotkeyIds[size_t(n)]);
    });
    HotkeyIds[size_t(n)] = 0;
}

void TMainPanel::UnregisterHotkeys() {
    for (int n = 1; n <= kHotkeyCount; ++n)
        UnregisterOne(n);
}

// Runs in two passes. The first registers every slot and gathers the conflict lines. The second
// reads HotkeyIds, so toolbar tooltips and tray item texts show only the keys actually held. Slots
// outside 1..kHotkeyCount are skipped, and a key code of 0 or less means no key is set.
void TMainPanel::RegisterHotkeys(bool showConflicts) {
    Guarded([&] {
        UnregisterHotkeys();
        HotkeyIds.fill(0);
        QString failures;
        for (const CommandRow& row : env_.Commands) {
            const int n = row.hotkeySlot;
            if (n < 1 || n > kHotkeyCount)
                continue;
            const int key = HotkeyCode(*Settings, n);
            const int modifiers = HotkeyCtrl(*Settings, n);
            if (key > 0 && !RegisterOne(n, modifiers, key))
                failures += HotkeyConflictLine(modifiers, key, QString::fromUtf8(row.caption));
        }
        if (showConflicts && !failures.isEmpty())
            env_.Inform(this, HotkeyConflictMessage(failures));

        for (const CommandRow& row : env_.Commands) {
            const int n = row.hotkeySlot;
            if (n < 1 || n > kHotkeyCount)
                continue;
            const bool registered = HotkeyIds[size_t(n)] > 0;
            const int key = HotkeyCode(*Settings, n);
            const int modifiers = HotkeyCtrl(*Settings, n);
            const QString caption = QString::fromUtf8(row.caption);
            if (QToolButton* b = Button(row.toolbarItem))
                b->setToolTip(HotkeyHint(caption, registered, modifiers, key));
            if (trayMenu_) {
                if (QAction* a = trayMenu_->findChild<QAction*>(QLatin1String(row.trayItem)))
                    a->setText(TrayItemText(caption, registered, modifiers, key));
            }
        }
    });
}

void TMainPanel::OnHotkeyPressed(int slot) {
    // The press only records the slot and starts the timer, so the command runs later from the
    // event loop rather than inside the hot key callback; an unknown slot starts nothing.
    PendingHotkey = slot;
    if (FindHotkeySlot(env_.Commands, slot))
        captureTimer_->start();
}

void TMainPanel::CaptureTimerTimer() {
    captureTimer_->stop();
    if (Busy) {
        // With no editor open, or while the message is already up, the press is lost.
        if (!Editor || BusyMessageShown)
            return; // dropped, not queued
        // Set for the length of the message, whose modal loop can fire the timer again; a second
        // press then returns at the check above instead of stacking messages.
        BusyMessageShown = true;
        Guarded([&] {
            Editor->show();
            if (Editor->isMinimized())
                Editor->showNormal();
            ForceForegroundWindow(Editor);
            env_.Inform(Editor, QStringLiteral("在 Zembrite 编辑器关闭前无法进行屏幕捕捉!"));
        });
        BusyMessageShown = false;
        return;
    }
    // Refuses a nested start: the capture runs its own event loops, during which the timer may
    // fire again.
    if (captureTimerTag_ == 1)
        return;
    captureTimerTag_ = 1;
    Guarded([&] {
        if (const CommandRow* row = FindHotkeySlot(env_.Commands, PendingHotkey))
            RunCaptureCommand(row->command);
    });
    captureTimerTag_ = 0;
}

} // namespace zc

// The panel's global hot keys: registration with conflict reporting, the hints and tray
// shortcuts that show them, and what a press starts.
#include "app/Guarded.h"
#include "app/HotkeyTable.h"
#include "app/UMainPanel.h"
#include "editor/UMainWin.h"
#include "platform/HotkeyApi.h"
#include "util/OrvikUtils.h"
#include "util/OrvikWidgetUtils.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace zc {

bool TMainPanel::RegisterOne(int n, int modifiers, int key) {
    HotkeyIds[size_t(n)] = n;
    if (hotkeys_ && hotkeys_->Register(n, modifiers, key))
        return true;
    if (hotkeys_)
        hotkeys_->Unregister(n);
    HotkeyIds[size_t(n)] = 0;
    return false;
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

void TMainPanel::RegisterHotkeys(bool showConflicts) {
    Guarded([&] {
        UnregisterHotkeys();
        HotkeyIds.fill(0);
        QString failures;
        for (int n = 1; n <= kHotkeyCount; ++n) {
            const int key = HotkeyCode(*Settings, n);
            const int modifiers = HotkeyCtrl(*Settings, n);
            if (key > 0 && !RegisterOne(n, modifiers, key))
                failures += HotkeyConflictLine(modifiers, key, n);
        }
        if (showConflicts && !failures.isEmpty())
            env_.Inform(this, HotkeyConflictMessage(failures));

        for (int n = 1; n <= kHotkeyCount; ++n) {
            const HotkeyCommand& c = HotkeyCommands()[size_t(n - 1)];
            const bool registered = HotkeyIds[size_t(n)] > 0;
            const int key = HotkeyCode(*Settings, n);
            const int modifiers = HotkeyCtrl(*Settings, n);
            if (QToolButton* b = Button(c.panelItem))
                b->setToolTip(HotkeyHint(n, registered, modifiers, key));
            if (trayMenu_) {
                if (QAction* a = trayMenu_->findChild<QAction*>(QLatin1String(c.trayItem)))
                    a->setShortcut(registered ? HotkeyToShortCut(modifiers, key) : QKeySequence());
            }
        }
    });
}

void TMainPanel::OnHotkeyPressed(int modifiers, int key) {
    PendingHotkey = MatchHotkey(*Settings, modifiers, key);
    if (PendingHotkey > 0)
        captureTimer_->start();
}

void TMainPanel::CaptureTimerTimer() {
    captureTimer_->stop();
    if (Busy) {
        if (!Editor || BusyMessageShown)
            return; // dropped, not queued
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
    if (captureTimerTag_ == 1)
        return;
    captureTimerTag_ = 1;
    Guarded([&] { RunCaptureCommand(PendingHotkey); });
    captureTimerTag_ = 0;
}

} // namespace zc

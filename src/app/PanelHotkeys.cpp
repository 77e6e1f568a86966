/*
 * Registers the panel's global hot keys through a platform hotkey service and turns each press
 * into a delayed command run. ids_ is shared by registration and display: entry n holds n while
 * slot n is registered and 0 otherwise, so RegisterHotkeys fills it before it calls ShowKey. A
 * press stores its slot in pending_ and starts the single-shot capture timer. When the timer
 * fires, the press either brings the busy editor forward with a message or runs the slot's
 * command. running_ keeps a second run from starting while one is under way.
 */
#include "app/PanelHotkeys.h"

#include "platform/HotkeyApi.h"
#include "platform/desktop/WindowInput.h"
#include "settings/UProgramSettings.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"

#include <QTimer>
#include <QWidget>

namespace zc {

PanelHotkeys::PanelHotkeys(TProgramSettings& settings, Services services, QObject* parent)
    : QObject(parent), settings_(settings), sv_(std::move(services)) {
    captureTimer_ = new QTimer(this);
    // Because the timer is single-shot, a second press before it fires restarts the 30 ms wait
    // instead of queuing a second run.
    captureTimer_->setSingleShot(true);
    captureTimer_->setInterval(30);
    connect(captureTimer_, &QTimer::timeout, this, [this] { Guarded([&] { CaptureTimerTimer(); }); });
    // When no factory is supplied, the platform's own service is made; a supplied factory replaces
    // it.
    if (!sv_.CreateHotkeys)
        sv_.CreateHotkeys = [](QObject* owner) { return platform::CreateHotkeyService(owner); };
    service_ = sv_.CreateHotkeys(this);
    connect(service_.get(), &platform::IHotkeyService::pressed, this,
            [this](int slot) { Guarded([&] { OnHotkeyPressed(slot); }); });
}

PanelHotkeys::~PanelHotkeys() {
    Guarded([&] { UnregisterHotkeys(); });
}

bool PanelHotkeys::RegisterOne(int n, int modifiers, int key) {
    // The id is written before the attempt, and every result except Registered clears it again, so
    // ids_[n] is non-zero only for a registered slot. n indexes the array unchecked, and callers
    // pass 1 to kHotkeyCount.
    ids_[size_t(n)] = n;
    const platform::HotkeyResult r =
        service_ ? service_->Register(n, modifiers, key) : platform::HotkeyResult::NoKey;
    if (r == platform::HotkeyResult::Registered)
        return true;
    if (service_)
        service_->Unregister(n);
    ids_[size_t(n)] = 0;
    // A key this keyboard lacks is left out quietly: no other program holds it.
    return r == platform::HotkeyResult::NoKey;
}

void PanelHotkeys::UnregisterOne(int n) {
    // The unregister call is guarded on its own, so the id is cleared even when that call fails.
    Guarded([&] {
        if (ids_[size_t(n)] > 0 && service_)
            service_->Unregister(ids_[size_t(n)]);
    });
    ids_[size_t(n)] = 0;
}

void PanelHotkeys::UnregisterHotkeys() {
    // Slots are numbered from 1; entry 0 of ids_ is never registered.
    for (int n = 1; n <= kHotkeyCount; ++n)
        UnregisterOne(n);
}

void PanelHotkeys::RegisterHotkeys(bool showConflicts) {
    Guarded([&] {
        // Everything is unregistered first, so a slot whose key was removed in the settings ends
        // up free rather than keeping its old combination.
        UnregisterHotkeys();
        ids_.fill(0);
        QString failures;
        for (const CommandRow& row : sv_.Commands) {
            const int n = row.hotkeySlot;
            if (n < 1 || n > kHotkeyCount)
                continue;
            const int key = HotkeyCode(settings_, n);
            const int modifiers = HotkeyCtrl(settings_, n);
            // A key of 0 or less means the slot has no key: nothing is registered and no line is
            // added. Only a false from RegisterOne adds a line to the report.
            if (key > 0 && !RegisterOne(n, modifiers, key))
                failures += HotkeyConflictLine(modifiers, key, QString::fromUtf8(row.caption));
        }
        if (showConflicts && !failures.isEmpty() && sv_.Inform)
            sv_.Inform(nullptr, HotkeyConflictMessage(failures));
        if (!sv_.ShowKey)
            return;
        // This second pass runs after every registration has been tried, so each hint reflects the
        // final ids_.
        for (const CommandRow& row : sv_.Commands) {
            const int n = row.hotkeySlot;
            if (n >= 1 && n <= kHotkeyCount)
                sv_.ShowKey(row, ids_[size_t(n)] > 0, HotkeyCtrl(settings_, n), HotkeyCode(settings_, n));
        }
    });
}

void PanelHotkeys::OnHotkeyPressed(int slot) {
    // Each press overwrites pending_, so of two quick presses the later slot is the one that runs.
    pending_ = slot;
    if (FindHotkeySlot(sv_.Commands, slot))
        captureTimer_->start();
}

void PanelHotkeys::StopCaptureTimer() {
    captureTimer_->stop();
}

void PanelHotkeys::CaptureTimerTimer() {
    captureTimer_->stop();
    // A busy press is discarded when there is no editor, or when the message for an earlier press
    // is still up.
    if (sv_.Busy && sv_.Busy()) {
        QWidget* editor = sv_.OpenEditor ? sv_.OpenEditor() : nullptr;
        if (!editor || busyMessageShown_)
            return; // dropped, not queued
        // The flag stays true while Inform runs, so a press handled during that time returns
        // early.
        busyMessageShown_ = true;
        Guarded([&] {
            editor->show();
            if (editor->isMinimized())
                editor->showNormal();
            ForceForegroundWindow(editor);
            if (sv_.Inform)
                sv_.Inform(editor, QStringLiteral("在 Zembrite 编辑器关闭前无法进行屏幕捕捉!"));
        });
        busyMessageShown_ = false;
        return;
    }
    // A timer that fires while a command is still running starts nothing, and that press is not
    // run later.
    if (running_)
        return;
    running_ = true;
    Guarded([&] {
        // The row is looked up again from pending_ when the timer fires, so a press forgotten in
        // the meantime finds no row.
        if (const CommandRow* row = FindHotkeySlot(sv_.Commands, pending_))
            if (sv_.Run)
                sv_.Run(row->command);
    });
    running_ = false;
}

} // namespace zc

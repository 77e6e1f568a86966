#pragma once
// The panel's eight global hot keys: registration with conflict reporting, the hints that
// show them, and what a press starts. A press runs its command 30 ms later, once the key
// is up; a press while the program is busy is dropped, or, while the editor holds a
// capture, brings the editor forward with a message.
#include "app/CommandTable.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <span>

class QTimer;
class QWidget;

namespace zc {
namespace platform {
class IHotkeyService;
}
class TProgramSettings;

class PanelHotkeys : public QObject {
    Q_OBJECT
  public:
    struct Services {
        std::function<std::unique_ptr<platform::IHotkeyService>(QObject*)> CreateHotkeys;
        std::span<const CommandRow> Commands;
        // An information box over `parent` (the panel when null).
        std::function<void(QWidget* parent, const QString& text)> Inform;
        std::function<bool()> Busy;
        // The editor holding the capture in progress; null when there is none.
        std::function<QWidget*()> OpenEditor;
        std::function<void(CaptureCommand)> Run;
        // Shows the command's key (or its absence) on its button and tray item.
        std::function<void(const CommandRow& row, bool registered, int modifiers, int key)> ShowKey;
    };

    PanelHotkeys(TProgramSettings& settings, Services services, QObject* parent = nullptr);
    ~PanelHotkeys() override;

    // Registers every slot the settings give a key; a combination another program holds
    // is reported in one message when `showConflicts`.
    void RegisterHotkeys(bool showConflicts);
    void UnregisterHotkeys();
    bool RegisterOne(int n, int modifiers, int key);
    void UnregisterOne(int n);
    // The id registered for slot 1..8; 0 when that slot holds no key.
    int RegisteredId(int slot) const { return ids_[size_t(slot)]; }
    const std::array<int, 9>& RegisteredIds() const { return ids_; }

    // The combination registered for slot `slot` was pressed.
    void OnHotkeyPressed(int slot);
    int PendingHotkey() const { return pending_; }
    // Drops a press whose command has not started yet.
    void ForgetPendingHotkey() {
        pending_ = 0;
        StopCaptureTimer();
    }
    // While the busy message for a press is up (one message per press).
    bool BusyMessageShowing() const { return busyMessageShown_; }
    QTimer* CaptureTimer() const { return captureTimer_; }
    void CaptureTimerTimer();
    platform::IHotkeyService* Service() const { return service_.get(); }

  private:
    void StopCaptureTimer();
    TProgramSettings& settings_;
    Services sv_;
    std::unique_ptr<platform::IHotkeyService> service_;
    std::array<int, 9> ids_{};
    int pending_ = 0;
    bool running_ = false;
    bool busyMessageShown_ = false;
    QTimer* captureTimer_ = nullptr;
};

} // namespace zc

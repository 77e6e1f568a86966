#pragma once
// Hot keys without a display: registrations are kept in memory, presses are simulated.
// Used where there is no X server and by tests.
#include "platform/HotkeyApi.h"

#include <QHash>
#include <QSet>

namespace zc::platform {

class FakeHotkeyService final : public IHotkeyService {
    Q_OBJECT
  public:
    using IHotkeyService::IHotkeyService;
    // Codes without a key symbol are NoKey, as on a real keyboard without that key.
    HotkeyResult Register(int id, int modifiers, int key) override;
    void Unregister(int id) override;

    // Combinations "another program" holds.
    QSet<QPair<int, int>> taken;
    // Registered combination of each slot.
    QHash<int, QPair<int, int>> registered;
    // Fires `pressed` with the slot when the combination is registered, as the system would.
    bool Press(int modifiers, int key);
};

} // namespace zc::platform

/*
 * Keeps hot-key registrations in memory as slot id → (modifiers, key) and answers simulated
 * presses by searching them; Register refuses codes without a key symbol and combinations in
 * `taken` or held by another slot.
 */
#include "platform/null/FakeHotkeyService.h"

#include "platform/VirtualKeys.h"

namespace zc::platform {

HotkeyResult FakeHotkeyService::Register(int id, int modifiers, int key) {
    // Removing the slot first lets it re-register, even its own combination, without being Taken;
    // a refused attempt leaves the slot unregistered.
    registered.remove(id);
    if (KeySymForVirtualKey(key) == 0)
        return HotkeyResult::NoKey;
    const QPair<int, int> combo(modifiers, key);
    if (taken.contains(combo))
        return HotkeyResult::Taken;
    for (auto it = registered.cbegin(); it != registered.cend(); ++it)
        if (it.value() == combo)
            return HotkeyResult::Taken;
    registered.insert(id, combo);
    return HotkeyResult::Registered;
}

void FakeHotkeyService::Unregister(int id) {
    registered.remove(id);
}

bool FakeHotkeyService::Press(int modifiers, int key) {
    for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
        if (it.value() == QPair<int, int>(modifiers, key)) {
            emit pressed(it.key());
            return true;
        }
    }
    return false;
}

} // namespace zc::platform

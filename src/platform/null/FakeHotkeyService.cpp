#include "platform/null/FakeHotkeyService.h"

namespace zc::platform {

bool FakeHotkeyService::Register(int id, int modifiers, int key) {
    const QPair<int, int> combo(modifiers, key);
    if (taken.contains(combo))
        return false;
    for (auto it = registered.cbegin(); it != registered.cend(); ++it)
        if (it.key() != id && it.value() == combo)
            return false;
    registered.insert(id, combo);
    return true;
}

void FakeHotkeyService::Unregister(int id) { registered.remove(id); }

bool FakeHotkeyService::Press(int modifiers, int key) {
    for (const auto& combo : registered) {
        if (combo == QPair<int, int>(modifiers, key)) {
            emit pressed(modifiers, key);
            return true;
        }
    }
    return false;
}

} // namespace zc::platform

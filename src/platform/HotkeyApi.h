#pragma once
// System-wide hot keys. Keys are given as the stored virtual-key codes (44 Print Screen,
// 48..57 digits, 65..90 letters, 112..135 F1..F24, 91/92 the Windows keys, 93 the menu key,
// navigation, keypad and punctuation keys) with the modifier mask 1 Alt, 2 Ctrl, 4 Shift.
// Lock and NumLock never stop a hot key from firing.
#include <QObject>

#include <memory>

namespace zc::platform {

enum class HotkeyResult {
    Registered,
    Taken, // another program, or an earlier slot of ours, holds the combination
    NoKey, // the code names no key on this keyboard: nothing to grab, nothing to report
};

class IHotkeyService : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    ~IHotkeyService() override = default;

    // Takes the combination for slot `id`.
    virtual HotkeyResult Register(int id, int modifiers, int key) = 0;
    // Gives the slot's combination back; nothing when the slot holds none.
    virtual void Unregister(int id) = 0;

  signals:
    // The combination registered for slot `id` was pressed.
    void pressed(int id);
};

// The X11 service when Qt runs on xcb (and ZC_PLATFORM is not "null"), else one that
// registers nothing and never fires.
std::unique_ptr<IHotkeyService> CreateHotkeyService(QObject* parent = nullptr);

} // namespace zc::platform

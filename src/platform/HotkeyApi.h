#pragma once
// System-wide hot keys. Keys are given as the stored virtual-key codes (44 Print Screen,
// 48..57 digits, 65..90 letters, 112..135 F1..F24) with the modifier mask 1 Alt, 2 Ctrl,
// 4 Shift. Lock and NumLock never stop a hot key from firing.
#include <QObject>

#include <memory>

namespace zc::platform {

class IHotkeyService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IHotkeyService() override = default;

    // Takes the combination for slot `id`. False when another program holds it, when an
    // earlier slot of ours already has it, or when the key has no key code here.
    virtual bool Register(int id, int modifiers, int key) = 0;
    // Gives the slot's combination back; nothing when the slot holds none.
    virtual void Unregister(int id) = 0;

signals:
    // A registered combination was pressed.
    void pressed(int modifiers, int key);
};

// The X11 service when Qt runs on xcb (and ZC_PLATFORM is not "null"), else one that
// registers nothing and never fires.
std::unique_ptr<IHotkeyService> CreateHotkeyService(QObject* parent = nullptr);

} // namespace zc::platform

#pragma once
#include "platform/HotkeyApi.h"

#include <QAbstractNativeEventFilter>
#include <QHash>

#include <cstdint>
#include <memory>
#include <vector>

namespace zc::platform {

// Passive key grabs on the root window, on Qt's own xcb connection. Every key code of
// the key's symbol is grabbed (Print has two on some servers), each with and without
// Lock and NumLock; presses are matched by key code and modifier state.
class X11HotkeyService final : public IHotkeyService, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    // Null when Qt does not run on xcb.
    static std::unique_ptr<X11HotkeyService> Create(QObject* parent);
    ~X11HotkeyService() override;

    HotkeyResult Register(int id, int modifiers, int key) override;
    void Unregister(int id) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    struct Impl;
    struct Grab {
        int modifiers = 0;
        int key = 0;
        std::uint16_t xmods = 0;
        std::vector<std::uint8_t> codes;
    };
    X11HotkeyService(std::unique_ptr<Impl> impl, QObject* parent);
    void Ungrab(const Grab& grab);

    std::unique_ptr<Impl> d;
    QHash<int, Grab> grabs_;
};

} // namespace zc::platform

#pragma once
#include "platform/PlatformApi.h"

#include <memory>

namespace zc::platform {

// The X11 implementation, over the xcb connection Qt already holds.
class X11Platform final : public IPlatform {
public:
    // Null when Qt does not run on xcb.
    static std::unique_ptr<X11Platform> Create();
    ~X11Platform() override;

    QString Name() const override { return QStringLiteral("x11"); }
    Capabilities Caps() const override;
    bool SetWindowClass(QWindow* window, const QByteArray& instanceName, const QByteArray& className) override;
    bool ForceForegroundWindow(QWindow* window) override;

private:
    struct Impl;
    explicit X11Platform(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace zc::platform

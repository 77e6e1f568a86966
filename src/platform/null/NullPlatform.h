#pragma once
#include "platform/PlatformApi.h"

namespace zc::platform {

// No display services: every call returns its default.
class NullPlatform final : public IPlatform {
public:
    QString Name() const override { return QStringLiteral("null"); }
    Capabilities Caps() const override { return {}; }
    bool SetWindowClass(QWindow*, const QByteArray&, const QByteArray&) override { return false; }
    bool ForceForegroundWindow(QWindow* window) override;
};

} // namespace zc::platform

#include "platform/null/NullPlatform.h"

#include <QWindow>

namespace zc::platform {

bool NullPlatform::ForceForegroundWindow(QWindow* window) {
    if (!window)
        return false;
    if (window->windowState() & Qt::WindowMinimized)
        window->showNormal();
    window->raise();
    window->requestActivate();
    return window->isActive();
}

} // namespace zc::platform

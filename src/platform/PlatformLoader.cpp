/*
 * Chooses and owns the one IPlatform instance, using the same test as the hot-key loader.
 */
#include "platform/PlatformApi.h"
#include "platform/null/NullPlatform.h"
#include "platform/x11/X11Platform.h"

#include <QGuiApplication>

#include <memory>

namespace zc::platform {

IPlatform& Platform() {
    // The function-local static is built once, on the first call. A null result from
    // X11Platform::Create falls back to NullPlatform.
    static std::unique_ptr<IPlatform> instance = []() -> std::unique_ptr<IPlatform> {
        const QByteArray wanted = qgetenv("ZC_PLATFORM");
        if (wanted != "null" && qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
            if (auto x11 = X11Platform::Create())
                return x11;
        }
        return std::make_unique<NullPlatform>();
    }();
    return *instance;
}

} // namespace zc::platform

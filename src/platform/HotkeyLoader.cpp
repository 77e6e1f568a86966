/*
 * Picks the hot-key service: the X11 one when ZC_PLATFORM is not "null", Qt runs on xcb and
 * X11HotkeyService::Create succeeds, otherwise the fake one.
 */
#include "platform/HotkeyApi.h"
#include "platform/null/FakeHotkeyService.h"
#include "platform/x11/X11HotKeys.h"

#include <QGuiApplication>

namespace zc::platform {

std::unique_ptr<IHotkeyService> CreateHotkeyService(QObject* parent) {
    if (qgetenv("ZC_PLATFORM") != "null" && qGuiApp &&
        QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto x11 = X11HotkeyService::Create(parent))
            return x11;
    }
    return std::make_unique<FakeHotkeyService>(parent);
}

} // namespace zc::platform

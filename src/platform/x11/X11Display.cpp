/*
 * Tells, before Qt starts, whether an X display can be reached by opening a trial xcb connection;
 * a non-xcb platform plugin counts as reachable.
 */
#include "platform/PlatformApi.h"

#include <QString>

#include <xcb/xcb.h>

namespace zc::platform {

bool DisplayReachable(QString* why) {
    const QByteArray plugin = qgetenv("QT_QPA_PLATFORM");
    if (!plugin.isEmpty() && !plugin.startsWith("xcb"))
        return true; // the plugin asked for answers for itself
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        if (why)
            *why = QStringLiteral("没有显示（DISPLAY 未设置）");
        return false;
    }
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    // Only whether the connection works matters, so it is closed at once.
    const bool ok = c && xcb_connection_has_error(c) == 0;
    if (c)
        xcb_disconnect(c);
    if (!ok && why)
        *why = QStringLiteral("无法连接到显示 %1").arg(QString::fromLocal8Bit(display));
    return ok;
}

} // namespace zc::platform

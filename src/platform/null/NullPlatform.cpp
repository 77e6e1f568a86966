/*
 * Implements the NullPlatform calls that do work, with Qt alone: activation through QWindow, and
 * monitor rectangles from QGuiApplication's screens, whose union is the desktop.
 */
#include "platform/null/NullPlatform.h"
#include "util/Guarded.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace zc::platform {

bool NullPlatform::ForceForegroundWindow(QWindow* window) {
    try {
        if (!window)
            return false;
        if (window->windowState() & Qt::WindowMinimized)
            window->showNormal();
        window->raise();
        window->requestActivate();
        // requestActivate may take effect later, so this can be false right after the request.
        return window->isActive();
    } catch (...) {
        LogCaught();
        return false;
    }
}

QList<QRect> NullPlatform::Monitors() const {
    QList<QRect> list;
    try {
        if (!qGuiApp)
            return list;
        // Primary first, as the monitor routines expect.
        if (QScreen* primary = QGuiApplication::primaryScreen())
            list.append(primary->geometry());
        for (QScreen* s : QGuiApplication::screens())
            if (s != QGuiApplication::primaryScreen())
                list.append(s->geometry());
    } catch (...) {
        LogCaught();
        list.clear();
    }
    return list;
}

QRect NullPlatform::DesktopRect() const {
    QRect r;
    // A null QRect united with m gives m, so no monitors give a null rectangle and one monitor
    // gives its own.
    for (const QRect& m : Monitors())
        r = r.united(m);
    return r;
}

} // namespace zc::platform

/*
 * Places a dialog on the monitor of its parent window. OwnerMonitor picks the rectangle from the
 * centre of the parent window's frame, or else the primary screen, and CenterOnOwnerMonitor moves
 * the form's frame to that rectangle's centre.
 */
#include "dialogs/DialogPlacement.h"

#include "editor/EditorGeometry.h"
#include "util/OrvikWidgetUtils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zc {

QRect OwnerMonitor(const QWidget* form) {
    const QWidget* owner = form && form->parentWidget() ? form->parentWidget()->window() : nullptr;
    if (owner) {
        const QPoint c = owner->frameGeometry().center();
        return MonitorRectAtPoint(c.x(), c.y());
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    return {};
}

void CenterOnOwnerMonitor(QWidget* form) {
    if (!form)
        return;
    const QRect monitor = OwnerMonitor(form);
    // An empty rectangle, which comes back only when no screen exists, leaves the form where it
    // is.
    if (!monitor.isEmpty())
        form->move(CenterOnMonitorPos(form->frameGeometry().size(), monitor));
}

} // namespace zc

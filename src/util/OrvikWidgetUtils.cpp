/*
 * Thin wrappers over Qt for screen geometry, event pumping, focus, suspended painting, restored
 * window rectangles, modifier keys, font antialiasing and thread priority. The two monitor lookups
 * collect each screen's geometry from QGuiApplication into a list and pass it as a span to the
 * three-argument overloads. Because of this, they reflect the screens present at the moment of
 * each call. The other functions are independent and keep no state of their own; each acts only on
 * the widget, font, application or current thread involved.
 */
#include "util/OrvikWidgetUtils.h"

#include "util/OrvikUtils.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace zc {

QList<QRect> ScreenMonitors() {
    QList<QRect> list;
    for (const QScreen* s : QGuiApplication::screens())
        list.append(s->geometry());
    return list;
}

int MonitorIndexAtPoint(int x, int y) {
    const QList<QRect> m = ScreenMonitors();
    // The list is rebuilt on each call, so screens added or removed since the last call are seen.
    // The span only views `m`, which lives until the overload returns.
    return MonitorIndexAtPoint(x, y, std::span<const QRect>(m.constData(), size_t(m.size())));
}

QRect MonitorRectAtPoint(int x, int y) {
    const QList<QRect> m = ScreenMonitors();
    return MonitorRectAtPoint(x, y, std::span<const QRect>(m.constData(), size_t(m.size())));
}

void ProcessMessagesTimes(int n) {
    for (int i = 0; i < n; ++i)
        QCoreApplication::processEvents();
}

void FocusControlIfActive(QWidget* control) {
    // A null control, an application that is not active, or a control that already has focus all
    // leave focus where it is.
    if (control && QGuiApplication::applicationState() == Qt::ApplicationActive && !control->hasFocus())
        control->setFocus();
}

void SetPanelRedraw(QWidget* panel, bool suspend) {
    if (!panel)
        return;
    if (suspend) {
        panel->setUpdatesEnabled(false);
    } else {
        // Re-enabling updates does not by itself repaint what was skipped while suspended, so
        // update() schedules a repaint of the panel.
        panel->setUpdatesEnabled(true);
        panel->update();
    }
}

QRect GetNormalWindowRect(QWidget* window) {
    if (!window)
        return {};
    // While maximised, minimised or full screen, frameGeometry gives the current rectangle rather
    // than the restored one, so normalGeometry is used instead. Otherwise the frame rectangle,
    // border included, is returned.
    return (window->isMaximized() || window->isMinimized() || window->isFullScreen())
               ? window->normalGeometry()
               : window->frameGeometry();
}

int GetModifierKeyState() {
    // queryKeyboardModifiers asks for the live key state rather than the state recorded with the
    // last event.
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    // Qt flags are mapped to the ModifierKey bits; for example, Shift and Ctrl held together give
    // 1 | 4 = 5.
    int state = 0;
    if (m & Qt::ShiftModifier)
        state |= ssShift;
    if (m & Qt::AltModifier)
        state |= ssAlt;
    if (m & Qt::ControlModifier)
        state |= ssCtrl;
    return state;
}

void SetAntialiasedFont(QFont& font) {
    font.setStyleStrategy(QFont::PreferAntialias);
}

void RaiseThreadPriority() {
    QThread::currentThread()->setPriority(QThread::HighPriority);
}
void NormalThreadPriority() {
    QThread::currentThread()->setPriority(QThread::NormalPriority);
}

} // namespace zc

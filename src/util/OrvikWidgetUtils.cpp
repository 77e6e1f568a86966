#include "util/OrvikWidgetUtils.h"

#include "platform/PlatformApi.h"
#include "util/OrvikUtils.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace zc {
namespace {

// Swallows one class of input events while the loop drains what is queued.
class InputSwallower : public QObject {
public:
    explicit InputSwallower(bool mouse) : mouse_(mouse) {}
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return mouse_;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return !mouse_;
        default:
            return false;
        }
    }

private:
    bool mouse_;
};

void Flush(bool mouse) {
    if (!qApp)
        return;
    InputSwallower filter(mouse);
    struct Installed {
        QObject* f;
        explicit Installed(QObject* filter) : f(filter) { qApp->installEventFilter(f); }
        ~Installed() { qApp->removeEventFilter(f); }
    } installed(&filter);
    try {
        platform::Platform().Sync();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } catch (...) {
    }
}

} // namespace

QList<QRect> ScreenMonitors() {
    QList<QRect> list;
    for (const QScreen* s : QGuiApplication::screens())
        list.append(s->geometry());
    return list;
}

int MonitorIndexAtPoint(int x, int y) {
    const QList<QRect> m = ScreenMonitors();
    return MonitorIndexAtPoint(x, y, std::span<const QRect>(m.constData(), size_t(m.size())));
}

QRect MonitorRectAtPoint(int x, int y) {
    const QList<QRect> m = ScreenMonitors();
    return MonitorRectAtPoint(x, y, std::span<const QRect>(m.constData(), size_t(m.size())));
}

void FlushMouseMessages() { Flush(true); }
void FlushKeyboardMessages() { Flush(false); }

void ProcessMessagesTimes(int n) {
    for (int i = 0; i < n; ++i)
        QCoreApplication::processEvents();
}

bool ForceForegroundWindow(QWidget* window) {
    if (!window)
        return false;
    try {
        if (window->isMinimized())
            window->showNormal();
        return platform::Platform().ForceForegroundWindow(window->windowHandle());
    } catch (...) {
        return false;
    }
}

void FocusControlIfActive(QWidget* control) {
    if (control && QGuiApplication::applicationState() == Qt::ApplicationActive && !control->hasFocus())
        control->setFocus();
}

void SetPanelRedraw(QWidget* panel, bool suspend) {
    if (!panel)
        return;
    if (suspend) {
        panel->setUpdatesEnabled(false);
    } else {
        panel->setUpdatesEnabled(true);
        panel->update();
    }
}

QRect GetNormalWindowRect(QWidget* window) {
    if (!window)
        return {};
    return (window->isMaximized() || window->isMinimized() || window->isFullScreen()) ? window->normalGeometry()
                                                                                       : window->frameGeometry();
}

int GetModifierKeyState() {
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    int state = 0;
    if (m & Qt::ShiftModifier)
        state |= ssShift;
    if (m & Qt::AltModifier)
        state |= ssAlt;
    if (m & Qt::ControlModifier)
        state |= ssCtrl;
    return state;
}

void SetAntialiasedFont(QFont& font) { font.setStyleStrategy(QFont::PreferAntialias); }

void RaiseThreadPriority() { QThread::currentThread()->setPriority(QThread::HighPriority); }
void NormalThreadPriority() { QThread::currentThread()->setPriority(QThread::NormalPriority); }

} // namespace zc

#include "capture/UFormActivation.h"
#include "util/Guarded.h"

#include "platform/desktop/WindowInput.h"

#include "platform/PlatformApi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace zc {

namespace {

// How long the form may take to come up before the keyboard is asked for anyway.
constexpr int kActivationTimeoutMs = 1000;

// Hides the pointer for the life of the object (on every way out).
struct BlankPointer {
    BlankPointer() { QGuiApplication::setOverrideCursor(Qt::BlankCursor); }
    ~BlankPointer() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

bool ActivateFormByClick(QWidget* form, bool atScreenOrigin) {
    try {
        if (!form || !form->windowHandle())
            return false;
        BlankPointer blank;
        platform::IPlatform& pf = platform::Platform();
        const QRect g = form->frameGeometry();
        const qreal dpr = form->devicePixelRatioF();
        const QPoint target = atScreenOrigin ? QPoint(0, 0)
                                             : QPoint(int((g.left() + g.width() - 1) * dpr),
                                                      int((g.top() + g.height() - 1) * dpr));
        const platform::WindowId self = pf.NativeId(form->windowHandle());
        auto reached = [&] {
            const platform::WindowId hit = pf.WindowAtPoint(target);
            return hit != 0 && (hit == self || pf.TopLevelWindow(hit) == self);
        };
        // No fixed pause before looking: the form is asked for as soon as it is mapped, so
        // the overlay takes input at the first moment it can. The server is only asked who
        // is at the point once the form has been exposed (or a moment has passed, for a
        // window system that reports no exposure), then again every few milliseconds.
        QElapsedTimer timer;
        timer.start();
        QWindow* handle = form->windowHandle();
        bool hit = false;
        for (;;) {
            QCoreApplication::processEvents();
            if ((handle->isExposed() || timer.elapsed() >= 50) && (hit = reached()))
                break;
            if (timer.elapsed() >= kActivationTimeoutMs)
                break;
            QThread::msleep(2);
        }
        if (!hit) {
            // A slow desktop may still be mapping the overlay; the keyboard is asked for
            // all the same, so Esc works as soon as it is up.
            if (atScreenOrigin)
                pf.GrabKeyboard(form->windowHandle());
            return false;
        }
        form->activateWindow();
        pf.ForceForegroundWindow(form->windowHandle());
        if (atScreenOrigin)
            pf.GrabKeyboard(form->windowHandle());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        FlushMouseMessages();
        return true;
    } catch (...) {
        LogCaught();
        return false;
    }
}

void ActivateViaCornerForm() {
    try {
        const QList<QRect> monitors = platform::Platform().Monitors();
        QRect first = monitors.isEmpty() ? QRect() : monitors.first();
        if (first.isEmpty() && QGuiApplication::primaryScreen())
            first = QGuiApplication::primaryScreen()->geometry();
        auto corner =
            std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        corner->setAttribute(Qt::WA_ShowWithoutActivating, false);
        corner->setGeometry(first.left() + first.width() - 2, first.top() + first.height() - 2, 2, 2);
        corner->show();
        corner->raise();
        ActivateFormByClick(corner.get(), false);
        corner->hide();
    } catch (...) {
        LogCaught();
    }
}

void SimulateLeftClick() {
    try {
        platform::IPlatform& pf = platform::Platform();
        pf.PressButton(platform::MouseButton::Left, true);
        pf.PressButton(platform::MouseButton::Left, false);
        pf.Sync();
    } catch (...) {
        LogCaught();
    }
}

} // namespace zc

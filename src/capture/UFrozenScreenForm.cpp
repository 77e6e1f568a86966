#include "capture/UFrozenScreenForm.h"
#include "util/Guarded.h"

#include "capture/UFormActivation.h"
#include "platform/PlatformApi.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace zc {

TFrozenScreenForm::TFrozenScreenForm(QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint) {
    // Every pixel is painted from the frozen image: nothing to erase, no background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setModal(true);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->virtualGeometry());
}

TFrozenScreenForm::~TFrozenScreenForm() = default;

bool TFrozenScreenForm::Run(TScreenGrab& grab, bool withCursor, bool flushMouse) {
    try {
        grab.GrabDesktop(FrozenScreen, withCursor);
        DisplayMouseCursor = withCursor;
        CursorDrawX = grab.CursorDrawX;
        CursorDrawY = grab.CursorDrawY;
        if (const QScreen* s = QGuiApplication::primaryScreen())
            FrozenScreen.setDevicePixelRatio(s->devicePixelRatio());
        if (flushMouse)
            FlushMouseMessages();
        exec();
        return hasResult_;
    } catch (...) {
        LogCaught();
        return false;
    }
}

QImage TFrozenScreenForm::TakeResult() {
    QImage r = std::move(result_);
    result_ = QImage();
    hasResult_ = false;
    return r;
}

void TFrozenScreenForm::CloseWithResult(QImage result) {
    result_ = std::move(result);
    hasResult_ = !result_.isNull();
    if (hasResult_)
        accept();
    else
        reject();
}

void TFrozenScreenForm::CloseWithoutResult() {
    result_ = QImage();
    hasResult_ = false;
    reject();
}

void TFrozenScreenForm::paintEvent(QPaintEvent* e) {
    Guarded([&] {
        QPainter p(this);
        if (FrozenScreen.isNull()) {
            p.fillRect(e->rect(), Qt::black);
            return;
        }
        p.setCompositionMode(QPainter::CompositionMode_Source);
        if (qFuzzyCompare(FrozenScreen.devicePixelRatio(), 1.0))
            p.drawImage(e->rect(), FrozenScreen, e->rect());
        else
            p.drawImage(QPoint(0, 0), FrozenScreen);
    });
}

void TFrozenScreenForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Guarded([&] {
        raise();
        // Activation waits until the form really is on the screen.
        if (!Active && !activationQueued_) {
            activationQueued_ = true;
            QTimer::singleShot(0, this, [this] { Activate(); });
        }
    });
}

void TFrozenScreenForm::hideEvent(QHideEvent* e) {
    Guarded([&] {
        platform::Platform().UngrabKeyboard();
        platform::Platform().SetOverlayWindow(windowHandle(), false);
    });
    QDialog::hideEvent(e);
}

void TFrozenScreenForm::Activate() {
    Guarded([&] {
        if (Active || !isVisible())
            return;
        ActivateFormByClick(this, true);
        // Only after the activation, which looks for this very window at the screen origin.
        platform::Platform().SetOverlayWindow(windowHandle(), true);
        Active = true;
        if (RepaintPointerOnActivation() && DisplayMouseCursor && CursorDrawX >= 0 && CursorDrawY >= 0) {
            const qreal dpr = FrozenScreen.devicePixelRatio() > 0 ? FrozenScreen.devicePixelRatio() : 1.0;
            repaint(QRectF(CursorDrawX / dpr, CursorDrawY / dpr, 70 / dpr, 70 / dpr).toAlignedRect());
        }
        OverlayActivated();
        if (FlushBeforeFirstMove())
            FlushMouseMessages();
        OverlayMouseMove(mapFromGlobal(QCursor::pos()));
        if (!FlushBeforeFirstMove())
            FlushMouseMessages();
    });
}

void TFrozenScreenForm::mouseMoveEvent(QMouseEvent* e) {
    Guarded([&] {
        if (Active)
            OverlayMouseMove(e->position().toPoint());
    });
}

void TFrozenScreenForm::mousePressEvent(QMouseEvent* e) {
    Guarded([&] {
        if (Active)
            OverlayMousePress(e);
    });
}

void TFrozenScreenForm::mouseReleaseEvent(QMouseEvent* e) {
    Guarded([&] {
        if (!Active)
            return;
        if (e->button() != Qt::LeftButton)
            CloseWithoutResult();
        else
            OverlayLeftRelease(e);
    });
}

void TFrozenScreenForm::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click is a second press for the overlays; before activation it is swallowed too.
    mousePressEvent(e);
}

void TFrozenScreenForm::wheelEvent(QWheelEvent* e) {
    e->accept();
}

void TFrozenScreenForm::keyPressEvent(QKeyEvent* e) {
    Guarded([&] {
        if (e->key() == Qt::Key_Escape) {
            CloseWithoutResult();
            return;
        }
        if (Active)
            OverlayKeyPress(e);
    });
}

} // namespace zc

#include "capture/UFrozenScreenForm.h"
#include "util/Guarded.h"

#include "capture/UCaptureZoomPanels.h"
#include "capture/UFormActivation.h"
#include "platform/PlatformApi.h"

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstring>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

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
    // The overlay's command starts with its creation (the window capture reads the window
    // tree in its constructor).
    if (TOverlayTrace::Enabled()) {
        trace_.Start();
        qApp->installEventFilter(this);
    }
    WarmSurface();
}

TFrozenScreenForm::~TFrozenScreenForm() {
    JoinSurfaceWarmer();
}

void TFrozenScreenForm::WarmSurface() {
    Guarded([&] {
        // The first frame covers the whole desktop. Memory the system has just handed out
        // costs a fault per page on its first write (at 3840 × 2160 that is most of the
        // time to the first frame), so the window's buffer is made now and written once on
        // a helper thread while this thread reads the windows and grabs the screen; the
        // first paint then copies into memory that is already there.
        create();
        QBackingStore* store = backingStore();
        if (!store)
            return;
        store->resize(size());
        auto* image = dynamic_cast<QImage*>(store->paintDevice());
        if (!image || image->isNull())
            return;
        uchar* bits = image->bits();
        const auto bytes = std::size_t(image->sizeInBytes());
        surfaceWarmer_ = std::thread([bits, bytes] {
#ifdef MADV_POPULATE_WRITE
            // Maps every page in one call where the kernel can; the write below still
            // makes the memory really present.
            madvise(bits, bytes, MADV_POPULATE_WRITE);
#endif
            std::memset(bits, 0, bytes);
        });
    });
}

void TFrozenScreenForm::JoinSurfaceWarmer() {
    if (surfaceWarmer_.joinable())
        surfaceWarmer_.join();
}

bool TFrozenScreenForm::Run(TScreenGrab& grab, bool withCursor, bool flushMouse) {
    try {
        trace_.SetName(metaObject()->className());
        trace_.Made();
        grab.GrabDesktop(FrozenScreen, withCursor);
        trace_.Grabbed();
        DisplayMouseCursor = withCursor;
        CursorDrawX = grab.CursorDrawX;
        CursorDrawY = grab.CursorDrawY;
        if (const QScreen* s = QGuiApplication::primaryScreen())
            FrozenScreen.setDevicePixelRatio(s->devicePixelRatio());
        if (flushMouse)
            FlushMouseMessages();
        exec();
        trace_.Report();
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

bool TFrozenScreenForm::event(QEvent* e) {
    const bool paint = e->type() == QEvent::Paint;
    const QRegion area = paint && trace_.Running() ? static_cast<QPaintEvent*>(e)->region() : QRegion();
    const bool handled = QDialog::event(e);
    if (paint && trace_.Running() && trace_.Painted(area)) {
        // The backing store is flushed once the paints of this round are done; the round
        // trip after that tells when the server has the picture.
        QTimer::singleShot(0, this, [this] {
            Guarded([&] {
                platform::Platform().Sync();
                trace_.FeedbackOnScreen();
            });
        });
    }
    return handled;
}

bool TFrozenScreenForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Paint && watched != this && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        trace_.ChildPainted(static_cast<QPaintEvent*>(e)->region());
    return QDialog::eventFilter(watched, e);
}

void TFrozenScreenForm::paintEvent(QPaintEvent* e) {
    Guarded([&] {
        QPainter p(this);
        if (FrozenScreen.isNull()) {
            p.fillRect(e->rect(), Qt::black);
            return;
        }
        // Only the damaged rectangles, at any pixel ratio: a move repaints strips, not the screen.
        overlay::PaintFrozen(p, FrozenScreen, e->region());
    });
}

void TFrozenScreenForm::showEvent(QShowEvent* e) {
    // Nothing may paint into the window's buffer while the helper still writes to it.
    JoinSurfaceWarmer();
    QDialog::showEvent(e);
    trace_.Shown();
    Guarded([&] {
        if (!Active && !activationQueued_) {
            // The window is not mapped yet: feedback drawn now at the pointer goes out with
            // the first frame, rather than waiting for the activation (which needs that
            // frame to have reached the screen) and a second round of painting.
            trace_.FeedbackAsked();
            OverlayMouseMove(overlay::PointerWidgetPos(this));
        }
    });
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
        trace_.Activated();
        OverlayActivated();
        if (FlushBeforeFirstMove())
            FlushMouseMessages();
        OverlayMouseMove(overlay::PointerWidgetPos(this));
        if (!FlushBeforeFirstMove())
            FlushMouseMessages();
    });
}

void TFrozenScreenForm::mouseMoveEvent(QMouseEvent* e) {
    Guarded([&] {
        if (Active) {
            trace_.Move();
            OverlayMouseMove(overlay::ExactWidgetPos(this, e->position()));
        }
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

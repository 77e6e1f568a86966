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

#include <algorithm>
#include <cstring>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace zc {

namespace {
// How many AheadOfCapture scopes are open (forms are made on the GUI thread only).
int formsMadeAhead = 0;
} // namespace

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
    madeAhead_ = formsMadeAhead > 0;
    // The overlay's command starts with its creation (the window capture reads the window
    // tree in its constructor), or with Run for a form made ahead.
    if (TOverlayTrace::Enabled()) {
        trace_.Start();
        qApp->installEventFilter(this);
    }
    WarmSurface();
}

TFrozenScreenForm::AheadOfCapture::AheadOfCapture() {
    ++formsMadeAhead;
}

TFrozenScreenForm::AheadOfCapture::~AheadOfCapture() {
    --formsMadeAhead;
}

TFrozenScreenForm::~TFrozenScreenForm() {
    JoinSurfaceWarmer();
    Guarded([&] { EndServerFrame(); });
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
#ifdef MADV_POPULATE_WRITE
        // Where the server draws the first frame, the form paints while the helper still
        // runs: the helper then only maps the pages, which leaves their contents alone.
        warmerWrites_ = !platform::Platform().Caps().serverFrames;
#endif
        surfaceWarmer_ = std::thread([bits, bytes, writes = warmerWrites_] {
#ifdef MADV_POPULATE_WRITE
            // Maps every page in one call where the kernel can; the write below still
            // makes the memory really present.
            madvise(bits, bytes, MADV_POPULATE_WRITE);
#endif
            if (writes)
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
        if (madeAhead_) {
            if (trace_.Running())
                trace_.Start();
            Guarded([&] { ReadDesktop(); });
        }
        trace_.SetName(metaObject()->className());
        trace_.Made();
        grab.GrabDesktop(FrozenScreen, withCursor, true);
        trace_.Grabbed();
        serverHeld_ = grab.HeldOnServer;
        DisplayMouseCursor = withCursor;
        CursorDrawX = grab.CursorDrawX;
        CursorDrawY = grab.CursorDrawY;
        cursorBlock_ = withCursor ? QRect(QPoint(CursorDrawX, CursorDrawY), grab.CursorDrawSize) : QRect();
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
    if (paint && serverFrame_ && serverFrameEnding_) {
        // A second paint: the first one's flush has gone out before it, and this one must
        // reach the screen whole.
        Guarded([&] { EndServerFrame(); });
    }
    if (e->type() == QEvent::UpdateLater && !unpainted_.isEmpty()) {
        // Showing the form asks for all of it to be painted once more, which would send the
        // whole buffer at once: the parts not painted yet come in bands, the rest is up to
        // date (every change of the picture asks for its own repaint).
        return true;
    }
    bool handled = false;
    if (paint && serverFrame_ && !serverFrameEnding_) {
        // The first paint: the server shows the picture, so only what the window sends is
        // painted now; the rest of the buffer is painted band by band afterwards.
        QPaintEvent first(static_cast<QPaintEvent*>(e)->region() & firstPaintArea_);
        handled = QDialog::event(&first);
        unpainted_ -= first.region();
    } else {
        if (paint)
            unpainted_ -= static_cast<QPaintEvent*>(e)->region();
        handled = QDialog::event(e);
    }
    if (paint && serverFrame_ && !serverFrameEnding_) {
        // The paint's flush follows once the children have painted too; after it the
        // window may take over the whole screen.
        serverFrameEnding_ = true;
        QTimer::singleShot(0, this, [this] { Guarded([&] { EndServerFrame(); }); });
    }
    if (paint && trace_.Running() && trace_.Painted(area) && !serverFrame_) {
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
    if (e->type() == QEvent::Expose && watched == windowHandle() && !serverFrame_ && !unpainted_.isEmpty()) {
        // Qt answers an exposure by sending the buffer without painting it first where it
        // thinks it up to date: have the parts not painted yet painted before.
        Guarded([&] { update(unpainted_); });
    }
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
    if (warmerWrites_)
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
            BeginServerFrame();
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

void TFrozenScreenForm::BeginServerFrame() {
    if (!serverHeld_ || serverFrame_ || FrozenScreen.isNull() || !windowHandle())
        return;
    const TFirstFeedback feedback = FirstFeedback();
    QRegion painted = feedback.painted;
    if (QRegion(rect()).subtracted(painted).isEmpty())
        return;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && !w->isHidden())
            painted += w->geometry();
    }
    // The window's device pixels, which are the picture's; partly covered ones count.
    const qreal dpr = devicePixelRatioF();
    platform::ServerFrame frame;
    for (const QRect& r : painted)
        frame.fromWindow +=
            QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toAlignedRect();
    frame.image = FrozenScreen;
    frame.fromImage = feedback.inPicture + cursorBlock_;
    frame.filled = feedback.filled;
    frame.fillColour = feedback.fillColour;
    serverFrame_ = platform::Platform().BeginServerFrame(windowHandle(), frame);
    if (!serverFrame_)
        return;
    serverFrameUsed_ = true;
    trace_.Say("first frame drawn by the server, feedback sent alone");
    firstPaintArea_ = painted;
    unpainted_ = QRegion(rect());
    windowHandle()->installEventFilter(this);
}

void TFrozenScreenForm::EndServerFrame() {
    if (!serverFrame_)
        return;
    serverFrame_ = false;
    platform::Platform().EndServerFrame(windowHandle());
    if (trace_.Running() && serverFrameEnding_) {
        // The first frame is whole on the screen once the server has lifted the shape.
        platform::Platform().Sync();
        trace_.FeedbackOnScreen();
    }
    if (!isVisible())
        return;
    // The window's buffer is painted only where the window sent the first frame, and what
    // the server has not read of it yet costs it a page fault per page on first reading
    // (over 100 ms for a whole 4K buffer, in one go if something exposes the window). So a
    // band is painted and sent every few milliseconds once the form is active: pointer
    // moves never wait behind more than one band, and a band sends what the screen already
    // shows.
    bandsPending_ = true;
    // Not before the activation, whose round trips would wait behind the bands.
    if (Active)
        StartBands();
}

void TFrozenScreenForm::StartBands() {
    bandsPending_ = false;
    nextBand_ = 0;
    if (!bandTimer_) {
        bandTimer_ = new QTimer(this);
        bandTimer_->setInterval(3);
        connect(bandTimer_, &QTimer::timeout, this, [this] { Guarded([&] { SendBufferBand(); }); });
    }
    bandTimer_->start();
}

void TFrozenScreenForm::SendBufferBand() {
    QBackingStore* store = backingStore();
    if (!store || !isVisible() || !windowHandle() || nextBand_ >= height()) {
        bandTimer_->stop();
        return;
    }
    // About 32 device rows: half a megabyte at 3840 pixels, a couple of milliseconds.
    const int rows = std::max(1, int(32 / devicePixelRatioF()));
    const QRect band(0, nextBand_, width(), std::min(rows, height() - nextBand_));
    nextBand_ += rows;
    if (unpainted_.intersects(band))
        repaint(band); // painted and sent
    else
        store->flush(QRegion(band), windowHandle());
}

void TFrozenScreenForm::hideEvent(QHideEvent* e) {
    Guarded([&] {
        if (bandTimer_)
            bandTimer_->stop();
        if (pointerCheck_)
            pointerCheck_->stop();
        EndServerFrame();
    });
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
        const QPointF at = overlay::PointerWidgetPos(this);
        NoteMove(at);
        OverlayMouseMove(at);
        if (!FlushBeforeFirstMove())
            FlushMouseMessages();
        if (bandsPending_)
            StartBands();
        if (!pointerCheck_ && platform::Platform().PointerPosition()) {
            pointerCheck_ = new QTimer(this);
            pointerCheck_->setInterval(50);
            connect(pointerCheck_, &QTimer::timeout, this, [this] { Guarded([&] { CheckPointer(); }); });
            pointerCheck_->start();
        }
    });
}

void TFrozenScreenForm::mouseMoveEvent(QMouseEvent* e) {
    Guarded([&] {
        if (Active) {
            trace_.Move();
            const QPointF at = overlay::ExactWidgetPos(this, e->position());
            NoteMove(at);
            OverlayMouseMove(at);
        }
    });
}

void TFrozenScreenForm::NoteMove(QPointF at) {
    lastMove_ = at;
    sinceMove_.start();
}

void TFrozenScreenForm::CheckPointer() {
    // Only once the moves have stopped coming for a while: while they flow, they are the
    // truth, and a position asked for now could overtake older ones still queued.
    if (!Active || !isVisible() || (sinceMove_.isValid() && sinceMove_.elapsed() < 100))
        return;
    const std::optional<QPointF> pointer = overlay::PlatformPointerWidgetPos(this);
    if (!pointer)
        return;
    const QPointF at = *pointer;
    if (lastMove_ && *lastMove_ == at)
        return;
    NoteMove(at);
    OverlayMouseMove(at);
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

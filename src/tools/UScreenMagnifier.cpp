/*
 * Shows a magnifying lens over the frozen desktop while the left button is held. A worker starts
 * enlarging each monitor when the overlay is activated, or at the latest on the first press. A
 * press made before the worker has finished shows an hourglass, and waitTimer_ polls every
 * kWaitStepMs until Prepared before the lens appears. The lens is PaintPanel, a masked child moved
 * with the pointer; its TLensBox child paints by copying from that monitor's enlarged picture in
 * PaintBoxPaint. While the lens shows, the pointer is hidden and confined to that monitor;
 * release, hiding and destruction undo both.
 */
#include "tools/UScreenMagnifier.h"

#include "capture/UCaptureZoomPanels.h"
#include "platform/PlatformApi.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"
#include "view/Cursors.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zc {

namespace {

// How often a press that waits for the worker looks again.
constexpr int kWaitStepMs = 50;

// The lens: paints through the form; mouse input passes through it to the overlay.
class TLensBox : public QWidget {
  public:
    TLensBox(TScreenMagnifier* form, QWidget* parent) : QWidget(parent), form_(form) {
        setObjectName(QStringLiteral("PaintBox"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        // Mouse input passes through to the overlay, so moves and the release still reach it while
        // the pointer is over the lens.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        Guarded([&] {
            QPainter p(this);
            form_->PaintBoxPaint(p);
        });
    }

  private:
    TScreenMagnifier* form_;
};

} // namespace

// At most one override cursor is pushed: Set changes it once pushed, and Clear restores it only
// once, keeping pushes and restores balanced.
void TScreenMagnifier::AppCursor::Set(const QCursor& cursor) {
    if (pushed_) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        pushed_ = true;
    }
}

void TScreenMagnifier::AppCursor::Clear() {
    if (pushed_) {
        pushed_ = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

TScreenMagnifier::TScreenMagnifier(QWidget* parent) : TFrozenScreenForm(parent) {
    setWindowTitle(QStringLiteral("屏幕放大镜"));
    setObjectName(QStringLiteral("ScreenMagnifier"));
    setCursor(CursorById(crMagnifier));
    PaintPanel = new QWidget(this);
    PaintPanel->setObjectName(QStringLiteral("PaintPanel"));
    PaintPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
    PaintPanel->setAttribute(Qt::WA_OpaquePaintEvent);
    PaintPanel->setAttribute(Qt::WA_NoSystemBackground);
    PaintPanel->setFocusPolicy(Qt::NoFocus);
    PaintPanel->hide();
    PaintBox = new TLensBox(this, PaintPanel);
    waitTimer_ = new QTimer(this);
    waitTimer_->setInterval(kWaitStepMs);
    connect(waitTimer_, &QTimer::timeout, this, [this] { Guarded([&] { WaitTimerTick(); }); });
}

TScreenMagnifier::~TScreenMagnifier() {
    // The override cursor and any pointer grab are released before the form goes.
    Guarded([&] { ReleaseCursor(); });
    // The pictures go with the worker, which is waited for first (it is the last member).
}

void TScreenMagnifier::SetCaptureServices(TCaptureServices services) {
    services_ = std::move(services);
}

TScreenMagnifier::Look TScreenMagnifier::ReadLook() const {
    Look look;
    // Without Settings, Look keeps its default values.
    if (const TProgramSettings* s = services_.Settings) {
        look.magnifierSize = s->MagnifierSize;
        look.magnifierShape = s->MagnifierShape;
        look.magnifierRatio = s->MagnifierRatio;
        look.smooth = s->SmoothMagnifier;
    }
    return look;
}

QList<QRect> TScreenMagnifier::DefaultMonitors() const {
    QList<QRect> list;
    auto& pf = platform::Platform();
    const QRect desktop = pf.DesktopRect();
    for (const QRect& m : pf.Monitors())
        list.append(m.translated(-desktop.topLeft()));
    if (list.isEmpty())
        list.append(FrozenScreen.rect());
    return list;
}

void TScreenMagnifier::StartPrepareThread() {
    if (worker_.Started())
        return;
    // The list is filled only when empty, so a list already set is kept.
    if (monitors_.isEmpty())
        monitors_ = DefaultMonitors();
    const Look look = ReadLook();
    // Stored so that PaintBoxPaint copies at the same ratio the worker's pictures were made with.
    ratio_ = MagnifierLensRatio(look.magnifierRatio);
    worker_.Start(FrozenScreen, monitors_, ratio_.Value(), look.smooth, scaler_);
}

void TScreenMagnifier::OverlayActivated() {
    StartPrepareThread();
}

QRect TScreenMagnifier::ToWidget(const QRect& r) const {
    const double dpr = overlay::PixelRatio(FrozenScreen);
    // Image pixels become widget pixels by dividing by the pixel ratio, rounded outward. Example
    // at ratio 2: (101,50,300,300) becomes (50,25,151,150).
    if (dpr == 1.0)
        return r;
    return QRectF(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr).toAlignedRect();
}

void TScreenMagnifier::OverlayMousePress(QMouseEvent* e) {
    // The middle button closes with no result; other buttons besides the left are ignored.
    if (e->button() == Qt::MiddleButton) {
        CloseWithoutResult();
        return;
    }
    if (e->button() == Qt::LeftButton)
        LeftDown(overlay::ToImage(FrozenScreen, overlay::ExactWidgetPos(this, e->position())));
}

void TScreenMagnifier::OverlayLeftRelease(QMouseEvent*) {
    LeftUp();
}

void TScreenMagnifier::LeftDown(QPoint p) {
    // A second press while the button is still held is ignored.
    if (held_)
        return;
    StartPrepareThread();
    held_ = true;
    appCursor_.Set(CursorById(crHourGlass));
    const Look look = ReadLook();
    // Size and shape are read again on each press, so settings changes apply to the next lens.
    lensSize_ = MagnifierLensSize(look.magnifierSize);
    shape_ = MagnifierLensShape(look.magnifierShape, lensSize_);
    lensPos_ = p;
    // The monitor that holds the pixel; on a shared edge the routine's inclusive rule decides.
    lensMonitor_ = -1;
    for (qsizetype i = 0; i < monitors_.size() && lensMonitor_ < 0; ++i)
        if (monitors_[i].contains(p))
            lensMonitor_ = int(i);
    if (lensMonitor_ < 0)
        lensMonitor_ = MonitorIndexAtPoint(p.x(), p.y(),
                                           std::span<const QRect>(monitors_.constData(), monitors_.size()));
    if (worker_.Prepared()) {
        ShowLens();
    } else {
        waiting_ = true;
        waitTimer_->start();
    }
}

void TScreenMagnifier::WaitTimerTick() {
    // Keeps polling until the pictures are ready. The lens appears only if the button is still
    // held.
    if (!worker_.Prepared())
        return;
    waitTimer_->stop();
    waiting_ = false;
    if (held_)
        ShowLens();
}

void TScreenMagnifier::ShowLens() {
    if (lensMonitor_ >= 0 && lensMonitor_ < monitors_.size()) {
        // The pointer may have moved on while the press waited: the lens stays on the
        // monitor it was pressed on.
        const QRect m = monitors_[lensMonitor_];
        // Example: pressed on a monitor spanning x 0..1919, then moved to x 2100 while waiting,
        // the lens opens at x 1919.
        lensPos_ = QPoint(std::clamp(lensPos_.x(), m.left(), m.right()),
                          std::clamp(lensPos_.y(), m.top(), m.bottom()));
    }
    PlaceLens();
    appCursor_.Set(QCursor(Qt::BlankCursor));
    ConfineCursor();
    lensShown_ = true;
    PaintPanel->show();
    PaintPanel->raise();
    PaintBox->update();
}

void TScreenMagnifier::PlaceLens() {
    const QRect monitor =
        lensMonitor_ >= 0 && lensMonitor_ < monitors_.size() ? monitors_[lensMonitor_] : FrozenScreen.rect();
    lensRect_ = LensRect(lensSize_, lensPos_, monitor);
    const QRect w = ToWidget(lensRect_);
    PaintPanel->setGeometry(w);
    // The panel moves on every call, but the mask is rebuilt only when the size or shape changes.
    // An empty region leaves the panel unmasked.
    if (!masked_ || maskSize_ != w.size() || maskShape_ != shape_) {
        PaintBox->setGeometry(0, 0, w.width(), w.height());
        const QRegion region = LensWindowRegion(shape_, w.size());
        if (region.isEmpty())
            PaintPanel->clearMask();
        else
            PaintPanel->setMask(region);
        masked_ = true;
        maskSize_ = w.size();
        maskShape_ = shape_;
    }
}

void TScreenMagnifier::HideLens() {
    lensShown_ = false;
    PaintPanel->hide();
}

void TScreenMagnifier::LeftUp() {
    held_ = false;
    waiting_ = false;
    waitTimer_->stop();
    HideLens();
    ReleaseCursor();
    appCursor_.Clear();
}

void TScreenMagnifier::OverlayMouseMove(QPointF widgetPos) {
    // While waiting, the pointer position is still recorded, so the lens opens where the pointer
    // is once the pictures are ready.
    if (!lensShown_ && !waiting_)
        return;
    lensPos_ = overlay::ToImage(FrozenScreen, widgetPos);
    if (!lensShown_)
        return;
    if (keepOnMonitor_ && lensMonitor_ >= 0 && lensMonitor_ < monitors_.size()) {
        const QRect m = monitors_[lensMonitor_];
        const QPoint kept(std::clamp(lensPos_.x(), m.left(), m.right()),
                          std::clamp(lensPos_.y(), m.top(), m.bottom()));
        if (kept != lensPos_) {
            lensPos_ = kept;
            // MovePointer takes desktop coordinates, so the desktop's top-left is added back.
            platform::Platform().MovePointer(kept + platform::Platform().DesktopRect().topLeft());
        }
    }
    if (lensSize_ > 0)
        PlaceLens();
    PaintBox->update();
}

void TScreenMagnifier::ConfineCursor() {
    if (lensMonitor_ < 0 || lensMonitor_ >= monitors_.size())
        return;
    auto& pf = platform::Platform();
    const QRect screen = monitors_[lensMonitor_].translated(pf.DesktopRect().topLeft());
    grabbed_ = pf.ConfinePointer(screen);
    // While the button is held the display server may refuse the confining grab (the
    // button's own grab is the toolkit's, of another kind): the pointer is then put back
    // on the monitor whenever it leaves it. It is hidden, so the user only sees the lens
    // stop at the edge.
    keepOnMonitor_ = !grabbed_ && pf.Caps().syntheticInput;
    // confined_ is true when either the grab or the put-back fallback is active.
    confined_ = grabbed_ || keepOnMonitor_;
}

void TScreenMagnifier::ReleaseCursor() {
    keepOnMonitor_ = false;
    confined_ = false;
    // ReleasePointer is called only when ConfinePointer actually succeeded.
    if (grabbed_) {
        grabbed_ = false;
        platform::Platform().ReleasePointer();
    }
}

void TScreenMagnifier::PaintBoxPaint(QPainter& painter) {
    if (!lensShown_)
        return;
    const QRect lens(QPoint(0, 0), lensRect_.size());
    // The lens starts out all grey, and the copied area is cut out of it. A monitor with a null
    // picture therefore shows an all-grey lens.
    QRegion grey(lens);
    const QImage& picture = worker_.MagnifiedScreen(lensMonitor_);
    LensCopy copy;
    if (!picture.isNull() && lensMonitor_ >= 0 && lensMonitor_ < monitors_.size()) {
        const QRect monitor = monitors_[lensMonitor_];
        const QPoint onMonitor = lensPos_ - monitor.topLeft();
        copy = LensPaintCopy(lens.size(), ratio_, onMonitor,
                             LensAnchorFor(lensSize_ <= 0, onMonitor, monitor.size()), picture.size());
    }
    const double dpr = overlay::PixelRatio(FrozenScreen);
    const QRect target = QRect(copy.to, copy.from.size()).intersected(lens);
    // Source mode overwrites the pixels outright instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!copy.from.isEmpty() && !target.isEmpty()) {
        const QRect source(copy.from.topLeft(), target.size());
        // Lens geometry is in image pixels; each rectangle is divided by the pixel ratio to get
        // the painter's logical coordinates.
        painter.drawImage(
            QRectF(target.x() / dpr, target.y() / dpr, target.width() / dpr, target.height() / dpr), picture,
            source);
        grey -= target;
    }
    for (const QRect& r : grey)
        painter.fillRect(QRectF(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr),
                         QColor::fromRgb(kLensBackground));
}

void TScreenMagnifier::keyPressEvent(QKeyEvent* e) {
    Guarded([&] {
        // A key held since before the overlay came up repeats into it: that is no press.
        if (e->isAutoRepeat())
            return;
        // Any other key closes the magnifier without a result.
        CloseWithoutResult();
    });
}

void TScreenMagnifier::hideEvent(QHideEvent* e) {
    Guarded([&] {
        // Hiding resets the same state LeftUp does, so a hide during a press leaves no override
        // cursor, timer or pointer grab behind.
        held_ = false;
        waiting_ = false;
        waitTimer_->stop();
        lensShown_ = false;
        ReleaseCursor();
        appCursor_.Clear();
    });
    TFrozenScreenForm::hideEvent(e);
}

} // namespace zc

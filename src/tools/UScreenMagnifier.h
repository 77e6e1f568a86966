#pragma once
// The screen magnifier: a full-screen overlay on the frozen desktop. While the left button
// is held, a lens shows the area round the pointer enlarged; it follows the pointer by
// copying from pictures prepared once, per monitor, by a worker thread that starts as the
// overlay comes up (TPrepareMagnifierThread), so moving the lens never scales anything.
//
//  - Lens: MagnifierSize gives its side (or the whole monitor under the pointer),
//    MagnifierShape square, rounded or round, MagnifierRatio the enlargement and
//    SmoothMagnifier bilinear or repeated pixels (UMagnifierLens has the tables).
//  - A press before the pictures are ready shows the busy pointer until they are; the lens
//    then appears if the button is still held. While the lens shows, the pointer is hidden
//    and kept on the monitor it was pressed on.
//  - Any key, pressing the middle button or releasing the right one closes the overlay.
//  - Closing restores the default pointer; the worker is waited for before the pictures go.
#include "capture/CaptureServices.h"
#include "capture/UFrozenScreenForm.h"
#include "capture/UMagnifierLens.h"
#include "tools/UPrepareMagnifierThread.h"

#include <QCursor>
#include <QList>
#include <QRect>

class QPainter;
class QTimer;

namespace zc {

class TScreenMagnifier : public TFrozenScreenForm, public ICaptureServicesUser {
    Q_OBJECT
  public:
    explicit TScreenMagnifier(QWidget* parent = nullptr);
    ~TScreenMagnifier() override;

    void SetCaptureServices(TCaptureServices services) override;
    // The monitors, desktop-relative, in the system's order (read from the platform when
    // the worker starts, unless given here first).
    void SetMonitors(QList<QRect> monitors) { monitors_ = std::move(monitors); }
    // The worker's scaler (tests); the real one unless given before the worker starts.
    void SetScaler(TPrepareMagnifierThread::Scaler scaler) { scaler_ = std::move(scaler); }

    // The lens panel (`PaintPanel`) and the box it paints in (`PaintBox`).
    QWidget* PaintPanel = nullptr;
    QWidget* PaintBox = nullptr;

    const TPrepareMagnifierThread& Worker() const { return worker_; }
    bool Prepared() const { return worker_.Prepared(); }
    // Desktop-relative pointer position the lens shows, the monitor it was pressed on, and the
    // lens's rectangle (desktop-relative).
    QPoint LensPos() const { return lensPos_; }
    int LensMonitor() const { return lensMonitor_; }
    QRect LensRectangle() const { return lensRect_; }
    bool LensShown() const { return lensShown_; }
    // A press waits for the worker.
    bool WaitingForWorker() const { return waiting_; }
    // Whether the pointer is kept on the lens monitor right now.
    bool PointerConfined() const { return confined_; }

    // Starts the worker unless it has started (on activation, or at the first press).
    void StartPrepareThread();
    // Paints the lens (`PaintBox`'s paint handler).
    void PaintBoxPaint(QPainter& painter);

  protected:
    void OverlayMouseMove(QPointF widgetPos) override;
    void OverlayMousePress(QMouseEvent* e) override;
    void OverlayLeftRelease(QMouseEvent* e) override;
    void OverlayActivated() override;
    TFirstFeedback FirstFeedback() const override { return {}; }
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    // The application-wide pointer while the button is held; gone again on release and close.
    class AppCursor {
      public:
        ~AppCursor() { Clear(); }
        void Set(const QCursor& cursor);
        void Clear();

      private:
        bool pushed_ = false;
    };
    struct Look {
        int magnifierSize = 9;
        int magnifierShape = 1;
        int magnifierRatio = 1;
        bool smooth = true;
    };
    Look ReadLook() const;
    QList<QRect> DefaultMonitors() const;
    void LeftDown(QPoint p);
    void LeftUp();
    void WaitTimerTick();
    void ShowLens();
    void HideLens();
    // Puts the lens panel at lensRect_ (widget coordinates), with its region.
    void PlaceLens();
    void ConfineCursor();
    void ReleaseCursor();
    QRect ToWidget(const QRect& r) const;

    TCaptureServices services_;
    QList<QRect> monitors_;
    TPrepareMagnifierThread::Scaler scaler_;
    LensRatio ratio_;
    int lensSize_ = 0;
    LensShape shape_ = LensShape::Square;
    QPoint lensPos_;
    int lensMonitor_ = 0;
    QRect lensRect_;
    // The lens region last given to the panel.
    bool masked_ = false;
    QSize maskSize_;
    LensShape maskShape_ = LensShape::Square;
    bool held_ = false;
    bool waiting_ = false;
    bool lensShown_ = false;
    bool confined_ = false;
    // How: by the display server's grab, or by putting the pointer back on each move.
    bool grabbed_ = false;
    bool keepOnMonitor_ = false;
    QTimer* waitTimer_ = nullptr;
    AppCursor appCursor_;
    // Last member: joined first on destruction, before anything the worker might touch goes.
    TPrepareMagnifierThread worker_;
};

} // namespace zc

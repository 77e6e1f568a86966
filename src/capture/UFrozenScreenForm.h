#pragma once
// The base of every full-screen capture overlay: a borderless, top-most window over the
// whole virtual desktop that shows a still image of it 1:1 and lets the user pick
// something on it. Derived overlays fill in the picking; this class holds the protocol:
//
//  - the frozen image is painted without erasing anything first;
//  - until the form has been activated (`Active`), pointer events are swallowed, so the
//    click or release that brought it up does nothing;
//  - the pointer-move handling runs once at the pointer's position as the form is shown,
//    so the first frame already carries the feedback (cross-hair, frame);
//  - on activation the 70 × 70 block under the pointer drawn into the frozen image is
//    painted again, pending pointer events are dropped, and the pointer-move handling runs
//    once more at the pointer's position (it may have moved meanwhile);
//  - Esc, and releasing any button other than the left one, close it without a result.
//
// Caller side: create the form, Run() it (it grabs the desktop into FrozenScreen, drops
// pending pointer events when asked, and shows the form modally), then take the result.
// A form may be made ahead of its capture, while the panel hides (AheadOfCapture): its
// window and the window's buffers are then ready when Run starts, and what has to be read
// once the panel is gone is read by Run (ReadDesktop).
//
// The first frame is drawn by the display server where the platform can: the grab leaves
// its picture there, the window shows it at once, and of the form's first paint only the
// feedback (FeedbackArea) is sent; the rest of the window's buffer goes to the server in
// bands afterwards, between pointer moves, so no later paint waits for it.
#include "capture/OverlayTrace.h"
#include "capture/UScreenGrab.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QRegion>

#include <optional>
#include <thread>

class QTimer;

namespace zc {

class TFrozenScreenForm : public QDialog {
    Q_OBJECT
  public:
    explicit TFrozenScreenForm(QWidget* parent = nullptr);
    ~TFrozenScreenForm() override;

    // Forms made while one of these lives are made ahead of their capture.
    class AheadOfCapture {
      public:
        AheadOfCapture();
        ~AheadOfCapture();
        AheadOfCapture(const AheadOfCapture&) = delete;
        AheadOfCapture& operator=(const AheadOfCapture&) = delete;
    };
    bool MadeAhead() const { return madeAhead_; }

    QImage FrozenScreen;
    bool Active = false;
    // Whether the grab drew the pointer (the panel's DisplayMouseCursor; set by Run).
    bool DisplayMouseCursor = false;
    // Where the grab drew the pointer (copied from the grabber by Run).
    int CursorDrawX = 0;
    int CursorDrawY = 0;

    // Grabs the desktop (with the pointer when withCursor: the panel's DisplayMouseCursor,
    // false for the scrolling capture), drops pending pointer events
    // when flushMouse, shows the form modally; true when it closed with a result.
    bool Run(TScreenGrab& grab, bool withCursor, bool flushMouse);
    bool HasResult() const { return hasResult_; }
    // Whether the display server drew the first frame (only the feedback was sent).
    bool ServerDrewFirstFrame() const { return serverFrameUsed_; }
    // Takes the result over (null when there is none).
    QImage TakeResult();

  protected:
    // Called by Run before the grab, for a form made ahead of its capture: reads what a
    // form made at the capture reads in its constructor (the window list).
    virtual void ReadDesktop() {}
    // Hooks for the overlays; pointer positions are the form's widget coordinates, exact
    // to the screen pixel at any device-pixel ratio (overlay::ToImage gives the picture's
    // pixel).
    virtual void OverlayMouseMove(QPointF) {}
    virtual void OverlayMousePress(QMouseEvent*) {}
    // Left-button releases only; other buttons close the form.
    virtual void OverlayLeftRelease(QMouseEvent*) {}
    virtual void OverlayKeyPress(QKeyEvent*) {}
    // The scrolling capture keeps the pointer block as it is.
    virtual bool RepaintPointerOnActivation() const { return true; }
    // The window capture drops pointer events before the first move, the others after it.
    virtual bool FlushBeforeFirstMove() const { return false; }
    // Called once, after activation (Active is set).
    virtual void OverlayActivated() {}
    // How the first frame (the form shown, the first pointer-move handling done, nothing
    // else yet) differs from the grabbed picture. Child widgets and the drawn pointer are
    // added by the base. By default the form paints over all of it: the frame is sent whole.
    struct TFirstFeedback {
        QRegion inPicture; // figures drawn into FrozenScreen (picture pixels)
        QRegion filled;    // filled with fillColour over the picture (picture pixels)
        QRgb fillColour = 0;
        QRegion painted; // anything else painted over the picture (widget coordinates)
    };
    virtual TFirstFeedback FirstFeedback() const { return {{}, {}, 0, QRegion(rect())}; }

    // Ends the form with this image as its result.
    void CloseWithResult(QImage result);
    void CloseWithoutResult();

    bool event(QEvent* e) override;
    // With the trace on: counts what the overlay's child widgets (the magnifiers) paint.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void Activate();
    // The first frame drawn by the server: asked for as the form is shown, ended once the
    // first paint has gone out (or the form hides first).
    void BeginServerFrame();
    void EndServerFrame();
    // Sends the next band of the window's buffer to the server (see the .cpp).
    void SendBufferBand();
    void StartBands();
    // A pointer move reached the overlay's handling (from the toolkit or the check below).
    void NoteMove(QPointF at);
    // While the pointer rests, asks where it is: the toolkit drops a move to the very spot
    // where it last saw the pointer, which may be from before this form came up.
    void CheckPointer();
    // Readies the window's buffer for the first frame on a helper thread (see the .cpp);
    // joined before the form is shown and on destruction.
    void WarmSurface();
    void JoinSurfaceWarmer();
    bool madeAhead_ = false;
    bool hasResult_ = false;
    bool activationQueued_ = false;
    QImage result_;
    TOverlayTrace trace_;
    std::thread surfaceWarmer_;
    bool warmerWrites_ = true;
    // The grab left its picture on the display server (TScreenGrab::HeldOnServer).
    bool serverHeld_ = false;
    bool serverFrame_ = false;
    bool serverFrameEnding_ = false;
    bool serverFrameUsed_ = false;
    // Where the grab drew the pointer, in the picture's pixels (empty for none).
    QRect cursorBlock_;
    // What the first paint painted (widget coordinates), and what is not painted yet.
    QRegion firstPaintArea_;
    QRegion unpainted_;
    QTimer* bandTimer_ = nullptr;
    int nextBand_ = 0;
    bool bandsPending_ = false;
    QTimer* pointerCheck_ = nullptr;
    std::optional<QPointF> lastMove_;
    QElapsedTimer sinceMove_;
};

} // namespace zc

#pragma once
// The scrolling window capture: the user picks a window on a still picture of the desktop
// as in the window capture (every window framed as a plain rectangle); a left click starts
// the capture of its whole scrollable content. The overlay leaves the screen, the wheel
// scrolls the target step by step, and the picture is stitched from the strips each step
// reveals (TScrollCapture). Any key ends a running capture and keeps what it has captured;
// before the click, any key closes the overlay without a result.
//
// The capture starts once the button that chose the window is released: while a button is
// held, the display would send the wheel's notches to the overlay, not to the target.
#include "capture/UCaptureWindows.h"
#include "capture/UScrollCapture.h"

namespace zc {

class TCaptureHTML : public TCaptureWindows {
    Q_OBJECT
  public:
    explicit TCaptureHTML(platform::IPlatform& platform, QWidget* parent = nullptr);
    TCaptureHTML();

    void SetCaptureServices(TCaptureServices services) override;

    bool Capturing = false;
    bool Cancelled = false;
    // Where the time of the last capture went.
    const TScrollCaptureStats& Stats() const { return stats_; }

  protected:
    void ReadDesktop() override;
    void OverlayMouseMove(QPointF widgetPos) override;
    void OverlayMousePress(QMouseEvent* e) override;
    void OverlayLeftRelease(QMouseEvent* e) override;
    bool FlushBeforeFirstMove() const override { return false; }
    bool RepaintPointerOnActivation() const override { return false; }
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  public slots:
    void done(int r) override;

  private:
    void PlainRegions();
    void CaptureChosen();
    platform::IPlatform& platform_;
    TCaptureServices services_;
    std::optional<TMyWinObject> target_;
    bool started_ = false;
    TScrollCaptureStats stats_;
};

} // namespace zc

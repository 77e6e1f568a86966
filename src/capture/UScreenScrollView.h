#pragma once
// The scrolling capture's view on the screen: a target window's rectangle, looked at with
// screen copies and scrolled with synthetic wheel notches sent with the pointer over it.
// While it waits, pending events run, so the overlay that started the capture hears a key
// press (its cancel flag is asked through `cancelled`).
#include "capture/UScrollCapture.h"
#include "platform/PlatformApi.h"

#include <functional>

namespace zc {

class TScreenScrollView : public IScrollView {
  public:
    // screenRect: the view in screen coordinates; window: the target (0: not watched).
    TScreenScrollView(platform::IPlatform& platform, const QRect& screenRect, platform::WindowId window,
                      std::function<bool()> cancelled);

    QSize ViewSize() const override { return rect_.size(); }
    bool Snapshot(QImage& into) override;
    // A fingerprint of three bands of rows across the view.
    std::uint64_t Glance() override;
    void WheelDown() override { Turn(-1, Qt::Vertical); }
    void WheelUp(int notches) override { Turn(notches, Qt::Vertical); }
    void WheelRight() override { Turn(1, Qt::Horizontal); }
    void WheelLeft(int notches) override { Turn(-notches, Qt::Horizontal); }
    void Wait(int ms) override;
    bool Cancelled() const override { return cancelled_ && cancelled_(); }

  private:
    void Turn(int notches, Qt::Orientation orientation);
    platform::IPlatform& platform_;
    QRect rect_;
    platform::WindowId window_;
    std::optional<QRect> windowRect_;
    std::function<bool()> cancelled_;
    QImage band_;
};

} // namespace zc

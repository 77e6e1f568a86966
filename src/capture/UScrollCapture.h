#pragma once
// The scrolling capture's run over a view that can be scrolled and looked at: scrolled to
// its start, then step by step down the first column (each step measured on the view and
// recorded), then column by column to the right (each later column replaying the first
// one's steps), the revealed strips stitched into one picture. Scroll-bar positions and
// marker pixels are not used: every step is measured on the view's picture.
//
// The view is an interface so that the run can be tested on a simulated one; the screen's
// version (TScreenScrollView) turns the mouse wheel over the target with synthetic input.
#include "capture/UScrollStitch.h"

#include <QImage>
#include <QSize>

#include <cstdint>

namespace zc {

class IScrollView {
  public:
    virtual ~IScrollView() = default;
    // The view's size in pixels; fixed for the run.
    virtual QSize ViewSize() const = 0;
    // A picture of the view now (Format_RGB32, ViewSize()); false when the target is gone
    // or has changed its place or size.
    virtual bool Snapshot(QImage& into) = 0;
    // A quick look at the view, far cheaper than a picture: a fingerprint of a few parts
    // of it, which changes while the view moves (0 when the view cannot be looked at).
    virtual std::uint64_t Glance() = 0;
    // One wheel notch each: towards the end, or back (several notches at once).
    virtual void WheelDown() = 0;
    virtual void WheelUp(int notches) = 0;
    virtual void WheelRight() = 0;
    virtual void WheelLeft(int notches) = 0;
    // Lets pending events run (a key press cancels) and waits `ms` milliseconds.
    virtual void Wait(int ms) = 0;
    virtual bool Cancelled() const = 0;
};

// Where the time of a run went.
struct TScrollCaptureStats {
    int steps = 0;    // wheel steps down, in every column
    int measured = 0; // vertical steps measured in the first column
    int columns = 0;
    std::int64_t totalNs = 0;
    std::int64_t waitNs = 0;    // in the view's Wait: pauses after steps, the target's repaint
    std::int64_t measureNs = 0; // the pattern matching
    bool cancelled = false;
    bool stepLimit = false; // the first column needed more steps than can be recorded
};

struct TScrollCaptureOptions {
    // The DelayBeforeScroll setting.
    int delayBeforeScroll = 1;
    // Longest extra wait for a view that is still moving after the pause (smooth scrolling).
    int settleLimitMs = 500;
    // How often a moving view is looked at again.
    int settlePollMs = 10;
    // Notches per try when going back to the start.
    int rewindNotches = 10;
    // At most this many tries to reach the start.
    int rewindTries = 400;
};

// Runs the capture; the stitched picture, or a null image when not even the first view
// could be taken. A cancelled run keeps what it captured (see TScrollStitcher::Result).
QImage CaptureScrollingWindow(IScrollView& view, const TScrollCaptureOptions& options,
                              TScrollCaptureStats* stats = nullptr);

} // namespace zc

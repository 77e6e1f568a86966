#pragma once
// The grab primitives every capture mode rests on: copying the screen into a bitmap,
// drawing the pointer into it, and describing a window as a rectangle plus a region.
// They keep the facts of the last grab (where the pointer was drawn), so the panel owns
// one grabber and hands it to the capture overlays. UI-free: all display access goes
// through the platform layer, which a test can replace.
#include "platform/PlatformApi.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>

namespace zc {

// One window's outline, in desktop-relative coordinates (screen minus the desktop's
// top-left), clipped to the virtual desktop.
struct TMyWinObject {
    platform::WindowId Handle = 0;
    QRect Bounds;
    QRegion Region;
    // (width + 1) × (height + 1) of the window's rectangle before any clipping: a size
    // weight for picking the smallest window under the pointer, not a pixel count.
    std::int64_t Area = 0;
    // 1 for a window that could be measured; 0 when it vanished before it was asked.
    std::int32_t Valid = 0;
};

class TScreenGrab {
  public:
    explicit TScreenGrab(platform::IPlatform& platform) : platform_(platform) {}

    // Where the pointer image's top-left corner went in the last bitmap a pointer was
    // drawn into. Start at 0 and are never reset: a grab without a pointer keeps them.
    std::int32_t CursorDrawX = 0;
    std::int32_t CursorDrawY = 0;
    // The size of the pointer image drawn last (empty before any).
    QSize CursorDrawSize;
    // Whether the last GrabDesktop also left its picture on the display server
    // (IPlatform::HoldScreen), the very picture the bitmap holds.
    bool HeldOnServer = false;

    // The bitmap becomes the whole virtual desktop (Format_RGB32; its memory is reused
    // when it already has that size and nobody else holds it, so a repeated grab into the
    // same bitmap costs no allocation). With several monitors, parts no monitor covers are
    // white. When the screen cannot be read the bitmap keeps its size: white with several
    // monitors, black with one. Empty when no monitor is known at all. `holdOnServer`: the
    // picture is kept on the display server too, for an overlay's first frame.
    void GrabDesktop(QImage& bitmap, bool withCursor, bool holdOnServer = false);
    // The bitmap becomes the monitor under the pointer.
    void GrabMonitorAtCursor(QImage& bitmap, bool withCursor);
    // The bitmap becomes this rectangle of the screen (screen coordinates, inside the
    // desktop); black when the screen cannot be read.
    void GrabScreenRect(QImage& bitmap, const QRect& screen, bool withCursor);
    // One of the grabs above is coming after a wait: the platform gets the memory for it
    // ready in the meantime (a first grab otherwise spends most of its time in page faults).
    void PrepareGrab(bool monitorAtCursor);
    // Draws the current pointer with its alpha; `origin` is the bitmap's top-left on the
    // screen. Nothing is drawn, and CursorDraw* stay, when the pointer cannot be read.
    void DrawMouseCursor(QImage& bitmap, QPoint origin);
    // The window's rectangle and region (its own shape, else its rectangle), clipped to
    // the virtual desktop and made desktop-relative.
    TMyWinObject GetWindowShape(platform::WindowId window);

  private:
    // Gives the bitmap this size in Format_RGB32, reusing its memory when it can.
    static void SizeBitmap(QImage& bitmap, QSize size);
    QRect MonitorAtCursor();
    platform::IPlatform& platform_;
};

} // namespace zc

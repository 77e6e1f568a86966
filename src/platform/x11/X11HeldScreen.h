#pragma once
// A copy of the screen kept on the X server, and the overlay's first frame drawn from it.
//
// A full-screen overlay's first frame at 3840 × 2160 is 33 MB. Sent through Qt's backing
// store it costs the server a page fault for every page of the window's fresh shared
// segment (over 100 ms on a loaded machine), while the server copies a picture it already
// holds in a few milliseconds. So the grab also copies the screen into a pixmap of ours
// (kept between overlays, its memory long touched), the overlay window gets that pixmap
// as its background, and until its first paint is out, the window is shaped to the few
// strips its feedback covers, over a "curtain" window showing the same pixmap: only those
// strips travel. Then the window's shape is lifted; the server fills the rest from the
// background, and the exposures that this causes are dropped before Qt sees them (Qt
// would send the whole window again, for pixels the screen already shows).
#include "platform/PlatformApi.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <optional>

namespace zc::platform {

class HeldScreen : public QAbstractNativeEventFilter {
  public:
    HeldScreen(xcb_connection_t* conn, xcb_window_t root, std::uint8_t depth, xcb_visualid_t visual,
               bool hasShape);
    ~HeldScreen() override;
    HeldScreen(const HeldScreen&) = delete;
    HeldScreen& operator=(const HeldScreen&) = delete;

    // Makes the pixmap for pictures of this size, and has the server write it once, so a
    // later copy into it costs no page faults. Returns at once; the server works meanwhile.
    void Prepare(QSize size);
    // Copies the root rectangle into the pixmap; parts no monitor covers become white, as
    // in the program's own grab.
    bool Hold(const QRect& source, const QList<QRect>& monitors);
    // The pixmap when `source` is the rectangle held last and no grab has read it yet.
    std::optional<xcb_pixmap_t> Fresh(const QRect& source) const;
    // A grab has read the held picture: the next grab reads the screen again.
    void Consumed() { fresh_ = false; }
    bool BeginFrame(xcb_window_t window, const ServerFrame& frame);
    void EndFrame(xcb_window_t window);
    // The connection is closing: nothing more is sent.
    void Disconnect();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    // Sends the parts of the frame's image into the pixmap; false when they are too many.
    bool PutImageParts(const ServerFrame& frame);
    void FreePixmap();
    void DestroyCurtain();

    xcb_connection_t* conn_ = nullptr; // null once disconnected
    xcb_window_t root_ = 0;
    std::uint8_t depth_ = 0;
    xcb_visualid_t visual_ = 0;
    bool hasShape_ = false;
    xcb_pixmap_t pixmap_ = 0;
    xcb_gcontext_t gc_ = 0;
    QSize size_;
    QRect held_;
    bool fresh_ = false;
    xcb_window_t curtain_ = 0;
    xcb_window_t framed_ = 0; // the window whose first frame is being drawn
    // The exposures caused by lifting the shape: the window and the request's sequence
    // number (events carry its low 16 bits).
    xcb_window_t dropWindow_ = 0;
    std::uint16_t dropSequence_ = 0;
    bool filterInstalled_ = false;
};

} // namespace zc::platform

/*
 * Keeps a picture of the screen in a server-side pixmap and shows an overlay window's first frame
 * from it instead of sending the whole image. Prepare makes and pre-touches the pixmap and its
 * graphics context, Hold copies the root into it and marks it fresh, and Fresh and Consumed let
 * one grab reuse it. BeginFrame needs a held picture: it uploads the frame's small image parts and
 * fills, makes the pixmap the window's background and shapes the window to its strips over a
 * curtain window. EndFrame lifts the shape and removes the curtain, and nativeEventFilter then
 * swallows the exposures of that request.
 */
#include "platform/x11/X11HeldScreen.h"
#include "platform/x11/X11Impl.h"

#include <QCoreApplication>

#include <xcb/shape.h>

#include <algorithm>
#include <vector>

namespace zc::platform {

HeldScreen::HeldScreen(xcb_connection_t* conn, xcb_window_t root, std::uint8_t depth, xcb_visualid_t visual,
                       bool hasShape)
    : conn_(conn), root_(root), depth_(depth), visual_(visual), hasShape_(hasShape) {}

// The filter is removed first so Qt stops calling into this object; server resources are freed
// only while the connection works, and after Disconnect conn_ is null, so nothing is sent.
HeldScreen::~HeldScreen() {
    if (filterInstalled_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (conn_ && !xcb_connection_has_error(conn_)) {
        DestroyCurtain();
        FreePixmap();
        xcb_flush(conn_);
    }
}

void HeldScreen::Disconnect() {
    if (conn_ && !xcb_connection_has_error(conn_)) {
        DestroyCurtain();
        FreePixmap();
        xcb_flush(conn_);
    }
    conn_ = nullptr;
}

void HeldScreen::FreePixmap() {
    if (pixmap_)
        xcb_free_pixmap(conn_, pixmap_);
    if (gc_)
        xcb_free_gc(conn_, gc_);
    pixmap_ = 0;
    gc_ = 0;
    size_ = QSize();
    fresh_ = false;
}

void HeldScreen::DestroyCurtain() {
    if (curtain_)
        xcb_destroy_window(conn_, curtain_);
    curtain_ = 0;
}

void HeldScreen::Prepare(QSize size) {
    // X sizes and coordinates are 16-bit, hence 32767; an empty or oversized size leaves the
    // current pixmap as it is.
    if (!conn_ || xcb_connection_has_error(conn_) || size.isEmpty() || size.width() > 32767 ||
        size.height() > 32767)
        return;
    // Same size again: the pixmap and its touched memory are reused.
    if (pixmap_ && size_ == size)
        return;
    FreePixmap();
    pixmap_ = xcb_generate_id(conn_);
    xcb_create_pixmap(conn_, depth_, pixmap_, root_, std::uint16_t(size.width()),
                      std::uint16_t(size.height()));
    gc_ = xcb_generate_id(conn_);
    // The root's picture with its children in it, like a grab of the screen.
    const std::uint32_t values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
    // Graphics exposures off, so copies into the pixmap raise no GraphicsExpose or NoExpose
    // events.
    xcb_create_gc(conn_, gc_, pixmap_, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, values);
    size_ = size;
    // A first write makes the server's memory for it present: the copy at the grab then
    // costs a few milliseconds instead of a page fault per page.
    xcb_copy_area(conn_, root_, pixmap_, gc_, 0, 0, 0, 0, std::uint16_t(size.width()),
                  std::uint16_t(size.height()));
    xcb_flush(conn_);
}

bool HeldScreen::Hold(const QRect& source, const QList<QRect>& monitors) {
    fresh_ = false;
    if (!conn_ || xcb_connection_has_error(conn_) || source.isEmpty())
        return false;
    Prepare(source.size());
    if (!pixmap_ || size_ != source.size())
        return false;
    xcb_copy_area(conn_, root_, pixmap_, gc_, std::int16_t(source.x()), std::int16_t(source.y()), 0, 0,
                  std::uint16_t(source.width()), std::uint16_t(source.height()));
    if (monitors.size() > 1) {
        // Monitors are moved into pixmap coordinates; e.g. a 3840×1200 source with monitors
        // (0,0,1920,1200) and (1920,0,1920,1080) leaves the strip x 1920–3839, y 1080–1199
        // uncovered, and it is filled white.
        QRegion uncovered(QRect(QPoint(0, 0), source.size()));
        for (const QRect& m : monitors)
            uncovered -= m.translated(-source.topLeft());
        if (!uncovered.isEmpty()) {
            std::vector<xcb_rectangle_t> rects;
            for (const QRect& r : uncovered)
                rects.push_back({std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()),
                                 std::uint16_t(r.height())});
            const std::uint32_t white = 0xffffffu;
            xcb_change_gc(conn_, gc_, XCB_GC_FOREGROUND, &white);
            xcb_poly_fill_rectangle(conn_, pixmap_, gc_, std::uint32_t(rects.size()), rects.data());
        }
    }
    held_ = source;
    fresh_ = true;
    return true;
}

std::optional<xcb_pixmap_t> HeldScreen::Fresh(const QRect& source) const {
    if (!fresh_ || !pixmap_ || !conn_ || source != held_)
        return std::nullopt;
    return pixmap_;
}

bool HeldScreen::PutImageParts(const ServerFrame& frame) {
    // Only parts inside both the held area and the image are sent; nothing to send counts as
    // success.
    const QRegion parts = frame.fromImage & QRect(QPoint(0, 0), held_.size()) & frame.image.rect();
    if (parts.isEmpty())
        return true;
    const QImage::Format f = frame.image.format();
    const xcb_setup_t* setup = xcb_get_setup(conn_);
    int bitsPerPixel = 0;
    // The server lists a pixmap format per depth; the one for the pixmap's depth gives bits per
    // pixel, 0 when none matches.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth_)
            bitsPerPixel = it.data->bits_per_pixel;
    // Rows go as raw 32-bit words, so the image must be 32-bit 0xAARRGGBB and the server must take
    // 32-bit least-significant-byte-first pixels; otherwise false before anything is sent.
    if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
         f != QImage::Format_ARGB32_Premultiplied) ||
        depth_ < 24 || bitsPerPixel != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    // Strips and small blocks only: a large part is the window's to send.
    std::int64_t pixels = 0;
    for (const QRect& r : parts)
        pixels += std::int64_t(r.width()) * r.height();
    // Over 1,048,576 pixels (4 MB) is refused, leaving the frame for the window to send.
    if (pixels > 1 << 20)
        return false;
    // The limit is in 4-byte units, less 64 bytes for the header: at 65535 units that is 262,076
    // bytes, so a 1920-wide part (7,680 bytes a row) goes 34 rows a request.
    const std::uint32_t maxBytes = xcb_get_maximum_request_length(conn_) * 4u - 64u;
    std::vector<std::uint32_t> rows;
    for (const QRect& r : parts) {
        const int perRequest = std::max(1, int(maxBytes / (std::uint32_t(r.width()) * 4u)));
        for (int y = r.top(); y <= r.bottom(); y += perRequest) {
            const int n = std::min(perRequest, r.bottom() + 1 - y);
            rows.resize(std::size_t(r.width()) * std::size_t(n));
            for (int k = 0; k < n; ++k) {
                const auto* src =
                    reinterpret_cast<const std::uint32_t*>(frame.image.constScanLine(y + k)) + r.left();
                std::copy(src, src + r.width(), rows.begin() + std::ptrdiff_t(k) * r.width());
            }
            xcb_put_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_, std::uint16_t(r.width()),
                          std::uint16_t(n), std::int16_t(r.left()), std::int16_t(y), 0, depth_,
                          std::uint32_t(rows.size() * 4), reinterpret_cast<const std::uint8_t*>(rows.data()));
        }
    }
    return true;
}

bool HeldScreen::BeginFrame(xcb_window_t window, const ServerFrame& frame) {
    if (!conn_ || xcb_connection_has_error(conn_) || !hasShape_ || !pixmap_ || held_.isEmpty() || !window ||
        framed_)
        return false;
    // The background must fit the window exactly: same depth, size and place as the picture.
    XcbReply<xcb_get_geometry_reply_t> g(
        Reply(xcb_get_geometry_reply, conn_, xcb_get_geometry(conn_, window)));
    // The window must be borderless, of the pixmap's depth, and cover exactly the held rectangle,
    // or its background would not line up.
    if (!g || g->depth != depth_ || g->border_width != 0 || QRect(g->x, g->y, g->width, g->height) != held_)
        return false;
    // PutImageParts refuses only before sending anything, so failing here leaves pixmap and window
    // unchanged.
    if (!PutImageParts(frame))
        return false;
    if (!frame.filled.isEmpty()) {
        std::vector<xcb_rectangle_t> rects;
        for (const QRect& r : frame.filled& QRect(QPoint(0, 0), held_.size()))
            rects.push_back({std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()),
                             std::uint16_t(r.height())});
        // A true-colour pixel of depth 24 or 32 is 0x(AA)RRGGBB.
        const std::uint32_t pixel = frame.fillColour & 0xffffffu;
        xcb_change_gc(conn_, gc_, XCB_GC_FOREGROUND, &pixel);
        xcb_poly_fill_rectangle(conn_, pixmap_, gc_, std::uint32_t(rects.size()), rects.data());
    }
    if (!filterInstalled_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filterInstalled_ = true;
    }
    xcb_change_window_attributes(conn_, window, XCB_CW_BACK_PIXMAP, &pixmap_);
    // What lies outside the window's shape for the moment: the same picture.
    curtain_ = xcb_generate_id(conn_);
    // Background pixmap plus override-redirect 1: the window manager leaves the curtain alone and
    // it shows the held picture at held_'s place.
    const std::uint32_t values[] = {pixmap_, 1};
    xcb_create_window(conn_, depth_, curtain_, root_, std::int16_t(held_.x()), std::int16_t(held_.y()),
                      std::uint16_t(held_.width()), std::uint16_t(held_.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(conn_, curtain_);
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(conn_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    std::vector<xcb_rectangle_t> rects;
    for (const QRect& r : frame.fromWindow& QRect(QPoint(0, 0), held_.size()))
        rects.push_back(
            {std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()), std::uint16_t(r.height())});
    // The bounding shape becomes the fromWindow parts clipped to the window; with no parts the
    // window shows nothing over the curtain.
    xcb_shape_rectangles(conn_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window,
                         0, 0, std::uint32_t(rects.size()), rects.data());
    framed_ = window;
    xcb_flush(conn_);
    return true;
}

void HeldScreen::EndFrame(xcb_window_t window) {
    // framed_ is cleared even on a broken connection, so a later BeginFrame can start.
    if (!framed_ || framed_ != window)
        return;
    framed_ = 0;
    if (!conn_ || xcb_connection_has_error(conn_))
        return;
    // A None mask removes the bounding shape; the exposures this causes carry this request's
    // sequence number.
    const xcb_void_cookie_t lifted =
        xcb_shape_mask(conn_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE);
    dropWindow_ = window;
    dropSequence_ = std::uint16_t(lifted.sequence & 0xffffu);
    // Wholly covered by the window now: going causes no exposure.
    DestroyCurtain();
    xcb_flush(conn_);
}

bool HeldScreen::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!dropWindow_ || eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    const int type = ev->response_type & 0x7f;
    if (type == XCB_KEYMAP_NOTIFY) // carries no sequence number
        return false;
    if (type == XCB_EXPOSE) {
        const auto* ex = reinterpret_cast<const xcb_expose_event_t*>(ev);
        // The server has filled these parts from the background: the picture the window
        // painted there too.
        if (ex->window == dropWindow_ && ex->sequence == dropSequence_)
            return true;
    }
    // Events come in request order: once one from a later request arrives, all exposures
    // of the lifted shape have gone by.
    const std::uint16_t after = std::uint16_t(ev->sequence - dropSequence_);
    if (after != 0 && after < 0x8000)
        dropWindow_ = 0;
    return false;
}

} // namespace zc::platform

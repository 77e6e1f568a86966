// Screen copies, monitors and the pointer image.
#include "platform/x11/X11HeldScreen.h"
#include "platform/x11/X11Impl.h"
#include "platform/x11/X11Platform.h"
#include "platform/x11/X11ShmImages.h"
#include "util/Guarded.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace zc::platform {

// ---- shared memory ----

bool ShmSegment::Ensure(xcb_connection_t* conn, std::size_t bytes) {
    if (data_ && conn_ == conn && size_ >= bytes)
        return true;
    Release();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void* addr = shmat(id, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    const std::uint32_t seg = xcb_generate_id(conn);
    XcbReply<xcb_generic_error_t> err(
        xcb_request_check(conn, xcb_shm_attach_checked(conn, seg, std::uint32_t(id), 0)));
    // Marked for removal at once: it disappears when the server and we have detached,
    // even if this process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (err) {
        shmdt(addr);
        return false;
    }
    conn_ = conn;
    seg_ = seg;
    data_ = static_cast<unsigned char*>(addr);
    size_ = bytes;
    // Touch every page now, so no grab pays for the page faults.
    TouchPages(data_, size_);
    return true;
}

void ShmSegment::Release() {
    if (!data_)
        return;
    if (conn_ && !xcb_connection_has_error(conn_)) {
        xcb_shm_detach(conn_, seg_);
        xcb_flush(conn_);
    }
    shmdt(data_);
    data_ = nullptr;
    size_ = 0;
    seg_ = 0;
}

void X11Platform::ReleaseSharedMemory() {
    d->shm.Release();
}

// ---- monitors ----

QList<QRect> X11Platform::Monitors() const {
    QList<QRect> list;
    try {
        if (!qGuiApp)
            return list;
        // QScreen geometry keeps the native top-left and divides the size by the scale.
        auto native = [](const QScreen* s) {
            const QRect g = s->geometry();
            const qreal dpr = s->devicePixelRatio();
            return QRect(g.topLeft(), (QSizeF(g.size()) * dpr).toSize());
        };
        QScreen* primary = QGuiApplication::primaryScreen();
        if (primary)
            list.append(native(primary));
        for (QScreen* s : QGuiApplication::screens())
            if (s != primary)
                list.append(native(s));
    } catch (...) {
        LogCaught();
        list.clear();
    }
    return list;
}

QRect X11Platform::DesktopRect() const {
    QRect r;
    for (const QRect& m : Monitors())
        r = r.united(m);
    return r;
}

// ---- screen copy ----

namespace {

// X leaves the top byte of a depth-24 pixel undefined; QImage wants it 0xff.
inline void CopyRowOpaque(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int n) {
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] | 0xff000000u;
}

int BitsPerPixel(xcb_connection_t* conn, std::uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(conn);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    return 0;
}

} // namespace

bool X11Platform::CopyScreen(const QRect& source, QImage& target, QPoint at) {
    try {
        const QImage::Format f = target.format();
        if (xcb_connection_has_error(d->conn) || target.isNull() ||
            (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
             f != QImage::Format_ARGB32_Premultiplied))
            return false;
        // Only 32-bit pixels in this machine's byte order (every true-colour server in use).
        const xcb_setup_t* setup = xcb_get_setup(d->conn);
        if (BitsPerPixel(d->conn, d->rootDepth) != 32 || d->rootDepth < 24 ||
            setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            return false;
        XcbReply<xcb_get_geometry_reply_t> rg(
            Reply(xcb_get_geometry_reply, d->conn, xcb_get_geometry(d->conn, d->root)));
        if (!rg)
            return false;
        // Clip to the screen, then to the target, keeping source and destination aligned.
        QRect src = source & QRect(0, 0, rg->width, rg->height);
        QRect dst = src.translated(at - source.topLeft()) & target.rect();
        src = dst.translated(source.topLeft() - at);
        if (src.isEmpty())
            return false;
        // Right after HoldScreen the kept picture is read, not the screen.
        const std::optional<xcb_pixmap_t> held = d->held ? d->held->Fresh(source) : std::nullopt;
        const xcb_drawable_t drawable = held ? *held : d->root;
        const QPoint shift = held ? source.topLeft() : QPoint(0, 0);
        const int w = src.width();
        const std::size_t rowBytes = std::size_t(w) * 4;

        auto copyRows = [&](const unsigned char* data, int firstRow, int rows) {
            for (int y = 0; y < rows; ++y)
                CopyRowOpaque(reinterpret_cast<std::uint32_t*>(target.scanLine(dst.top() + firstRow + y)) +
                                  dst.left(),
                              reinterpret_cast<const std::uint32_t*>(data + y * rowBytes), w);
        };

        // Through a small shared segment, a strip of rows at a time, into the target. A segment
        // the size of the screen would cost the page faults of 33 MB twice (ours and the
        // server's) in a process that grabs once; the strips' round trips cost far less. A 4K
        // screen grabbed once: 1 MB strips 15 ms, 2 MB 18 ms, 4 MB 27 ms (medians of 9).
        constexpr std::size_t kStripBytes = std::size_t(1) << 20;
        const int shmRows = std::clamp(int(kStripBytes / rowBytes), 1, src.height());
        if (d->hasShm && d->shm.Ensure(d->conn, rowBytes * std::size_t(shmRows))) {
            bool ok = true;
            for (int y = 0; ok && y < src.height(); y += shmRows) {
                const int rows = std::min(shmRows, src.height() - y);
                auto c =
                    xcb_shm_get_image(d->conn, drawable, std::int16_t(src.x() - shift.x()),
                                      std::int16_t(src.y() - shift.y() + y), std::uint16_t(w),
                                      std::uint16_t(rows), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, d->shm.Seg(), 0);
                XcbReply<xcb_shm_get_image_reply_t> r(Reply(xcb_shm_get_image_reply, d->conn, c));
                ok = r != nullptr;
                if (ok)
                    copyRows(d->shm.Data(), y, rows);
            }
            if (ok) {
                if (held)
                    d->held->Consumed();
                return true;
            }
            // A failing segment (server restarted its SHM, limits) is dropped; GetImage follows.
            d->shm.Release();
        }
        // Plain GetImage in strips of about 4 MB, so no single reply grows huge.
        const int stripRows = std::max(1, int((4u << 20) / rowBytes));
        for (int y = 0; y < src.height(); y += stripRows) {
            const int rows = std::min(stripRows, src.height() - y);
            auto c = xcb_get_image(d->conn, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable,
                                   std::int16_t(src.x() - shift.x()), std::int16_t(src.y() - shift.y() + y),
                                   std::uint16_t(w), std::uint16_t(rows), ~0u);
            XcbReply<xcb_get_image_reply_t> r(Reply(xcb_get_image_reply, d->conn, c));
            if (!r || std::size_t(xcb_get_image_data_length(r.get())) < rowBytes * std::size_t(rows))
                return false;
            copyRows(xcb_get_image_data(r.get()), y, rows);
        }
        if (held)
            d->held->Consumed();
        return true;
    } catch (...) {
        LogCaught();
        return false;
    }
}

bool X11Platform::GrabScreenImage(const QRect& source, QImage& image) {
    try {
        if (!d->pool || xcb_connection_has_error(d->conn))
            return false;
        XcbReply<xcb_get_geometry_reply_t> rg(
            Reply(xcb_get_geometry_reply, d->conn, xcb_get_geometry(d->conn, d->root)));
        if (!rg || !QRect(0, 0, rg->width, rg->height).contains(source))
            return false;
        const std::optional<xcb_pixmap_t> held = d->held ? d->held->Fresh(source) : std::nullopt;
        if (!d->pool->Grab(source, image, held.value_or(0)))
            return false;
        if (held)
            d->held->Consumed();
        return true;
    } catch (...) {
        LogCaught();
        return false;
    }
}

void X11Platform::PrepareScreenGrab(const QRect& source) {
    try {
        if (xcb_connection_has_error(d->conn) || source.isEmpty())
            return;
        if (d->pool)
            d->pool->Prepare(source);
        if (d->held)
            d->held->Prepare(source.size());
    } catch (...) {
        LogCaught();
    }
}

// ---- the first frame drawn by the server ----

bool X11Platform::HoldScreen(const QRect& source) {
    try {
        return d->held && d->held->Hold(source, Monitors());
    } catch (...) {
        LogCaught();
        return false;
    }
}

bool X11Platform::BeginServerFrame(QWindow* window, const ServerFrame& frame) {
    try {
        return window && d->held && d->held->BeginFrame(xcb_window_t(window->winId()), frame);
    } catch (...) {
        LogCaught();
        return false;
    }
}

void X11Platform::EndServerFrame(QWindow* window) {
    try {
        if (window && window->handle() && d->held)
            d->held->EndFrame(xcb_window_t(window->winId()));
    } catch (...) {
        LogCaught();
    }
}

// ---- pointer ----

std::optional<QPoint> X11Platform::PointerPosition() {
    try {
        XcbReply<xcb_query_pointer_reply_t> r(
            Reply(xcb_query_pointer_reply, d->conn, xcb_query_pointer(d->conn, d->root)));
        if (!r || !r->same_screen)
            return std::nullopt;
        return QPoint(r->root_x, r->root_y);
    } catch (...) {
        LogCaught();
        return std::nullopt;
    }
}

std::optional<PointerImage> X11Platform::ReadPointer() {
    try {
        if (!d->hasXFixes)
            return std::nullopt;
        XcbReply<xcb_xfixes_get_cursor_image_reply_t> r(
            Reply(xcb_xfixes_get_cursor_image_reply, d->conn, xcb_xfixes_get_cursor_image(d->conn)));
        if (!r || r->width == 0 || r->height == 0)
            return std::nullopt;
        const int n = xcb_xfixes_get_cursor_image_cursor_image_length(r.get());
        if (n < int(r->width) * int(r->height))
            return std::nullopt;
        // The wire carries 32-bit premultiplied ARGB (Xlib's sign-extended longs are not involved).
        PointerImage p;
        p.image = QImage(r->width, r->height, QImage::Format_ARGB32_Premultiplied);
        if (p.image.isNull())
            return std::nullopt;
        const std::uint32_t* px = xcb_xfixes_get_cursor_image_cursor_image(r.get());
        for (int y = 0; y < r->height; ++y)
            std::memcpy(p.image.scanLine(y), px + std::size_t(y) * r->width, std::size_t(r->width) * 4);
        p.hotspot = QPoint(r->xhot, r->yhot);
        p.position = QPoint(r->x, r->y);
        return p;
    } catch (...) {
        LogCaught();
        return std::nullopt;
    }
}

} // namespace zc::platform

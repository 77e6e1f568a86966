#include "platform/x11/X11ShmImages.h"
#include "platform/x11/X11Impl.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace zc::platform {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

void TouchPages(void* addr, std::size_t bytes) {
    if (madvise(addr, bytes, MADV_POPULATE_WRITE) != 0)
        std::memset(addr, 0, bytes);
}

std::shared_ptr<ShmImagePool> ShmImagePool::Create(xcb_connection_t* conn, xcb_window_t root,
                                                   xcb_visualid_t rootVisual) {
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(conn, &xcb_render_id);
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(conn, &xcb_shm_id);
    if (!render || !render->present || !shm || !shm->present)
        return nullptr;
    auto rv = Reply(xcb_render_query_version_reply, conn, xcb_render_query_version(conn, 0, 11));
    auto sv = Reply(xcb_shm_query_version_reply, conn, xcb_shm_query_version(conn));
    if (!rv || !sv || !sv->shared_pixmaps || sv->pixmap_format != XCB_IMAGE_FORMAT_Z_PIXMAP)
        return nullptr;
    auto formats = Reply(xcb_render_query_pict_formats_reply, conn, xcb_render_query_pict_formats(conn));
    if (!formats)
        return nullptr;
    xcb_render_pictformat_t argb = 0, rootFormat = 0;
    for (auto it = xcb_render_query_pict_formats_formats_iterator(formats.get()); it.rem;
         xcb_render_pictforminfo_next(&it)) {
        const xcb_render_pictforminfo_t* f = it.data;
        // 0xAARRGGBB in a 32-bit word: QImage's Format_RGB32 once alpha is 0xff.
        if (f->type == XCB_RENDER_PICT_TYPE_DIRECT && f->depth == 32 && f->direct.alpha_mask == 0xff &&
            f->direct.alpha_shift == 24 && f->direct.red_mask == 0xff && f->direct.red_shift == 16 &&
            f->direct.green_mask == 0xff && f->direct.green_shift == 8 && f->direct.blue_mask == 0xff &&
            f->direct.blue_shift == 0)
            argb = f->id;
    }
    for (auto si = xcb_render_query_pict_formats_screens_iterator(formats.get()); si.rem;
         xcb_render_pictscreen_next(&si))
        for (auto di = xcb_render_pictscreen_depths_iterator(si.data); di.rem; xcb_render_pictdepth_next(&di))
            for (auto vi = xcb_render_pictdepth_visuals_iterator(di.data); vi.rem;
                 xcb_render_pictvisual_next(&vi))
                if (vi.data->visual == rootVisual)
                    rootFormat = vi.data->format;
    if (!argb || !rootFormat)
        return nullptr;
    auto pool = std::shared_ptr<ShmImagePool>(new ShmImagePool);
    pool->conn_ = conn;
    pool->root_ = root;
    pool->argb_ = argb;
    pool->rootFormat_ = rootFormat;
    // The root's picture with its children in it, like GetImage of the root.
    pool->rootPicture_ = xcb_generate_id(conn);
    const std::uint32_t mode = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    auto err = XcbReply<xcb_generic_error_t>(
        xcb_request_check(conn, xcb_render_create_picture_checked(conn, pool->rootPicture_, root, rootFormat,
                                                                  XCB_RENDER_CP_SUBWINDOW_MODE, &mode)));
    if (err)
        return nullptr;
    return pool;
}

ShmImagePool::~ShmImagePool() {
    std::lock_guard lock(mutex_);
    FinishWarming(true);
    if (spare_)
        Destroy(*spare_);
    spare_.reset();
    if (conn_ && !xcb_connection_has_error(conn_)) {
        xcb_render_free_picture(conn_, rootPicture_);
        xcb_flush(conn_);
    }
    // Buffers still inside images stay mapped; each is unmapped when its image goes.
}

void ShmImagePool::Disconnect() {
    std::lock_guard lock(mutex_);
    FinishWarming(true);
    if (spare_)
        Destroy(*spare_);
    spare_.reset();
    conn_ = nullptr;
}

void ShmImagePool::FinishWarming(bool cancel) {
    if (!warmer_.joinable())
        return;
    if (cancel)
        cancelWarming_ = true;
    warmer_.join();
    cancelWarming_ = false;
}

std::optional<ShmImagePool::Buffer> ShmImagePool::MakeBuffer(QSize size, bool touch) {
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return std::nullopt;
    void* addr = shmat(id, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return std::nullopt;
    }
    Buffer b;
    b.data = static_cast<unsigned char*>(addr);
    b.size = size;
    b.seg = xcb_generate_id(conn_);
    b.pixmap = xcb_generate_id(conn_);
    b.picture = xcb_generate_id(conn_);
    auto c1 = xcb_shm_attach_checked(conn_, b.seg, std::uint32_t(id), 0);
    auto c2 = xcb_shm_create_pixmap_checked(conn_, b.pixmap, root_, std::uint16_t(size.width()),
                                            std::uint16_t(size.height()), 32, b.seg, 0);
    auto c3 = xcb_render_create_picture_checked(conn_, b.picture, b.pixmap, argb_, 0, nullptr);
    XcbReply<xcb_generic_error_t> e1(xcb_request_check(conn_, c1));
    XcbReply<xcb_generic_error_t> e2(xcb_request_check(conn_, c2));
    XcbReply<xcb_generic_error_t> e3(xcb_request_check(conn_, c3));
    // Removed at once: it disappears when the server and we have let go, even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (e1 || e2 || e3) {
        Destroy(b);
        return std::nullopt;
    }
    if (touch)
        TouchPages(b.data, bytes); // every page present now, not faulted in during a grab
    everMade_ = true;
    return b;
}

void ShmImagePool::Destroy(const Buffer& b) {
    if (conn_ && !xcb_connection_has_error(conn_)) {
        xcb_render_free_picture(conn_, b.picture);
        xcb_free_pixmap(conn_, b.pixmap);
        xcb_shm_detach(conn_, b.seg);
        xcb_flush(conn_);
    }
    if (b.data)
        shmdt(b.data);
}

bool ShmImagePool::Compose(const Buffer& b, const QRect& source, int atY, xcb_render_picture_t from) {
    auto c = xcb_render_composite_checked(conn_, XCB_RENDER_PICT_OP_SRC, from ? from : rootPicture_, XCB_NONE,
                                          b.picture, std::int16_t(source.x()), std::int16_t(source.y()), 0, 0,
                                          0, std::int16_t(atY), std::uint16_t(source.width()),
                                          std::uint16_t(source.height()));
    // The check is a round trip: when it returns, the server has written the pixels.
    XcbReply<xcb_generic_error_t> err(xcb_request_check(conn_, c));
    return !err;
}

bool ShmImagePool::Grab(const QRect& source, QImage& image, xcb_pixmap_t from) {
    QImage made;
    {
        std::lock_guard lock(mutex_);
        if (!conn_ || xcb_connection_has_error(conn_) || source.isEmpty())
            return false;
        FinishWarming(false);
        // A picture of the pixmap for this one grab; the rectangle is then the pixmap's own.
        xcb_render_picture_t fromPicture = 0;
        if (from) {
            fromPicture = xcb_generate_id(conn_);
            xcb_render_create_picture(conn_, fromPicture, from, rootFormat_, 0, nullptr);
        }
        struct FreePicture {
            xcb_connection_t* conn;
            xcb_render_picture_t picture;
            ~FreePicture() {
                if (picture)
                    xcb_render_free_picture(conn, picture);
            }
        } freePicture{conn_, fromPicture};
        const QRect rect = from ? QRect(QPoint(0, 0), source.size()) : source;
        // In place, when the image is one of ours of this size and nobody else holds it.
        const auto own = out_.find(image.constBits());
        if (own != out_.end() && own->second.size == source.size() && image.isDetached() &&
            image.format() == QImage::Format_RGB32)
            return Compose(own->second, rect, 0, fromPicture);
        if (spare_ && spare_->size != source.size()) {
            Destroy(*spare_);
            spare_.reset();
        }
        // A new buffer only in a program that readies its grabs (the panel), for its first grab
        // or a new screen size; while another result is still held, or in a process that grabs
        // once, the usual copy serves, rather than a fresh segment's page faults (ours and the
        // server's, some 270 ms for a 4K screen on a loaded machine against 35 for the copy).
        if (!spare_ && prepared_ && (!everMade_ || out_.empty()))
            spare_ = MakeBuffer(source.size(), true);
        if (!spare_)
            return false;
        Buffer b = *spare_;
        spare_.reset();
        if (!Compose(b, rect, 0, fromPicture)) {
            Destroy(b);
            return false;
        }
        auto* handle = new Handle{weak_from_this(), b};
        made = QImage(b.data, b.size.width(), b.size.height(), b.size.width() * 4, QImage::Format_RGB32,
                      &ShmImagePool::Released, handle);
        if (made.isNull()) {
            delete handle;
            Destroy(b);
            return false;
        }
        out_[b.data] = b;
    }
    // Outside the lock: the image given in may be ours and come back through Released.
    image = std::move(made);
    return true;
}

void ShmImagePool::Prepare(const QRect& source) {
    std::lock_guard lock(mutex_);
    FinishWarming(false);
    prepared_ = true;
    if (!conn_ || xcb_connection_has_error(conn_))
        return;
    if (spare_ && spare_->size == source.size())
        return;
    if (spare_) {
        Destroy(*spare_);
        spare_.reset();
    }
    spare_ = MakeBuffer(source.size(), false);
    if (!spare_)
        return;
    // On a thread of its own: our pages first, then the server draws into the buffer a band
    // at a time, waiting for each, so the requests of the rest of the program (which share
    // the connection) never queue behind more than one band. The next grab, and anything
    // that changes the connection or the spare, waits for it (FinishWarming).
    const Buffer b = *spare_;
    warmer_ = std::thread([this, b, source] {
        TouchPages(b.data, std::size_t(b.size.width()) * std::size_t(b.size.height()) * 4);
        constexpr int band = 128;
        for (int y = 0; y < source.height() && !cancelWarming_; y += band) {
            const QRect rows(source.x(), source.y() + y, source.width(), std::min(band, source.height() - y));
            if (!Compose(b, rows, y) || xcb_connection_has_error(conn_))
                break;
        }
    });
}

void ShmImagePool::Released(void* opaque) {
    std::unique_ptr<Handle> handle(static_cast<Handle*>(opaque));
    if (auto pool = handle->pool.lock()) {
        std::lock_guard lock(pool->mutex_);
        pool->out_.erase(handle->buffer.data);
        if (!pool->spare_ && pool->conn_) {
            pool->spare_ = handle->buffer;
            return;
        }
        pool->Destroy(handle->buffer);
        return;
    }
    // The pool is gone (and with it, perhaps, the connection): unmap only; the server
    // lets go of the segment when our connection closes.
    shmdt(handle->buffer.data);
}

} // namespace zc::platform

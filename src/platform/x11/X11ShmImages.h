#pragma once
// Screen grabs without a copy on our side: the server composes the screen (XRender, which
// also sets the alpha byte that X leaves undefined) straight into a shared-memory pixmap,
// and the QImage handed out wraps that very memory. When the image is released its buffer
// comes back as the spare for the next grab, already touched (a fresh segment costs over
// 100 ms of page faults). A grab into an image of ours that nobody else holds reuses it in
// place. At most one spare is kept: memory is one frame buffer plus the results out there.
#include <xcb/render.h>
#include <xcb/xcb.h>

#include <QImage>
#include <QRect>

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zc::platform {

// Makes every page of the mapping present and writable now, in one go where the kernel
// can (much cheaper than a page fault per page), otherwise by writing to each page.
void TouchPages(void* addr, std::size_t bytes);

class ShmImagePool : public std::enable_shared_from_this<ShmImagePool> {
  public:
    // Null when the server lacks Render or shared-memory pixmaps.
    static std::shared_ptr<ShmImagePool> Create(xcb_connection_t* conn, xcb_window_t root,
                                                xcb_visualid_t rootVisual);
    ~ShmImagePool();

    // Makes `image` a copy of the root rectangle `source` (which must lie on the screen),
    // or, given `from` (a pixmap of the root's depth and source's size), a copy of that.
    // False, with `image` untouched, when this path cannot serve the request (nothing was
    // prepared yet, an earlier result is still held): the caller copies the usual way instead.
    bool Grab(const QRect& source, QImage& image, xcb_pixmap_t from = 0);
    // Readies a spare buffer for a grab of `source`, even while earlier results are held.
    // Returns once the buffer exists; a helper thread then populates our pages and has the
    // server draw into the buffer once (touching its own mapping) while the caller waits
    // for other reasons.
    void Prepare(const QRect& source);
    // The connection is closing: free what the server holds; later releases only unmap.
    void Disconnect();

  private:
    struct Buffer {
        std::uint32_t seg = 0;
        xcb_pixmap_t pixmap = 0;
        xcb_render_picture_t picture = 0;
        unsigned char* data = nullptr;
        QSize size;
    };
    struct Handle {
        std::weak_ptr<ShmImagePool> pool;
        Buffer buffer;
    };
    ShmImagePool() = default;
    // `touch`: populate our pages now (otherwise the caller does).
    std::optional<Buffer> MakeBuffer(QSize size, bool touch);
    // Waits for the thread readying the spare buffer; `cancel` stops it after its band.
    void FinishWarming(bool cancel);
    void Destroy(const Buffer& b);
    // The server draws the rectangle `source` of `from` (the root when 0) into the buffer
    // from row `atY` on.
    bool Compose(const Buffer& b, const QRect& source, int atY = 0, xcb_render_picture_t from = 0);
    static void Released(void* handle);

    std::mutex mutex_;
    xcb_connection_t* conn_ = nullptr; // null once disconnected
    xcb_window_t root_ = 0;
    xcb_render_pictformat_t argb_ = 0;
    xcb_render_pictformat_t rootFormat_ = 0;
    xcb_render_picture_t rootPicture_ = 0;
    std::optional<Buffer> spare_;
    std::map<const unsigned char*, Buffer> out_; // buffers inside images handed out
    bool everMade_ = false;
    bool prepared_ = false; // Prepare was asked for: this program grabs again and again
    std::thread warmer_;
    std::atomic<bool> cancelWarming_ = false;
};

} // namespace zc::platform

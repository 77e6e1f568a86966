#pragma once
// Private to the X11 platform: the shared state of its units and small xcb helpers.
#include <xcb/xcb.h>

#include <QRect>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace zc::platform {

class HeldScreen;
class ShmImagePool;

// Owns a reply (or error) that xcb allocated with malloc.
struct XcbFree {
    void operator()(void* p) const noexcept { std::free(p); }
};
template <class T> using XcbReply = std::unique_ptr<T, XcbFree>;

// Waits for a reply and swallows its error: a window that vanished between two requests
// is an ordinary answer here, not something for Qt's error log.
template <class R, class C>
XcbReply<R> Reply(R* (*fn)(xcb_connection_t*, C, xcb_generic_error_t**), xcb_connection_t* conn, C cookie) {
    xcb_generic_error_t* err = nullptr;
    R* r = fn(conn, cookie, &err);
    std::free(err);
    return XcbReply<R>(r);
}

// A System V shared-memory segment attached to the X server. Kept between grabs and
// touched once on creation: its first use would otherwise cost over 100 ms of page faults.
class ShmSegment {
  public:
    ShmSegment() = default;
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;
    ~ShmSegment() { Release(); }

    // Makes the segment at least `bytes` large; false when shared memory cannot be used.
    bool Ensure(xcb_connection_t* conn, std::size_t bytes);
    void Release();
    std::uint32_t Seg() const { return seg_; }
    unsigned char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

  private:
    xcb_connection_t* conn_ = nullptr;
    std::uint32_t seg_ = 0;
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

struct X11Impl {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    xcb_visualid_t rootVisual = 0;
    std::uint8_t rootDepth = 0;
    bool hasShm = false;
    bool hasXFixes = false;
    bool hasXTest = false;
    bool hasShape = false;
    ShmSegment shm;                     // CopyScreen's kept segment
    std::shared_ptr<ShmImagePool> pool; // GrabScreenImage's buffers; null without Render or SHM pixmaps
    std::shared_ptr<HeldScreen> held;   // the screen kept on the server for an overlay's first frame
    std::set<xcb_window_t> overlays;
    xcb_window_t confineWindow = 0;
    std::map<std::string, xcb_atom_t> atoms;
    // A private connection that only reads the server's clock: a property change on its own
    // window reports the time in an event that never enters Qt's queue. Opened on first use.
    xcb_connection_t* clockConn = nullptr;
    xcb_window_t clockWindow = 0;
    xcb_atom_t clockProperty = XCB_ATOM_NONE;
    bool clockUnavailable = false;

    xcb_atom_t Atom(const char* name);
    // Root-relative rectangle of a window, its border included.
    bool Geometry(xcb_window_t w, QRect& rect, int& border);
    bool HasProperty(xcb_window_t w, xcb_atom_t property);
    // The 32-bit values of a property (atoms, cardinals, windows); empty when missing.
    std::basic_string<std::uint32_t> Property32(xcb_window_t w, xcb_atom_t property, xcb_atom_t type);
    xcb_window_t Parent(xcb_window_t w);
    // The ancestor of `w` that is a child of the root (w itself when it is one); 0 on failure.
    xcb_window_t RootChild(xcb_window_t w);
    bool WindowManagerRunning();
    // The clock connection, opened when needed; false when it cannot reach Qt's server.
    bool OpenClock();
    void CloseClock();
};

} // namespace zc::platform

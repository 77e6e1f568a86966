/*
 * Creates and tears down the X11 platform object on Qt's xcb connection and implements its
 * window-class, focus, keyboard-grab and sync calls, along with X11Impl helpers for atoms,
 * geometry, properties and walks up the window tree. Create checks for the SHM, XFixes, XTest and
 * Shape extensions, sending every version query before reading any reply, then builds the
 * shared-memory image pool and the held screen, and records its Impl in a process-wide list. A
 * post routine, registered once, walks that list while the application object is being destroyed:
 * it releases server-side state and gives each Impl a broken connection. The destructor removes
 * its own Impl from the list. Public methods catch every exception, log it and return a default.
 */
#include "platform/x11/X11Platform.h"
#include "platform/x11/X11HeldScreen.h"
#include "platform/x11/X11Impl.h"
#include "platform/x11/X11ShmImages.h"
#include "util/Guarded.h"

#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zc::platform {

namespace {

// Qt closes its connection when the application object goes; a platform that outlives it
// (the process-wide one does) must not touch it afterwards. Post routines run in the
// application's destructor while the connection still exists: the shared segment is
// detached there and each platform is left with a connection in the error state, on which
// every request is a no-op and every reply is missing, so all calls give their defaults.
std::vector<X11Impl*>& LivePlatforms() {
    // Create appends each new Impl, the destructor removes it, and DisconnectAll empties the list.
    static std::vector<X11Impl*> live;
    return live;
}

void DisconnectAll() {
    for (X11Impl* impl : LivePlatforms()) {
        // The pointer grab and confinement window are released on the server only while the
        // connection still works; the field is cleared either way.
        if (impl->confineWindow && !xcb_connection_has_error(impl->conn)) {
            xcb_ungrab_pointer(impl->conn, XCB_CURRENT_TIME);
            xcb_destroy_window(impl->conn, impl->confineWindow);
        }
        impl->confineWindow = 0;
        impl->CloseClock();
        impl->shm.Release();
        if (impl->pool)
            impl->pool->Disconnect();
        if (impl->held)
            impl->held->Disconnect();
        // The old pointer belongs to Qt, so it is not disconnected here. The replacement is built
        // on no socket, which leaves it in the error state described above.
        impl->conn = xcb_connect_to_fd(-1, nullptr);
    }
    LivePlatforms().clear();
}

bool ExtensionPresent(xcb_connection_t* conn, xcb_extension_t* ext) {
    // The reply is cached per connection, so repeated checks do not go back to the server; present
    // is false when the server lacks the extension.
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(conn, ext);
    return data && data->present;
}

} // namespace

// ---- X11Impl helpers ----

xcb_atom_t X11Impl::Atom(const char* name) {
    // Names are cached per Impl. A failed lookup returns XCB_ATOM_NONE without being cached, so a
    // later call asks the server again. only_if_exists 0 creates the atom when it is new.
    auto found = atoms.find(name);
    if (found != atoms.end())
        return found->second;
    auto cookie = xcb_intern_atom(conn, 0, std::uint16_t(std::strlen(name)), name);
    XcbReply<xcb_intern_atom_reply_t> reply(Reply(xcb_intern_atom_reply, conn, cookie));
    if (!reply)
        return XCB_ATOM_NONE;
    atoms.emplace(name, reply->atom);
    return reply->atom;
}

bool X11Impl::Geometry(xcb_window_t w, QRect& rect, int& border) {
    // Both requests are sent before either reply is awaited, so the two cost one round trip.
    auto gc = xcb_get_geometry(conn, w);
    auto tc = xcb_translate_coordinates(conn, w, root, 0, 0);
    XcbReply<xcb_get_geometry_reply_t> g(Reply(xcb_get_geometry_reply, conn, gc));
    XcbReply<xcb_translate_coordinates_reply_t> t(Reply(xcb_translate_coordinates_reply, conn, tc));
    if (!g || !t)
        return false;
    border = g->border_width;
    // Translation gives the inside origin; the rectangle starts at the border's outer corner.
    rect = QRect(t->dst_x - border, t->dst_y - border, g->width + 2 * border, g->height + 2 * border);
    return true;
}

bool X11Impl::HasProperty(xcb_window_t w, xcb_atom_t property) {
    if (property == XCB_ATOM_NONE)
        return false;
    // A length of 0 asks for the type alone; a type of XCB_ATOM_NONE means the property is not
    // set.
    auto c = xcb_get_property(conn, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    XcbReply<xcb_get_property_reply_t> r(Reply(xcb_get_property_reply, conn, c));
    return r && r->type != XCB_ATOM_NONE;
}

std::basic_string<std::uint32_t> X11Impl::Property32(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    std::basic_string<std::uint32_t> out;
    if (property == XCB_ATOM_NONE)
        return out;
    // The length is in 32-bit units, so at most 1024 values are read and any longer property is
    // cut off there.
    auto c = xcb_get_property(conn, 0, w, property, type, 0, 1024);
    XcbReply<xcb_get_property_reply_t> r(Reply(xcb_get_property_reply, conn, c));
    if (!r || r->format != 32 || r->type == XCB_ATOM_NONE)
        return out;
    // The value length is in bytes; for example, 12 bytes hold three values.
    const int n = xcb_get_property_value_length(r.get()) / 4;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    out.assign(v, v + n);
    return out;
}

xcb_window_t X11Impl::Parent(xcb_window_t w) {
    XcbReply<xcb_query_tree_reply_t> t(Reply(xcb_query_tree_reply, conn, xcb_query_tree(conn, w)));
    // 0 when the query fails, as it does for a window that no longer exists.
    return t ? t->parent : 0;
}

xcb_window_t X11Impl::RootChild(xcb_window_t w) {
    // Window trees are shallow; the bound only guards against a tree changing under us.
    for (int depth = 0; w && depth < 64; ++depth) {
        // The root has no ancestor that is a child of the root, so it gives 0.
        if (w == root)
            return 0;
        const xcb_window_t p = Parent(w);
        if (p == root)
            return w;
        w = p;
    }
    return 0;
}

bool X11Impl::WindowManagerRunning() {
    // Only a non-zero first value on the root is tested; the check window it names is not
    // inspected.
    const auto check = Property32(root, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    return !check.empty() && check[0] != 0;
}

// ---- X11Platform ----

std::unique_ptr<X11Platform> X11Platform::Create() {
    try {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        // A connection that is already broken would make every query below fail, so no platform is
        // made on it.
        if (!x11 || !x11->connection() || xcb_connection_has_error(x11->connection()))
            return nullptr;
        auto impl = std::make_unique<X11Impl>();
        impl->conn = x11->connection();
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(impl->conn));
        if (it.rem == 0)
            return nullptr;
        impl->root = it.data->root;
        impl->rootVisual = it.data->root_visual;
        impl->rootDepth = it.data->root_depth;

        xcb_connection_t* c = impl->conn;
        // Each extension needs its version asked once before use; ask all at once.
        const bool shm = ExtensionPresent(c, &xcb_shm_id);
        const bool fixes = ExtensionPresent(c, &xcb_xfixes_id);
        const bool test = ExtensionPresent(c, &xcb_test_id);
        const bool shape = ExtensionPresent(c, &xcb_shape_id);
        xcb_shm_query_version_cookie_t shmC{};
        xcb_xfixes_query_version_cookie_t fixesC{};
        xcb_test_get_version_cookie_t testC{};
        xcb_shape_query_version_cookie_t shapeC{};
        if (shm)
            shmC = xcb_shm_query_version(c);
        if (fixes)
            fixesC = xcb_xfixes_query_version(c, 4, 0);
        if (test)
            testC = xcb_test_get_version(c, 2, 2);
        if (shape)
            shapeC = xcb_shape_query_version(c);
        if (shm) {
            XcbReply<xcb_shm_query_version_reply_t> r(Reply(xcb_shm_query_version_reply, c, shmC));
            // Setting ZC_NO_SHM to anything non-empty disables shared memory, and the pool below
            // is then not built.
            impl->hasShm = r != nullptr && qEnvironmentVariableIsEmpty("ZC_NO_SHM");
        }
        if (fixes) {
            XcbReply<xcb_xfixes_query_version_reply_t> r(Reply(xcb_xfixes_query_version_reply, c, fixesC));
            // Version 4.0 is requested, but any reply with major version 1 or higher is accepted.
            impl->hasXFixes = r && r->major_version >= 1;
        }
        if (test) {
            XcbReply<xcb_test_get_version_reply_t> r(Reply(xcb_test_get_version_reply, c, testC));
            impl->hasXTest = r != nullptr;
        }
        if (shape) {
            XcbReply<xcb_shape_query_version_reply_t> r(Reply(xcb_shape_query_version_reply, c, shapeC));
            impl->hasShape = r != nullptr;
        }
        // The pool may still be null when ShmImagePool::Create fails.
        if (impl->hasShm)
            impl->pool = ShmImagePool::Create(c, impl->root, impl->rootVisual);
        impl->held =
            std::make_shared<HeldScreen>(c, impl->root, impl->rootDepth, impl->rootVisual, impl->hasShape);
        // This static initialiser runs once per process, so DisconnectAll is added only once
        // however many platforms are created.
        static const bool registered = [] {
            qAddPostRoutine(DisconnectAll);
            return true;
        }();
        (void)registered;
        // The raw pointer stays valid because the destructor removes it from the list before the
        // Impl is freed.
        LivePlatforms().push_back(impl.get());
        return std::unique_ptr<X11Platform>(new X11Platform(std::move(impl)));
    } catch (...) {
        LogCaught();
        return nullptr;
    }
}

X11Platform::X11Platform(std::unique_ptr<X11Impl> impl) : d(std::move(impl)) {}

X11Platform::~X11Platform() {
    try {
        auto& live = LivePlatforms();
        // Removing the entry first keeps DisconnectAll from reaching an Impl that is about to be
        // freed.
        live.erase(std::remove(live.begin(), live.end(), d.get()), live.end());
        ReleasePointer();
        d->CloseClock();
    } catch (...) {
        LogCaught();
    }
}

Capabilities X11Platform::Caps() const {
    Capabilities c;
    c.windowClass = true;
    c.foreground = true;
    c.screenCopy = true;
    c.sharedMemory = d->hasShm;
    c.pointerImage = d->hasXFixes;
    c.windowQueries = true;
    c.syntheticInput = d->hasXTest;
    // Create always sets held, so in practice this follows hasShape.
    c.serverFrames = d->hasShape && d->held;
    return c;
}

WindowId X11Platform::NativeId(const QWindow* window) const {
    try {
        // winId would create a native window; checking handle first gives 0 for windows without
        // one and creates nothing.
        return window && window->handle() ? WindowId(window->winId()) : 0;
    } catch (...) {
        LogCaught();
        return 0;
    }
}

bool X11Platform::SetWindowClass(QWindow* window, const QByteArray& instanceName,
                                 const QByteArray& className) {
    try {
        if (!window)
            return false;
        // winId creates a native window when the QWindow has none yet.
        const xcb_window_t wid = xcb_window_t(window->winId());
        QByteArray value = instanceName;
        // WM_CLASS holds two NUL-terminated strings, instance first; for example "zc" and "Zc"
        // give the six bytes "zc\0Zc\0".
        value.append('\0').append(className).append('\0');
        auto cookie =
            xcb_change_property_checked(d->conn, XCB_PROP_MODE_REPLACE, wid, XCB_ATOM_WM_CLASS,
                                        XCB_ATOM_STRING, 8, std::uint32_t(value.size()), value.constData());
        // xcb_request_check waits for the server, so a rejected change shows up here as false.
        XcbReply<xcb_generic_error_t> err(xcb_request_check(d->conn, cookie));
        return !err;
    } catch (...) {
        LogCaught();
        return false;
    }
}

bool X11Platform::ForceForegroundWindow(QWindow* window) {
    try {
        if (!window)
            return false;
        if (window->windowState() & Qt::WindowMinimized)
            window->showNormal();
        window->raise();
        window->requestActivate();
        // Ask the window manager too (source 2: a pager-like request it honours at once).
        SetForegroundWindow(WindowId(window->winId()));
        // Activation arrives from the server as a later event, so this reflects only what Qt knows
        // at the moment of the call.
        return window->isActive();
    } catch (...) {
        LogCaught();
        return false;
    }
}

void X11Platform::SetOverlayWindow(QWindow* window, bool isOverlay) {
    try {
        if (!window)
            return;
        const xcb_window_t wid = xcb_window_t(window->winId());
        // The set is keyed by X window id; erasing an id that is not present does nothing.
        if (isOverlay)
            d->overlays.insert(wid);
        else
            d->overlays.erase(wid);
    } catch (...) {
        LogCaught();
    }
}

bool X11Platform::GrabKeyboard(QWindow* window) {
    try {
        if (!window)
            return false;
        const xcb_window_t wid = xcb_window_t(window->winId());
        // Another client may hold the keyboard for a moment (a menu closing): retry briefly.
        for (int attempt = 0; attempt < 10; ++attempt) {
            auto c = xcb_grab_keyboard(d->conn, 1, wid, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                       XCB_GRAB_MODE_ASYNC);
            XcbReply<xcb_grab_keyboard_reply_t> r(Reply(xcb_grab_keyboard_reply, d->conn, c));
            if (r && r->status == XCB_GRAB_STATUS_SUCCESS)
                return true;
            // A window that is not viewable or a rejected time will not change on retry, so only
            // other refusals, such as another client's grab, are retried: ten attempts 20 ms
            // apart, about 200 ms in all.
            if (!r || r->status == XCB_GRAB_STATUS_NOT_VIEWABLE || r->status == XCB_GRAB_STATUS_INVALID_TIME)
                return false;
            QThread::msleep(20);
        }
        return false;
    } catch (...) {
        LogCaught();
        return false;
    }
}

void X11Platform::UngrabKeyboard() {
    try {
        // Sent even when no grab is held; the server ignores an ungrab from a client that holds no
        // grab.
        xcb_ungrab_keyboard(d->conn, XCB_CURRENT_TIME);
        xcb_flush(d->conn);
    } catch (...) {
        LogCaught();
    }
}

void X11Platform::Sync() {
    try {
        // GetInputFocus gets a small reply. Waiting for it means the server has handled every
        // earlier request on this connection; the reply itself is discarded.
        XcbReply<xcb_get_input_focus_reply_t> r(
            Reply(xcb_get_input_focus_reply, d->conn, xcb_get_input_focus(d->conn)));
    } catch (...) {
        LogCaught();
    }
}

} // namespace zc::platform

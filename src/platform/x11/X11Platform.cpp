#include "platform/x11/X11Platform.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace zc::platform {

struct X11Platform::Impl {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;

    xcb_atom_t Atom(const char* name) {
        auto cookie = xcb_intern_atom(conn, 0, std::uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(conn, cookie, nullptr);
        if (!reply)
            return XCB_ATOM_NONE;
        const xcb_atom_t a = reply->atom;
        std::free(reply);
        return a;
    }
};

std::unique_ptr<X11Platform> X11Platform::Create() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->conn = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(impl->conn);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    if (it.rem == 0)
        return nullptr;
    impl->root = it.data->root;
    return std::unique_ptr<X11Platform>(new X11Platform(std::move(impl)));
}

X11Platform::X11Platform(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
X11Platform::~X11Platform() = default;

Capabilities X11Platform::Caps() const {
    Capabilities c;
    c.windowClass = true;
    c.foreground = true;
    return c;
}

bool X11Platform::SetWindowClass(QWindow* window, const QByteArray& instanceName, const QByteArray& className) {
    if (!window)
        return false;
    const xcb_window_t wid = xcb_window_t(window->winId());
    QByteArray value = instanceName;
    value.append('\0').append(className).append('\0');
    auto cookie = xcb_change_property_checked(d->conn, XCB_PROP_MODE_REPLACE, wid, XCB_ATOM_WM_CLASS,
                                              XCB_ATOM_STRING, 8, std::uint32_t(value.size()), value.constData());
    xcb_generic_error_t* err = xcb_request_check(d->conn, cookie);
    if (err) {
        std::free(err);
        return false;
    }
    return true;
}

bool X11Platform::ForceForegroundWindow(QWindow* window) {
    if (!window)
        return false;
    if (window->windowState() & Qt::WindowMinimized)
        window->showNormal();
    window->raise();
    window->requestActivate();
    // Ask the window manager too (source 2: a pager-like request it honours at once).
    const xcb_atom_t active = d->Atom("_NET_ACTIVE_WINDOW");
    if (active != XCB_ATOM_NONE) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = xcb_window_t(window->winId());
        ev.type = active;
        ev.data.data32[0] = 2;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(d->conn, 0, d->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(d->conn);
    }
    return window->isActive();
}

} // namespace zc::platform

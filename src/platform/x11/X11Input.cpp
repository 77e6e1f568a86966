// Synthetic input (XTest), pointer confinement and the server's clock.
#include "platform/x11/X11Impl.h"
#include "platform/x11/X11Platform.h"
#include "util/Guarded.h"

#include <xcb/xtest.h>

#include <cstring>

namespace zc::platform {

namespace {

bool Fake(X11Impl& d, std::uint8_t type, std::uint8_t detail, QPoint at = {}) {
    XcbReply<xcb_generic_error_t> err(xcb_request_check(
        d.conn, xcb_test_fake_input_checked(d.conn, type, detail, XCB_CURRENT_TIME, d.root,
                                            std::int16_t(at.x()), std::int16_t(at.y()), 0)));
    return !err;
}

} // namespace

bool X11Platform::MovePointer(QPoint screen) {
    try {
        if (d->hasXTest)
            return Fake(*d, XCB_MOTION_NOTIFY, 0, screen); // detail 0: absolute position
        XcbReply<xcb_generic_error_t> err(xcb_request_check(
            d->conn, xcb_warp_pointer_checked(d->conn, XCB_NONE, d->root, 0, 0, 0, 0,
                                              std::int16_t(screen.x()), std::int16_t(screen.y()))));
        return !err;
    } catch (...) {
        LogCaught();
        return false;
    }
}

bool X11Platform::PressButton(MouseButton button, bool down) {
    try {
        return d->hasXTest &&
               Fake(*d, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, std::uint8_t(static_cast<int>(button)));
    } catch (...) {
        LogCaught();
        return false;
    }
}

bool X11Platform::Wheel(int steps, Qt::Orientation orientation) {
    try {
        if (!d->hasXTest)
            return false;
        // Buttons 4/5 turn the wheel up/down, 6/7 left/right.
        const bool vertical = orientation == Qt::Vertical;
        const std::uint8_t button = vertical ? (steps > 0 ? 4 : 5) : (steps > 0 ? 7 : 6);
        for (int i = 0; i < qAbs(steps); ++i)
            if (!Fake(*d, XCB_BUTTON_PRESS, button) || !Fake(*d, XCB_BUTTON_RELEASE, button))
                return false;
        return true;
    } catch (...) {
        LogCaught();
        return false;
    }
}

bool X11Platform::ConfinePointer(const QRect& screen) {
    try {
        ReleasePointer();
        if (screen.isEmpty())
            return false;
        // A pointer grab can only confine to a window: an unmanaged input-only window over
        // the rectangle, kept at the bottom of the stack so it takes no clicks from others.
        const xcb_window_t w = xcb_generate_id(d->conn);
        const std::uint32_t values[] = {1};
        xcb_create_window(d->conn, 0, w, d->root, std::int16_t(screen.x()), std::int16_t(screen.y()),
                          std::uint16_t(screen.width()), std::uint16_t(screen.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                          values);
        const std::uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(d->conn, w, XCB_CONFIG_WINDOW_STACK_MODE, &below);
        xcb_map_window(d->conn, w);
        d->confineWindow = w;
        // Owner events: our own windows keep getting their pointer events as usual.
        auto c = xcb_grab_pointer(d->conn, 1, d->root,
                                  XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                      XCB_EVENT_MASK_POINTER_MOTION,
                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, w, XCB_NONE, XCB_CURRENT_TIME);
        XcbReply<xcb_grab_pointer_reply_t> r(Reply(xcb_grab_pointer_reply, d->conn, c));
        if (r && r->status == XCB_GRAB_STATUS_SUCCESS)
            return true;
        ReleasePointer();
        return false;
    } catch (...) {
        LogCaught();
        return false;
    }
}

void X11Platform::ReleasePointer() {
    try {
        if (!d->confineWindow)
            return;
        xcb_ungrab_pointer(d->conn, XCB_CURRENT_TIME);
        xcb_destroy_window(d->conn, d->confineWindow);
        xcb_flush(d->conn);
        d->confineWindow = 0;
    } catch (...) {
        LogCaught();
    }
}

// ---- the server's clock ----
//
// Qt's own connection cannot be used for this: the PropertyNotify carrying the time would
// arrive in Qt's event queue, and waiting for it there means dispatching whatever is ahead of
// it. A second connection sees only the events of its own window.

bool X11Impl::OpenClock() {
    if (clockConn)
        return true;
    if (clockUnavailable)
        return false;
    clockUnavailable = true; // until it works
    // The display Qt uses comes from the environment too (unless given as -display; then
    // the check below finds the servers differ and the clock stays unknown).
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (it.rem == 0 || it.data->root != root) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, 0, w, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const char name[] = "_ZC_SERVER_CLOCK";
    XcbReply<xcb_intern_atom_reply_t> atom(
        Reply(xcb_intern_atom_reply, c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name)));
    // The atom's reply means the window exists by now; Qt's connection sees it only when
    // both talk to the same server.
    XcbReply<xcb_get_geometry_reply_t> seen(Reply(xcb_get_geometry_reply, conn, xcb_get_geometry(conn, w)));
    if (!atom || !seen) {
        xcb_disconnect(c);
        return false;
    }
    clockConn = c;
    clockWindow = w;
    clockProperty = atom->atom;
    clockUnavailable = false;
    return true;
}

void X11Impl::CloseClock() {
    if (clockConn)
        xcb_disconnect(clockConn); // the server destroys its window
    clockConn = nullptr;
    clockWindow = 0;
}

std::optional<std::uint32_t> X11Platform::ServerTime() {
    try {
        if (xcb_connection_has_error(d->conn))
            return std::nullopt;
        // Our requests so far are handled first, so the input they cause is stamped earlier.
        Sync();
        if (!d->OpenClock())
            return std::nullopt;
        // Appending nothing changes nothing but still reports the change, with the time.
        xcb_change_property(d->clockConn, XCB_PROP_MODE_APPEND, d->clockWindow, d->clockProperty,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(d->clockConn);
        while (xcb_generic_event_t* ev = xcb_wait_for_event(d->clockConn)) {
            XcbReply<xcb_generic_event_t> owned(ev);
            const std::uint8_t type = ev->response_type & 0x7f;
            if (type == 0)
                break; // an error instead of the notification
            if (type == XCB_PROPERTY_NOTIFY) {
                const auto* pn = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
                if (pn->window == d->clockWindow && pn->atom == d->clockProperty)
                    return pn->time;
            }
        }
        // The connection broke or the server refused: do not try again.
        d->CloseClock();
        d->clockUnavailable = true;
        return std::nullopt;
    } catch (...) {
        LogCaught();
        return std::nullopt;
    }
}

} // namespace zc::platform

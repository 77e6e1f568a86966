// Synthetic input (XTest) and pointer confinement.
#include "platform/x11/X11Impl.h"
#include "platform/x11/X11Platform.h"

#include <xcb/xtest.h>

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
        return false;
    }
}

bool X11Platform::PressButton(MouseButton button, bool down) {
    try {
        return d->hasXTest &&
               Fake(*d, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, std::uint8_t(static_cast<int>(button)));
    } catch (...) {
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
    }
}

} // namespace zc::platform

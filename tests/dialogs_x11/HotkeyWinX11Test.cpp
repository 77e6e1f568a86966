// The hot-key dialog on a real display: while it is active it holds the keyboard, so Print
// combinations come to it and not to another client that grabbed them; once it has closed,
// that client gets them again.
#include "dialogs/UHotkeyWin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include "common/QtTestApp.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <functional>
#include <vector>

using namespace zc;

namespace {

bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    return test::WaitForEvents(done, ms);
}

constexpr xcb_keysym_t kPrint = 0xff61;

void Key(const QString& keys) {
    ASSERT_EQ(QProcess::execute("xdotool", {"key", keys}), 0);
}

// Another X client holding Ctrl+Shift+Print on the root window, as a screenshot tool would.
class OtherClient {
  public:
    OtherClient() : conn_(xcb_connect(nullptr, nullptr)) {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        xcb_key_symbols_t* syms = xcb_key_symbols_alloc(conn_);
        xcb_keycode_t* codes = syms ? xcb_key_symbols_get_keycode(syms, kPrint) : nullptr;
        std::vector<xcb_void_cookie_t> cookies;
        for (xcb_keycode_t* c = codes; c && *c; ++c)
            cookies.push_back(xcb_grab_key_checked(conn_, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT,
                                                   *c, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(codes);
        if (syms)
            xcb_key_symbols_free(syms);
        holds_ = !cookies.empty();
        for (xcb_void_cookie_t cookie : cookies)
            if (xcb_generic_error_t* err = xcb_request_check(conn_, cookie)) {
                holds_ = false;
                std::free(err);
            }
    }
    ~OtherClient() { xcb_disconnect(conn_); }
    bool Holds() const { return holds_; }

    // Key presses the server has sent this client so far (a round trip first, so that
    // everything sent before it has arrived).
    int Presses() {
        std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
            if ((e->response_type & 0x7f) == XCB_KEY_PRESS)
                ++presses_;
            std::free(e);
        }
        return presses_;
    }

  private:
    xcb_connection_t* conn_;
    bool holds_ = false;
    int presses_ = 0;
};

TEST(HotkeyWinX11, PrintCombinationsComeToTheDialogAndNoOtherClient) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    OtherClient other;
    ASSERT_TRUE(other.Holds());

    {
        THotkeyWin w(nullptr);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(WaitUntil([&] { return w.KeyboardGrabbed(); })) << "the active dialog holds the keyboard";

        struct Case {
            const char* keys;
            int modifiers, key;
            const char* text;
        } cases[] = {
            {"ctrl+shift+Print", 6, 44, "Shift+Ctrl+PrtSc"},
            {"alt+Print", 1, 44, "Alt+PrtSc"}, // arrives as Sys_Req
            {"shift+1", 4, 49, "Shift+1"},     // arrives as "!"
            {"ctrl+alt+p", 3, 80, "Ctrl+Alt+P"},
            {"Delete", 0, 0, "(无)"},
        };
        for (const Case& c : cases) {
            w.Modifiers = -1;
            w.KeyCode = -1;
            ASSERT_NO_FATAL_FAILURE(Key(c.keys));
            EXPECT_TRUE(WaitUntil([&] { return w.KeyCode == c.key && w.Modifiers == c.modifiers; }))
                << c.keys << " gave " << w.Modifiers << "/" << w.KeyCode;
            EXPECT_EQ(w.KeyEdit->text(), QString::fromUtf8(c.text)) << c.keys;
        }
        EXPECT_EQ(other.Presses(), 0) << "Ctrl+Shift+Print reached the other client";

        w.BntCancel->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.KeyboardGrabbed());
    }
    // The grab has gone with the dialog: the other client's combination works again.
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+shift+Print"));
    EXPECT_TRUE(WaitUntil([&] { return other.Presses() == 1; }));
}

} // namespace

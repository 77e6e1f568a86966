/*
 * Registers global hotkeys as passive key grabs on the root window over Qt's own xcb connection
 * and turns matching key presses into pressed signals. Create takes Qt's connection, the first
 * screen's root and a key symbol table, and finds which modifier bit carries NumLock. Register
 * maps an application modifier set and virtual key to X modifier bits and to every key code of the
 * key's symbol, then grabs each code under each Lock/NumLock combination and stores the grab under
 * its slot id. The native event filter, installed by the constructor and removed by the
 * destructor, matches root-window key events against the stored grabs.
 */
#include "platform/x11/X11HotKeys.h"

#include "platform/VirtualKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace zc::platform {
namespace {

// Keysym of the NumLock key, looked up in the keyboard map to find which modifier bit it sets.
constexpr xcb_keysym_t kXK_Num_Lock = 0xff7f;

// Only bits 1, 2 and 4 are read (Alt as Mod1, Control, Shift) and any other bit is ignored; for
// example 6 becomes Control|Shift.
std::uint16_t XModsOf(int modifiers) {
    std::uint16_t m = 0;
    if (modifiers & 1)
        m |= XCB_MOD_MASK_1; // Alt
    if (modifiers & 2)
        m |= XCB_MOD_MASK_CONTROL;
    if (modifiers & 4)
        m |= XCB_MOD_MASK_SHIFT;
    return m;
}

} // namespace

struct X11HotkeyService::Impl {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t* syms = nullptr;
    // Modifier bits on which NumLock is mapped, 0 when it has none; Register and Ungrab add it as
    // extra grab variants.
    std::uint16_t numLock = 0;

    ~Impl() {
        if (syms)
            xcb_key_symbols_free(syms);
    }

    // Collects every key code that produces NumLock, then scans the server's modifier map (8 rows
    // of keycodes_per_modifier slots) and sets bit `mod` for each row listing one of those codes.
    // For example, a NumLock code found in row 4 gives 1 << 4. Returns 0 when no key produces
    // NumLock or the map cannot be read.
    std::uint16_t FindNumLockMask() {
        std::uint16_t mask = 0;
        xcb_keycode_t* numCodes = xcb_key_symbols_get_keycode(syms, kXK_Num_Lock);
        if (!numCodes)
            return 0;
        auto cookie = xcb_get_modifier_mapping(conn);
        if (auto* reply = xcb_get_modifier_mapping_reply(conn, cookie, nullptr)) {
            const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply);
            const int per = reply->keycodes_per_modifier;
            for (int mod = 0; mod < 8; ++mod)
                for (int k = 0; k < per; ++k)
                    for (xcb_keycode_t* c = numCodes; *c != XCB_NO_SYMBOL; ++c)
                        if (map[mod * per + k] == *c && *c != 0)
                            mask |= std::uint16_t(1u << mod);
            std::free(reply);
        }
        std::free(numCodes);
        return mask;
    }
};

// Returns null when Qt is not on xcb, the server lists no screens, or the symbol table cannot be
// built; the Impl is destroyed on each early return.
std::unique_ptr<X11HotkeyService> X11HotkeyService::Create(QObject* parent) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->conn = x11->connection();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(impl->conn));
    if (it.rem == 0)
        return nullptr;
    impl->root = it.data->root;
    impl->syms = xcb_key_symbols_alloc(impl->conn);
    if (!impl->syms)
        return nullptr;
    impl->numLock = impl->FindNumLockMask();
    return std::unique_ptr<X11HotkeyService>(new X11HotkeyService(std::move(impl), parent));
}

X11HotkeyService::X11HotkeyService(std::unique_ptr<Impl> impl, QObject* parent)
    : IHotkeyService(parent), d(std::move(impl)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// The application may already be gone here. Ungrab requests are only buffered, so the flush is
// what sends them.
X11HotkeyService::~X11HotkeyService() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const Grab& g : grabs_)
        Ungrab(g);
    xcb_flush(d->conn);
}

void X11HotkeyService::Ungrab(const Grab& grab) {
    // With numLock 0 the last two entries repeat 0 and Lock, so those ungrabs are sent twice.
    // Nothing is flushed here; each caller flushes.
    const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, d->numLock,
                                   std::uint16_t(XCB_MOD_MASK_LOCK | d->numLock)};
    for (std::uint8_t code : grab.codes)
        for (std::uint16_t lock : locks)
            xcb_ungrab_key(d->conn, code, d->root, std::uint16_t(grab.xmods | lock));
}

HotkeyResult X11HotkeyService::Register(int id, int modifiers, int key) {
    // Dropping this slot's old grab first lets a slot be registered again with its own combination
    // without the check below calling it Taken.
    Unregister(id);
    for (const Grab& g : grabs_)
        if (g.modifiers == modifiers && g.key == key)
            return HotkeyResult::Taken; // an earlier slot of ours holds it
    const xcb_keysym_t sym = KeySymForVirtualKey(key);
    if (!sym)
        return HotkeyResult::NoKey;
    Grab grab;
    grab.modifiers = modifiers;
    grab.key = key;
    grab.xmods = XModsOf(modifiers);
    // One symbol can sit on several key codes; all are kept so a press of any of them matches.
    if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(d->syms, sym)) {
        for (xcb_keycode_t* c = codes; *c != XCB_NO_SYMBOL; ++c)
            grab.codes.push_back(*c);
        std::free(codes);
    }
    if (grab.codes.empty())
        return HotkeyResult::NoKey; // this keyboard has no such key

    // The lock variants collapse to fewer when NumLock has no modifier of its own.
    std::vector<std::uint16_t> locks{0, XCB_MOD_MASK_LOCK};
    // For example, with numLock 0x10 the variants are 0, Lock, 0x10 and Lock|0x10, so a key with
    // two codes gets eight grabs.
    if (d->numLock) {
        locks.push_back(d->numLock);
        locks.push_back(std::uint16_t(XCB_MOD_MASK_LOCK | d->numLock));
    }
    std::vector<xcb_void_cookie_t> cookies;
    for (std::uint8_t code : grab.codes)
        for (std::uint16_t lock : locks)
            cookies.push_back(xcb_grab_key_checked(d->conn, 1, d->root, std::uint16_t(grab.xmods | lock),
                                                   code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool ok = true;
    // Every grab is sent before any is checked, so the requests travel together and this loop
    // waits on the server's answers in order.
    for (auto cookie : cookies) {
        if (xcb_generic_error_t* err = xcb_request_check(d->conn, cookie)) {
            ok = false; // BadAccess: another client holds it
            std::free(err);
        }
    }
    if (!ok) {
        Ungrab(grab); // release what we did get; the others' grabs are untouched
        xcb_flush(d->conn);
        return HotkeyResult::Taken;
    }
    // The grabs are already in force on the server, because xcb_request_check waited for each one.
    grabs_.insert(id, grab);
    return HotkeyResult::Registered;
}

void X11HotkeyService::Unregister(int id) {
    auto it = grabs_.find(id);
    if (it == grabs_.end())
        return;
    Ungrab(*it);
    xcb_flush(d->conn);
    grabs_.erase(it);
}

// Returning true consumes the event so Qt does not deliver it to any window.
bool X11HotkeyService::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    // The high bit marks events sent by SendEvent; masking it lets those key events match as well.
    const std::uint8_t type = ev->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto* kp = reinterpret_cast<xcb_key_press_event_t*>(ev);
    // Passive grabs on the root report their key events with the root as the event window; other
    // key events are left to Qt.
    if (kp->event != d->root)
        return false;
    // Lock, NumLock and any other bits are dropped so the state compares with xmods alone; for
    // example Control|Lock|0x10 becomes Control.
    const std::uint16_t state = kp->state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    for (auto it = grabs_.cbegin(); it != grabs_.cend(); ++it) {
        if (it->xmods != state)
            continue;
        for (std::uint8_t code : it->codes) {
            if (code == kp->detail) {
                // The release of a grabbed key is consumed as well, but only the press emits.
                if (type == XCB_KEY_PRESS) {
                    const int slot = it.key();
                    emit pressed(slot);
                }
                return true;
            }
        }
    }
    return false;
}

} // namespace zc::platform

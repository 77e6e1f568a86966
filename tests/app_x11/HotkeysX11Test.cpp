// Real key grabs on the test display: presses reach the panel whatever the lock keys say,
// a combination another client holds is reported and left out, and a key this keyboard
// lacks is left out without a word.
#include "app/PanelFiles.h"
#include "app/PanelHotkeys.h"
#include "app/UMainPanel.h"
#include "dialogs/UHotkeyWin.h"
#include "dialogs/USettingsWin.h"
#include "platform/VirtualKeys.h"
#include "settings/UProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <vector>

using namespace zc;

namespace {

int argc = 1;
char arg0[] = "test_hotkeys_x11";
char* argv[] = {arg0, nullptr};

constexpr xcb_keysym_t kPrint = 0xff61;
constexpr xcb_keysym_t kSuperL = 0xffeb;

void StartApp() {
    ASSERT_FALSE(qgetenv("DISPLAY").isEmpty());
    qunsetenv("QT_QPA_PLATFORM");
    if (!qApp)
        new QApplication(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
}

PanelEnvironment Env(const QTemporaryDir& root, QStringList& messages) {
    PanelEnvironment env;
    env.ProgramFolder = root.path() + "/";
    env.AppDataFolder = root.filePath("config");
    QDir().mkpath(env.AppDataFolder);
    env.Inform = [&messages](QWidget*, const QString& text) { messages << text; };
    // The hints under test are those of commands this build has (no forms are registered here).
    env.CommandAvailable = [](CaptureCommand) { return true; };
    return env;
}

void Key(const QString& keys) {
    QProcess::execute("xdotool", {"key", keys});
}

bool ProcessUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The key codes this keyboard has for a key symbol.
std::vector<xcb_keycode_t> KeyCodes(xcb_keysym_t sym) {
    std::vector<xcb_keycode_t> out;
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(conn);
    xcb_keycode_t* codes = syms ? xcb_key_symbols_get_keycode(syms, sym) : nullptr;
    for (xcb_keycode_t* c = codes; c && *c; ++c)
        out.push_back(*c);
    std::free(codes);
    if (syms)
        xcb_key_symbols_free(syms);
    xcb_disconnect(conn);
    return out;
}

// Another X client that holds a combination (Ctrl+Print unless told) for as long as it
// lives; `holds` says whether the server gave it every key code of the symbol.
struct OtherClient {
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    bool holds = false;
    explicit OtherClient(xcb_keysym_t sym = kPrint, std::uint16_t modifiers = XCB_MOD_MASK_CONTROL) {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        std::vector<xcb_void_cookie_t> cookies;
        for (xcb_keycode_t code : KeyCodes(sym))
            cookies.push_back(xcb_grab_key_checked(conn, 1, root, modifiers, code, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
        holds = !cookies.empty();
        for (xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t* err = xcb_request_check(conn, cookie)) {
                holds = false; // BadAccess: someone else has it
                std::free(err);
            }
        }
    }
    ~OtherClient() { xcb_disconnect(conn); }
};

} // namespace

TEST(HotkeysX11, PressesArriveAndConflictsAreReported) {
    ASSERT_NO_FATAL_FAILURE(StartApp());
    OtherClient other;
    ASSERT_TRUE(other.holds);
    QTemporaryDir root;
    QStringList messages;
    TMainPanel panel(Env(root, messages));

    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("Ctrl+PrtSc  -->  \"捕捉矩形区域\""))
        << messages.first().toStdString();
    EXPECT_EQ(panel.Button("BntRectangle")->toolTip(), "捕捉矩形区域");
    EXPECT_EQ(panel.Button("BntFullScreen")->toolTip(), "捕捉全屏幕 <PrtSc>");

    struct Case {
        const char* keys;
        int hotkey;
    } cases[] = {{"Print", 5}, {"alt+Print", 2}, {"shift+Print", 1}, {"ctrl+alt+Print", 6}};
    for (bool numLock : {false, true}) {
        if (numLock)
            Key("Num_Lock");
        for (const Case& c : cases) {
            panel.Hotkeys().ForgetPendingHotkey();
            Key(c.keys);
            EXPECT_TRUE(ProcessUntil([&] { return panel.Hotkeys().PendingHotkey() == c.hotkey; }))
                << c.keys << (numLock ? " with NumLock" : "");
            panel.Hotkeys().CaptureTimer()->stop();
        }
    }
    Key("Num_Lock");
    Key("Caps_Lock");
    panel.Hotkeys().ForgetPendingHotkey();
    Key("Print");
    EXPECT_TRUE(ProcessUntil([&] { return panel.Hotkeys().PendingHotkey() == 5; })) << "with CapsLock";
    Key("Caps_Lock");

    // Released keys no longer fire.
    panel.Hotkeys().UnregisterHotkeys();
    panel.Hotkeys().ForgetPendingHotkey();
    Key("Print");
    ProcessUntil([] { return false; }, 300);
    EXPECT_EQ(panel.Hotkeys().PendingHotkey(), 0);
}

TEST(HotkeysX11, WindowsKeyFiresAndAKeyThisKeyboardLacksIsLeftOutQuietly) {
    ASSERT_NO_FATAL_FAILURE(StartApp());
    // Xvfb's and Xorg's default keymaps have Super_L; a server without it gets it on a spare code.
    if (KeyCodes(kSuperL).empty())
        QProcess::execute("xmodmap", {"-e", "keycode any = Super_L"});
    ASSERT_FALSE(KeyCodes(kSuperL).empty());
    // A function key with a symbol but no key here (Xvfb's keyboard ends at F12).
    int missing = 0;
    for (int vk = 135; vk >= 124 && !missing; --vk)
        if (KeyCodes(platform::KeySymForVirtualKey(vk)).empty())
            missing = vk;
    if (!missing)
        GTEST_SKIP() << "this keyboard has every key from F13 to F24";

    QTemporaryDir root;
    TProgramSettings stored(96);
    stored.HotkeyCtrl7 = 0;
    stored.HotkeyCode7 = 91; // left Windows key
    stored.HotkeyCtrl8 = 0;
    stored.HotkeyCode8 = missing;
    QDir().mkpath(root.filePath("config/Zembrite/QVX"));
    ASSERT_TRUE(WriteSettingsFile(stored, root.filePath("config/Zembrite/QVX")));
    QStringList messages;
    {
        TMainPanel panel(Env(root, messages));
        ASSERT_EQ(panel.Settings()->HotkeyCode8, missing);
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        EXPECT_EQ(panel.Hotkeys().RegisteredId(7), 7);
        EXPECT_EQ(panel.Hotkeys().RegisteredId(8), 0) << "F" << missing - 111 << " has no key to grab";

        panel.Hotkeys().ForgetPendingHotkey();
        Key("super");
        EXPECT_TRUE(ProcessUntil([&] { return panel.Hotkeys().PendingHotkey() == 7; }));
        panel.Hotkeys().CaptureTimer()->stop();
        EXPECT_FALSE(OtherClient(kSuperL, 0).holds) << "the panel holds the Windows key";
    }
    // The panel gives the key back when it goes.
    EXPECT_TRUE(OtherClient(kSuperL, 0).holds);
}

// While the hot-key dialog is up, a combination our own hot keys use reaches the dialog and
// starts no capture; once the settings dialog closes, the same combination captures again.
TEST(HotkeysX11, TheHotkeyDialogTakesOurOwnCombinationAndNoCaptureStarts) {
    ASSERT_NO_FATAL_FAILURE(StartApp());
    QTemporaryDir root;
    QStringList messages;
    TMainPanel panel(Env(root, messages));
    ASSERT_TRUE(messages.isEmpty());
    int keyCode = -1, modifiers = -1, pending = -1;
    bool grabbed = false;
    QTimer::singleShot(0, [&] {
        auto* settings = qobject_cast<TSettingsWin*>(QApplication::activeModalWidget());
        ASSERT_NE(settings, nullptr);
        QTimer::singleShot(0, [&] {
            THotkeyWin* dialog = nullptr;
            grabbed = ProcessUntil([&] {
                dialog = qobject_cast<THotkeyWin*>(QApplication::activeModalWidget());
                return dialog && dialog->KeyboardGrabbed();
            });
            if (!dialog)
                return;
            panel.Hotkeys().ForgetPendingHotkey();
            Key("ctrl+shift+Print"); // hot key 4, the freehand capture
            ProcessUntil([&] { return dialog->KeyCode == 44; });
            ProcessUntil([] { return false; }, 300); // a capture would have been asked for by now
            keyCode = dialog->KeyCode;
            modifiers = dialog->Modifiers;
            pending = panel.Hotkeys().PendingHotkey();
            dialog->reject();
        });
        settings->editHotKeyCode(4);
        settings->reject();
    });
    panel.ShowSettings(false);
    EXPECT_TRUE(grabbed);
    EXPECT_EQ(keyCode, 44);
    EXPECT_EQ(modifiers, 6);
    EXPECT_EQ(pending, 0);

    panel.Hotkeys().ForgetPendingHotkey();
    Key("ctrl+shift+Print");
    EXPECT_TRUE(ProcessUntil([&] { return panel.Hotkeys().PendingHotkey() == 4; }))
        << "registered again after Cancel";
    panel.Hotkeys().CaptureTimer()->stop();
}

// Real key grabs on the test display: presses reach the panel whatever the lock keys say,
// and a combination another client holds is reported and left out.
#include "app/UMainPanel.h"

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

using namespace zc;

namespace {

int argc = 1;
char arg0[] = "test_hotkeys_x11";
char* argv[] = {arg0, nullptr};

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

// Another X client that holds Ctrl+Print for as long as it lives.
struct OtherClient {
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    OtherClient() {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        xcb_key_symbols_t* syms = xcb_key_symbols_alloc(conn);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, 0xff61);
        for (xcb_keycode_t* c = codes; c && *c; ++c)
            xcb_grab_key(conn, 1, root, XCB_MOD_MASK_CONTROL, *c, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::free(codes);
        xcb_key_symbols_free(syms);
        std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr)); // round trip
    }
    ~OtherClient() { xcb_disconnect(conn); }
};

} // namespace

TEST(HotkeysX11, PressesArriveAndConflictsAreReported) {
    ASSERT_FALSE(qgetenv("DISPLAY").isEmpty());
    qunsetenv("QT_QPA_PLATFORM");
    if (!qApp)
        new QApplication(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    OtherClient other;
    QTemporaryDir root;
    QStringList messages;
    PanelEnvironment env;
    env.ProgramFolder = root.path() + "/";
    env.AppDataFolder = root.filePath("config");
    QDir().mkpath(env.AppDataFolder);
    env.Inform = [&](QWidget*, const QString& text) { messages << text; };
    TMainPanel panel(env);

    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("Ctrl+PrtSc  -->  \"捕捉矩形区域\"")) << messages.first().toStdString();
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
            panel.PendingHotkey = 0;
            Key(c.keys);
            EXPECT_TRUE(ProcessUntil([&] { return panel.PendingHotkey == c.hotkey; }))
                << c.keys << (numLock ? " with NumLock" : "");
            panel.CaptureTimer()->stop();
        }
    }
    Key("Num_Lock");
    Key("Caps_Lock");
    panel.PendingHotkey = 0;
    Key("Print");
    EXPECT_TRUE(ProcessUntil([&] { return panel.PendingHotkey == 5; })) << "with CapsLock";
    Key("Caps_Lock");

    // Released keys no longer fire.
    panel.UnregisterHotkeys();
    panel.PendingHotkey = 0;
    Key("Print");
    ProcessUntil([] { return false; }, 300);
    EXPECT_EQ(panel.PendingHotkey, 0);
}

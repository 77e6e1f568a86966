// Hot-key registration, conflicts, hints and presses, against the in-memory key service.
#include "app/CaptureTiming.h"
#include "app/CommandTable.h"
#include "app/PanelFixture.h"
#include "app/PanelHotkeys.h"
#include "app/UMainPanel.h"
#include "dialogs/USettingsWin.h"
#include "editor/UMainWin.h"
#include "platform/null/FakeHotkeyService.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zc;
using platform::FakeHotkeyService;

using fixtures::PanelFixture;

TEST(PanelHotkeys, AComboTakenTwiceGoesToTheLowerSlotAndAPressNamesItsSlot) {
    PanelFixture f;
    auto panel = f.Make([](TProgramSettings& s) { s.HotkeyCtrl3 = 1; }); // Alt+PrtSc, as hot key 2
    EXPECT_EQ(f.keys->registered.value(2), qMakePair(1, 44));
    EXPECT_FALSE(f.keys->registered.contains(3));
    const struct {
        int modifiers, key, slot;
    } presses[] = {{4, 44, 1}, {1, 44, 2}, {0, 44, 5}, {3, 44, 6}, {6, 44, 4}};
    for (const auto& p : presses) {
        panel->Hotkeys().ForgetPendingHotkey();
        ASSERT_TRUE(f.keys->Press(p.modifiers, p.key)) << p.modifiers;
        EXPECT_EQ(panel->Hotkeys().PendingHotkey(), p.slot) << p.modifiers;
        EXPECT_TRUE(panel->Hotkeys().CaptureTimer()->isActive());
        panel->Hotkeys().CaptureTimer()->stop();
    }
    EXPECT_FALSE(f.keys->Press(2, 44)); // Ctrl+PrtSc: nobody now that hot key 3 moved to Alt
}

TEST(CaptureTiming, CountdownPlans) {
    using P = std::vector<WaitStep>;
    EXPECT_EQ(CountdownPlan(0, true, 1), P{});
    EXPECT_EQ(CountdownPlan(-3, true, 1), P{});
    EXPECT_EQ(CountdownPlan(1, true, 1), (P{{1000, 0, 0}}));
    EXPECT_EQ(CountdownPlan(3, true, 1),
              (P{{800, 1000, 200}, {800, 1000, 200}, {800, 1500, 200}, {100, 0, 0}}));
    EXPECT_EQ(CountdownPlan(3, false, 1), (P{{3000, 0, 0}}));
    EXPECT_EQ(CountdownPlan(3, true, 0), (P{{3000, 0, 0}})); // no sound device: one silent wait
    int total = 0;
    for (const WaitStep& s : CountdownPlan(3, true, 1))
        total += s.sleepMs + s.beepMs;
    EXPECT_EQ(total, 3100);
}

TEST(PanelHotkeys, FreshSettingsRegisterSixWithHints) {
    PanelFixture f;
    auto panel = f.Make();
    EXPECT_TRUE(f.messages.isEmpty());
    EXPECT_EQ(f.keys->registered.size(), 6);
    EXPECT_EQ(panel->Hotkeys().RegisteredId(7), 0);
    EXPECT_EQ(panel->Button("BntFullScreen")->toolTip(), "捕捉全屏幕 <PrtSc>");
    EXPECT_EQ(panel->Button("BntActiveWindow")->toolTip(), "捕捉活动窗口 <Shift+PrtSc>");
    EXPECT_EQ(panel->Button("BntMagnifier")->toolTip(), "屏幕放大镜");
    // The tray shows the keys as the hints do, in the menu's shortcut column.
    EXPECT_EQ(panel->TrayMenu()->findChild<QAction*>("CaptureFullScreen1")->text(), "捕捉全屏幕\tPrtSc");
    EXPECT_EQ(panel->TrayMenu()->findChild<QAction*>("CaptureFreehandRegion1")->text(),
              "捕捉手绘区域\tShift+Ctrl+PrtSc");
    EXPECT_EQ(panel->TrayMenu()->findChild<QAction*>("ScreenMagnifier1")->text(), "屏幕放大镜");
}

TEST(PanelHotkeys, ConflictsAreReportedAndLeftOut) {
    PanelFixture f;
    f.taken.insert({0, 44}); // another program holds Print Screen
    auto panel = f.Make([](TProgramSettings& s) {
        s.HotkeyCtrl3 = 1;  // same as hot key 2
        s.HotkeyCode7 = 91; // the left Windows key: grabbed as Super, shown as "(无)"
    });
    ASSERT_EQ(f.messages.size(), 1);
    const QString& m = f.messages.first();
    EXPECT_TRUE(m.startsWith("无法注册下面的快捷键，它已经被其他程序使用!"
                             "\r\r要解决此冲突，请在设置中尝试其他快捷键。(查看帮助了解更多信息)\r\r"));
    EXPECT_TRUE(m.contains("Alt+PrtSc  -->  \"捕捉矩形区域\"\r"));
    EXPECT_TRUE(m.contains("PrtSc  -->  \"捕捉全屏幕\"\r"));
    EXPECT_EQ(panel->Button("BntRectangle")->toolTip(), "捕捉矩形区域");
    EXPECT_EQ(panel->Button("BntFullScreen")->toolTip(), "捕捉全屏幕");
    EXPECT_EQ(panel->Hotkeys().RegisteredId(3), 0);
    EXPECT_EQ(panel->Button("BntMagnifier")->toolTip(), "屏幕放大镜 <(无)>");
    EXPECT_FALSE(m.contains("屏幕放大镜"));

    // Re-registering without the message stays silent.
    panel->Hotkeys().RegisterHotkeys(false);
    EXPECT_EQ(f.messages.size(), 1);
}

TEST(PanelHotkeys, StoredCodesThatNameNoKeyAreLeftOutQuietly) {
    // Any integer a hand-edited file may hold in the last three slots.
    for (const int code : {91, 93, 255, -7, 100000}) {
        PanelFixture f;
        auto panel = f.Make([code](TProgramSettings& s) {
            s.HotkeyCode6 = code;
            s.HotkeyCode7 = code;
            s.HotkeyCtrl8 = 6;
            s.HotkeyCode8 = code;
        });
        EXPECT_TRUE(f.messages.isEmpty()) << code;
        EXPECT_EQ(f.keys->registered.value(7),
                  code == 91 || code == 93 ? qMakePair(0, code) : qMakePair(0, 0))
            << code;
    }
}

TEST(PanelHotkeys, InvalidCodesOfTheFirstFiveBecomeP) {
    PanelFixture f;
    auto panel = f.Make([](TProgramSettings& s) { s.HotkeyCode3 = 91; });
    EXPECT_EQ(panel->Settings()->HotkeyCode3, 80);
    EXPECT_EQ(f.keys->registered.value(3), qMakePair(2, 80));
}

TEST(PanelHotkeys, PressWhileBusy) {
    PanelFixture::EnsureApp();
    TProgramSettings settings(96);
    FakeHotkeyService* keys = nullptr;
    bool busy = false;
    QWidget* editor = nullptr;
    QStringList messages;
    std::vector<CaptureCommand> ran;
    PanelHotkeys::Services sv;
    sv.CreateHotkeys = [&](QObject*) {
        auto k = std::make_unique<FakeHotkeyService>();
        keys = k.get();
        return k;
    };
    sv.Commands = CaptureCommandTable();
    sv.Inform = [&](QWidget*, const QString& text) { messages << text; };
    sv.Busy = [&] { return busy; };
    sv.OpenEditor = [&] { return editor; };
    sv.Run = [&](CaptureCommand command) { ran.push_back(command); };
    PanelHotkeys hotkeys(settings, sv);
    hotkeys.RegisterHotkeys(false);
    ASSERT_TRUE(keys->Press(0, 44));
    EXPECT_EQ(hotkeys.PendingHotkey(), 5);
    EXPECT_TRUE(hotkeys.CaptureTimer()->isActive());
    hotkeys.CaptureTimer()->stop();

    // Busy without an editor: the press is dropped silently.
    busy = true;
    hotkeys.CaptureTimerTimer();
    EXPECT_TRUE(messages.isEmpty());

    // Busy with an editor: it comes forward with the message, once per press.
    TMainWin window{EditorContext{}};
    editor = &window;
    hotkeys.CaptureTimerTimer();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), "在 Zembrite 编辑器关闭前无法进行屏幕捕捉!");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(hotkeys.BusyMessageShowing());
    EXPECT_TRUE(ran.empty());
    window.hide();

    // Idle again: the press starts its command.
    busy = false;
    editor = nullptr;
    hotkeys.CaptureTimerTimer();
    EXPECT_EQ(ran, std::vector<CaptureCommand>{CaptureCommand::FullScreen});
}

TEST(PanelHotkeys, DestroyReleasesEveryKey) {
    PanelFixture f;
    auto panel = f.Make();
    FakeHotkeyService* keys = f.keys;
    panel->Hotkeys().UnregisterHotkeys();
    EXPECT_TRUE(keys->registered.isEmpty());
    EXPECT_EQ(panel->Hotkeys().RegisteredIds(), (std::array<int, 9>{}));
}

TEST(PanelCommands, ToolbarTrayAndHotkeyNamesComeFromTheOneTable) {
    // The standard table with one caption changed.
    std::vector<CommandRow> table(CaptureCommandTable().begin(), CaptureCommandTable().end());
    for (CommandRow& row : table)
        if (row.command == CaptureCommand::FullScreen)
            row.caption = "整个屏幕";
    PanelFixture f;
    f.taken.insert({0, 44}); // Print Screen is held elsewhere: its conflict names the command
    f.Store({});
    PanelFixture::EnsureApp();
    PanelEnvironment env = f.Env();
    env.Commands = table;
    TMainPanel panel(env);
    EXPECT_EQ(panel.Button("BntFullScreen")->toolTip(), "整个屏幕");
    EXPECT_EQ(panel.TrayMenu()->findChild<QAction*>("CaptureFullScreen1")->text(), "整个屏幕");
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_TRUE(f.messages.first().contains("PrtSc  -->  \"整个屏幕\"\r"));
    EXPECT_EQ(panel.Button("BntRectangle")->toolTip(), "捕捉矩形区域 <Ctrl+PrtSc>");
}

namespace {

// The settings dialog gives the hot keys up while one is being chosen; however it closes,
// the panel holds them again afterwards, and a combination taken meanwhile is reported.
TEST(Hotkeys, TheSettingsDialogTakesTheHotkeysBackWhenCancelled) {
    fixtures::PanelFixture f;
    PanelFixture::EnsureApp();
    auto env = f.Env();
    int unregisteredWhileChoosing = -1;
    env.AdjustSettingsServices = [&](SettingsWinServices& sv) {
        sv.EditHotkey = [&](QWidget*, int&, int&) {
            unregisteredWhileChoosing = int(f.keys->registered.size());
            f.keys->taken.insert({2, 44}); // another program grabs Ctrl+PrtSc meanwhile
            return false;                  // Esc in the hot-key dialog
        };
    };
    f.Store({});
    TMainPanel panel(env);
    ASSERT_EQ(f.keys->registered.size(), 6);
    QTimer::singleShot(0, [&] {
        auto* win = qobject_cast<TSettingsWin*>(QApplication::activeModalWidget());
        ASSERT_NE(win, nullptr);
        win->editHotKeyCode(5);
        win->BntCancel->click();
    });
    panel.ShowSettings(false);
    EXPECT_EQ(unregisteredWhileChoosing, 0);
    EXPECT_EQ(f.keys->registered.size(), 5);
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_TRUE(f.messages[0].contains("Ctrl+PrtSc")) << f.messages[0].toStdString();
    EXPECT_FALSE(panel.IsBusy());
}

} // namespace

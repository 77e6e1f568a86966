// The panel around a capture, offscreen: the countdown, the delivery to the clipboard,
// the Output menus and what they save.
#include "app/UMainPanel.h"
#include "capture/UFrozenScreenForm.h"
#include "editor/UMainWin.h"
#include "platform/desktop/Sound.h"
#include "platform/null/FakeHotkeyService.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zc;

namespace {

int argc = 1;
char arg0[] = "test_capture_flow";
char* argv[] = {arg0, nullptr};

struct Event {
    char kind; // 's' sleep, 'b' beep
    int a, b;
    bool operator==(const Event&) const = default;
};

struct FakeSound : platform::ISoundDevice {
    std::vector<Event>* log;
    int devices;
    int* clicks;
    FakeSound(std::vector<Event>* l, int d, int* c) : log(l), devices(d), clicks(c) {}
    int OutputDeviceCount() override { return devices; }
    void Beep(int hz, int ms) override { log->push_back({'b', hz, ms}); }
    void PlayClick() override { ++*clicks; }
};

struct Fixture {
    QTemporaryDir root;
    std::vector<Event> log;
    QStringList messages;
    int devices = 1;
    int clicks = 0;

    std::unique_ptr<TMainPanel> Make(const std::function<void(TProgramSettings&)>& change = {}) {
        if (!qApp)
            new QApplication(argc, argv);
        QDir().mkpath(root.filePath("config/Zembrite/QVX"));
        TProgramSettings s(96);
        if (change)
            change(s);
        WriteSettingsFile(s, root.filePath("config/Zembrite/QVX"));
        PanelEnvironment env;
        env.ProgramFolder = root.path() + "/";
        env.AppDataFolder = root.filePath("config");
        env.CreateHotkeys = [](QObject*) { return std::make_unique<platform::FakeHotkeyService>(); };
        env.Inform = [this](QWidget*, const QString& text) { messages << text; };
        env.CreateSound = [this] { return std::make_unique<FakeSound>(&log, devices, &clicks); };
        env.Sleep = [this](int ms) { log.push_back({'s', ms, 0}); };
        return std::make_unique<TMainPanel>(env);
    }
    std::unique_ptr<TProgramSettings> Stored() {
        QFile f(root.filePath("config/Zembrite/QVX/qvx.db"));
        f.open(QIODevice::ReadOnly);
        return TProgramSettings::FromStream(f.readAll(), 96);
    }
};

} // namespace

TEST(CaptureFlow, CountdownBeepsThroughTheSoundDevice) {
    struct Case {
        int delay;
        bool audio;
        int devices;
        std::vector<Event> expect;
    } cases[] = {
        {3, true, 1, {{'s', 800, 0}, {'b', 1000, 200}, {'s', 800, 0}, {'b', 1000, 200}, {'s', 800, 0}, {'b', 1500, 200}, {'s', 100, 0}}},
        {1, true, 1, {{'s', 1000, 0}}},
        {3, true, 0, {{'s', 3000, 0}}},
        {3, false, 1, {{'s', 3000, 0}}},
        {0, true, 1, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.devices = c.devices;
        auto panel = f.Make([&](TProgramSettings& s) {
            s.DelayBeforeCapture = c.delay;
            s.AudioNotification = c.audio;
        });
        panel->WaitBeforeCapture();
        EXPECT_EQ(f.log, c.expect) << "delay " << c.delay;
    }
}

TEST(CaptureFlow, FullScreenToTheClipboardRestoresThePanel) {
    Fixture f;
    auto panel = f.Make([](TProgramSettings& s) { s.CaptureDestination = 1; });
    panel->ShowAtStart();
    QGuiApplication::clipboard()->clear();
    panel->BntFullScreenClick();
    EXPECT_FALSE(panel->Busy);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->DirectCapture);
    EXPECT_EQ(panel->Editor, nullptr);
    const QImage image = QGuiApplication::clipboard()->image();
    const QRect monitor = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(image.size(), monitor.size());
    EXPECT_EQ(f.clicks, 1); // the capture sound
}

TEST(CaptureFlow, AHiddenPanelStaysHidden) {
    Fixture f;
    auto panel = f.Make([](TProgramSettings& s) {
        s.CaptureDestination = 1;
        s.AudioNotification = false;
    });
    panel->RunFromTray(5);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->Busy);
    EXPECT_EQ(f.clicks, 0);
}

TEST(CaptureFlow, DestinationChoicesAreSaved) {
    Fixture f;
    auto panel = f.Make();
    panel->OutputList()->findChild<QAction*>("ToClipboardMenu")->trigger();
    EXPECT_EQ(f.Stored()->CaptureDestination, 1);
    EXPECT_TRUE(panel->TrayOutputMenu()->findChild<QAction*>("ToClipboardPopup")->isChecked());
    EXPECT_FALSE(panel->TrayOutputMenu()->findChild<QAction*>("ToEditorPopup")->isChecked());
    EXPECT_EQ(panel->Button("BntOutput")->toolTip(), "输出 -> 到剪贴板");
    panel->TrayOutputMenu()->findChild<QAction*>("ToPrinterPopup")->trigger();
    EXPECT_EQ(f.Stored()->CaptureDestination, 4);
}

TEST(CaptureFlow, AutoSaveNeedsAValidFolder) {
    Fixture f;
    auto panel = f.Make([](TProgramSettings& s) { s.CaptureDestination = 1; });
    panel->OutputList()->findChild<QAction*>("ToAutoSaveMenu")->trigger();
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_EQ(f.messages.first(), "用于“自动保存”的输出文件夹未指定或无效。\r\r请首先在“设置”中指定一个有效的输出文件夹。");
    EXPECT_EQ(panel->Settings->CaptureDestination, 1);
    EXPECT_FALSE(panel->OutputList()->findChild<QAction*>("ToAutoSaveMenu")->isChecked());

    panel->Settings->AutoOutputFolder = f.root.path();
    panel->OutputList()->findChild<QAction*>("ToAutoSaveMenu")->trigger();
    EXPECT_EQ(f.messages.size(), 1);
    EXPECT_EQ(f.Stored()->CaptureDestination, 3);

    // A folder that vanished turns the destination back to the editor at the next start.
    Fixture g;
    auto again = g.Make([](TProgramSettings& s) {
        s.CaptureDestination = 3;
        s.AutoOutputFolder = "/nonexistent/folder";
    });
    EXPECT_EQ(again->Settings->CaptureDestination, 0);
}

TEST(CaptureFlow, OutputDpiAndSwitches) {
    Fixture f;
    auto panel = f.Make([](TProgramSettings& s) {
        s.UseScreenDPI = false;
        s.DPI = 3;
        s.UseEffects = true;
        s.UseDropShadow = false;
    });
    const int screenDpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    EXPECT_EQ(panel->OutputDPI(), screenDpi);
    EXPECT_EQ(panel->Settings->DPI, screenDpi);
    panel->Settings->DPI = 300;
    EXPECT_EQ(panel->OutputDPI(), 300);

    QMenu* menu = panel->OutputList();
    emit menu->aboutToShow();
    EXPECT_FALSE(menu->findChild<QAction*>("EffectsMenu")->isChecked()); // no effect switched on
    menu->findChild<QAction*>("IncludeMouseMenu")->trigger();
    EXPECT_TRUE(panel->Settings->DisplayMouseCursor);
}

namespace {
// An overlay that picks at once: a fixed picture, or nothing.
class InstantOverlay : public TFrozenScreenForm {
public:
    explicit InstantOverlay(bool pick) : pick_(pick) {}

protected:
    void showEvent(QShowEvent* e) override {
        TFrozenScreenForm::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            if (pick_) {
                QImage img(40, 30, QImage::Format_RGB32);
                img.fill(Qt::green);
                CloseWithResult(img);
            } else {
                CloseWithoutResult();
            }
        });
    }

private:
    bool pick_;
};
} // namespace

TEST(CaptureFlow, OverlayModesDeliverTheirPickOrNothing) {
    for (bool pick : {true, false}) {
        Fixture f;
        auto panel = f.Make([](TProgramSettings& s) { s.CaptureDestination = 1; });
        std::vector<int> asked;
        // Re-create with an overlay factory: the fixture's panel has none.
        PanelEnvironment env;
        env.ProgramFolder = f.root.path() + "/";
        env.AppDataFolder = f.root.filePath("config");
        env.CreateHotkeys = [](QObject*) { return std::make_unique<platform::FakeHotkeyService>(); };
        env.CreateSound = [&f] { return std::make_unique<FakeSound>(&f.log, 1, &f.clicks); };
        env.Sleep = [](int) {};
        env.CreateOverlay = [&](int mode) -> std::unique_ptr<TFrozenScreenForm> {
            asked.push_back(mode);
            return std::make_unique<InstantOverlay>(pick);
        };
        panel.reset();
        TMainPanel p(env);
        QGuiApplication::clipboard()->setImage(QImage(1, 1, QImage::Format_RGB32));
        p.BntRectangleClick();
        EXPECT_EQ(asked, std::vector<int>{3});
        EXPECT_FALSE(p.Busy);
        EXPECT_FALSE(p.DirectCapture);
        if (pick) {
            EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(40, 30));
            EXPECT_EQ(f.clicks, 1);
        } else {
            EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(1, 1)); // nothing delivered
            EXPECT_EQ(f.clicks, 0);
        }
    }
}

TEST(CaptureFlow, TheMinimiseTipShowsOncePerSettingsFile) {
    for (int round = 0; round < 2; ++round) {
        Fixture f; // a fresh settings file each round
        QStringList tips;
        auto panel = f.Make();
        panel.reset();
        PanelEnvironment env;
        env.ProgramFolder = f.root.path() + "/";
        env.AppDataFolder = f.root.filePath("config");
        env.CreateHotkeys = [](QObject*) { return std::make_unique<platform::FakeHotkeyService>(); };
        env.ShowBalloon = [&](const QString& title, const QString&) { tips << title; };
        {
            TMainPanel p(env);
            p.ShowAtStart();
            p.BntMinimizeClick();
            EXPECT_FALSE(p.isVisible());
            p.CoolTrayIcon1Click();
            p.BntMinimizeClick();
        }
        {
            TMainPanel p(env); // the flag was saved at exit
            p.ShowAtStart();
            p.BntMinimizeClick();
        }
        EXPECT_EQ(tips, QStringList{"Zembrite Capture 已最小化。"});
    }
}

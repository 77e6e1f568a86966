// The panel around a capture, offscreen: the countdown, the delivery to the clipboard,
// the Output menus and what they save.
#include "app/PanelFixture.h"
#include "app/PanelIcons.h"
#include "app/UMainPanel.h"
#include "capture/CaptureServices.h"
#include "capture/UFrozenScreenForm.h"
#include "dialogs/USettingsWin.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "platform/desktop/Sound.h"
#include "platform/null/FakeHotkeyService.h"
#include "view/ImageView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zc;

using fixtures::PanelFixture;
using Event = fixtures::SoundEvent;

TEST(CaptureFlow, CountdownBeepsThroughTheSoundDevice) {
    struct Case {
        int delay;
        bool audio;
        int devices;
        std::vector<Event> expect;
    } cases[] = {
        {3,
         true,
         1,
         {{'s', 800, 0},
          {'b', 1000, 200},
          {'s', 800, 0},
          {'b', 1000, 200},
          {'s', 800, 0},
          {'b', 1500, 200},
          {'s', 100, 0}}},
        {1, true, 1, {{'s', 1000, 0}}},
        // A silent wait ticks by the second, so the tray's count can follow it.
        {3, true, 0, {{'s', 1000, 0}, {'s', 1000, 0}, {'s', 1000, 0}}},
        {3, false, 1, {{'s', 1000, 0}, {'s', 1000, 0}, {'s', 1000, 0}}},
        {0, true, 1, {}},
    };
    for (const Case& c : cases) {
        PanelFixture f;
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
    PanelFixture f;
    auto panel = f.Make([](TProgramSettings& s) { s.CaptureDestination = 1; });
    panel->ShowAtStart();
    const int editors = TMainWin::CreatedCount();
    panel->RunCaptureCommand(CaptureCommand::FullScreen);
    EXPECT_FALSE(panel->IsBusy());
    EXPECT_TRUE(panel->isVisible());
    ASSERT_EQ(f.runs.size(), 1u);
    EXPECT_TRUE(f.runs.back().direct);
    EXPECT_EQ(TMainWin::CreatedCount(), editors) << "no editor window for the clipboard";
    ASSERT_EQ(f.clipboardSets, 1);
    const QImage image = f.clipboard;
    const QRect monitor = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(image.size(), monitor.size());
    EXPECT_EQ(f.clicks, 1); // the capture sound
}

namespace {
// The fixture's sound log as readable steps: "sleep 50", "beep 1000".
std::vector<std::string> Steps(const std::vector<Event>& log) {
    std::vector<std::string> steps;
    for (const Event& e : log)
        steps.push_back((e.kind == 's' ? "sleep " : "beep ") + std::to_string(e.a));
    return steps;
}
} // namespace

// The waits before the grab: hiding the panel takes 50 + 200 ms to leave the screen, and so
// does a capture while another window of ours is in front; a tray item first lets its menu
// close for 150 ms; the countdown comes last. The panel ends as it began.
TEST(CaptureFlow, HideAndWaitBeforeTheGrab) {
    const struct {
        const char* what;
        bool shown;
        bool fromTray;
        int delay;
        std::vector<std::string> waits;
    } cases[] = {
        {"panel shown", true, false, 0, {"sleep 50", "sleep 200"}},
        {"panel shown, from the tray", true, true, 0, {"sleep 150", "sleep 50", "sleep 200"}},
        {"panel hidden, another window of ours in front", false, false, 0, {"sleep 50", "sleep 200"}},
        {"panel shown, 1 s delay", true, false, 1, {"sleep 50", "sleep 200", "sleep 1000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PanelFixture f;
        auto panel = f.Make([&](TProgramSettings& s) {
            s.CaptureDestination = ToInt(CaptureDestination::Clipboard);
            s.AudioNotification = false;
            s.DelayBeforeCapture = c.delay;
        });
        QWidget front;
        if (c.shown) {
            panel->ShowAtStart();
        } else {
            front.show();
            front.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&front));
        }
        f.log.clear();
        if (c.fromTray)
            panel->RunFromTray(CaptureCommand::FullScreen);
        else
            panel->RunCaptureCommand(CaptureCommand::FullScreen);
        EXPECT_EQ(Steps(f.log), c.waits);
        EXPECT_EQ(f.clipboardSets, 1);
        EXPECT_EQ(panel->isVisible(), c.shown);
        EXPECT_FALSE(panel->IsBusy());
        EXPECT_EQ(f.clicks, 0); // sound switched off
    }
}

// With the panel hidden and the program in the background the screen needs only 150 ms,
// after the tray menu's own 150 ms.
TEST(CaptureFlow, AHiddenPanelInTheBackgroundWaitsLess) {
    // Offscreen, the program stays in front once any of its windows has had the focus; ctest
    // runs each test in a process of its own, where none has.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        GTEST_SKIP() << "a window of this process has had the focus";
    for (bool fromTray : {true, false}) {
        SCOPED_TRACE(fromTray ? "from the tray" : "by hot key");
        PanelFixture f;
        auto panel = f.Make([](TProgramSettings& s) {
            s.CaptureDestination = ToInt(CaptureDestination::Clipboard);
            s.AudioNotification = false;
        });
        if (fromTray)
            panel->RunFromTray(CaptureCommand::FullScreen);
        else
            panel->RunCaptureCommand(CaptureCommand::FullScreen);
        const std::vector<std::string> waits = fromTray ? std::vector<std::string>{"sleep 150", "sleep 150"}
                                                        : std::vector<std::string>{"sleep 150"};
        EXPECT_EQ(Steps(f.log), waits);
        EXPECT_EQ(f.clipboardSets, 1);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_FALSE(panel->IsBusy());
    }
}

TEST(CaptureFlow, DestinationChoicesAreSaved) {
    PanelFixture f;
    auto panel = f.Make();
    panel->OutputList()->findChild<QAction*>("ToClipboardMenu")->trigger();
    EXPECT_EQ(f.Stored()->CaptureDestination, 1);
    EXPECT_TRUE(panel->TrayOutputMenu()->findChild<QAction*>("ToClipboardPopup")->isChecked());
    EXPECT_FALSE(panel->TrayOutputMenu()->findChild<QAction*>("ToEditorPopup")->isChecked());
    EXPECT_EQ(panel->Button("BntOutput")->toolTip(), "输出 -> 到剪贴板");
    panel->TrayOutputMenu()->findChild<QAction*>("ToPrinterPopup")->trigger();
    EXPECT_EQ(f.Stored()->CaptureDestination, 4);

    // The active destination is visible although its item has an icon: only its glyph,
    // in both menus, carries the check mark.
    auto glyph = [](QMenu* menu, const char* item) {
        return menu->findChild<QAction*>(item)->icon().pixmap(16).toImage();
    };
    const QImage plainPrinter = PanelIcon(imgOutputPrinter).pixmap(16).toImage();
    EXPECT_NE(glyph(panel->OutputList(), "ToPrinterMenu"), plainPrinter);
    EXPECT_EQ(glyph(panel->OutputList(), "ToPrinterMenu"), glyph(panel->TrayOutputMenu(), "ToPrinterPopup"));
    EXPECT_EQ(glyph(panel->OutputList(), "ToClipboardMenu"),
              PanelIcon(imgOutputClipboard).pixmap(16).toImage());
}

TEST(CaptureFlow, AutoSaveNeedsAValidFolder) {
    PanelFixture f;
    auto panel = f.Make([](TProgramSettings& s) { s.CaptureDestination = 1; });
    // The settings dialog follows the message, its output folder box taking the focus.
    bool folderFocused = false;
    QTimer::singleShot(0, [&] {
        auto* win = qobject_cast<TSettingsWin*>(QApplication::activeModalWidget());
        ASSERT_NE(win, nullptr);
        folderFocused = win->focusWidget() == static_cast<QWidget*>(win->OutputFolder);
        win->reject();
    });
    panel->OutputList()->findChild<QAction*>("ToAutoSaveMenu")->trigger();
    EXPECT_TRUE(folderFocused);
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_EQ(f.messages.first(),
              "用于“自动保存”的输出文件夹未指定或无效。\r\r请首先在“设置”中指定一个有效的输出文件夹。");
    EXPECT_EQ(panel->Settings()->CaptureDestination, 1);
    EXPECT_FALSE(panel->OutputList()->findChild<QAction*>("ToAutoSaveMenu")->isChecked());

    panel->Settings()->AutoOutputFolder = f.root.path();
    panel->OutputList()->findChild<QAction*>("ToAutoSaveMenu")->trigger();
    EXPECT_EQ(f.messages.size(), 1);
    EXPECT_EQ(f.Stored()->CaptureDestination, 3);

    // A folder that vanished turns the destination back to the editor at the next start.
    PanelFixture g;
    auto again = g.Make([](TProgramSettings& s) {
        s.CaptureDestination = 3;
        s.AutoOutputFolder = "/nonexistent/folder";
    });
    EXPECT_EQ(again->Settings()->CaptureDestination, 0);
}

TEST(CaptureFlow, OutputDpiAndSwitches) {
    PanelFixture f;
    auto panel = f.Make([](TProgramSettings& s) {
        s.UseScreenDPI = false;
        s.DPI = 3;
        s.UseEffects = true;
        s.UseDropShadow = false;
    });
    const int screenDpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    EXPECT_EQ(panel->OutputDPI(), screenDpi);
    EXPECT_EQ(panel->Settings()->DPI, screenDpi);
    panel->Settings()->DPI = 300;
    EXPECT_EQ(panel->OutputDPI(), 300);

    QMenu* menu = panel->OutputList();
    emit menu->aboutToShow();
    EXPECT_FALSE(menu->findChild<QAction*>("EffectsMenu")->isChecked()); // no effect switched on
    menu->findChild<QAction*>("IncludeMouseMenu")->trigger();
    EXPECT_TRUE(panel->Settings()->DisplayMouseCursor);
}

namespace {
// An overlay that picks at once: a fixed picture, or nothing.
class InstantOverlay : public TFrozenScreenForm {
  public:
    explicit InstantOverlay(bool pick, std::function<void()> readDesktop = {})
        : pick_(pick), readDesktop_(std::move(readDesktop)) {}

  protected:
    void ReadDesktop() override {
        if (readDesktop_)
            readDesktop_();
    }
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
    std::function<void()> readDesktop_;
};
} // namespace

TEST(CaptureFlow, OverlayModesDeliverTheirPickOrNothing) {
    for (bool pick : {true, false}) {
        PanelFixture f;
        std::vector<CaptureCommand> asked;
        f.overlays = [&](CaptureCommand mode) -> std::unique_ptr<TFrozenScreenForm> {
            asked.push_back(mode);
            return std::make_unique<InstantOverlay>(pick);
        };
        auto p = f.Make([](TProgramSettings& s) { s.CaptureDestination = 1; });
        p->RunCaptureCommand(CaptureCommand::Rectangle);
        EXPECT_EQ(asked, std::vector<CaptureCommand>{CaptureCommand::Rectangle});
        EXPECT_FALSE(p->IsBusy());
        ASSERT_EQ(f.runs.size(), 1u);
        EXPECT_FALSE(f.runs.back().direct);
        if (pick) {
            EXPECT_EQ(f.clipboard.size(), QSize(40, 30));
            EXPECT_EQ(f.clicks, 1);
        } else {
            EXPECT_EQ(f.clipboardSets, 0); // nothing delivered
            EXPECT_EQ(f.clicks, 0);
        }
    }
}

// The overlay is made as the panel hides, before its waits (its window's buffers take the
// display server a while to make); what it reads of the desktop it reads once every wait,
// the countdown included, is over.
TEST(CaptureFlow, TheOverlayIsMadeWhileThePanelHidesAndReadsTheDesktopAfterTheWaits) {
    for (int delay : {0, 1}) {
        SCOPED_TRACE(delay);
        PanelFixture f;
        std::vector<std::string> made, read;
        bool madeAhead = false;
        f.overlays = [&](CaptureCommand) -> std::unique_ptr<TFrozenScreenForm> {
            made = Steps(f.log);
            auto form = std::make_unique<InstantOverlay>(true, [&] { read = Steps(f.log); });
            madeAhead = form->MadeAhead();
            return form;
        };
        auto p = f.Make([&](TProgramSettings& s) {
            s.CaptureDestination = 1;
            s.AudioNotification = false;
            s.DelayBeforeCapture = delay;
        });
        p->ShowAtStart();
        f.log.clear();
        p->RunCaptureCommand(CaptureCommand::WindowObject);
        EXPECT_TRUE(made.empty()) << "made before the panel's waits";
        EXPECT_TRUE(madeAhead);
        EXPECT_EQ(read, Steps(f.log)) << "the desktop read after every wait";
        EXPECT_EQ(f.clipboard.size(), QSize(40, 30));
    }
    // Any other form reads the desktop as it is made.
    EXPECT_FALSE(InstantOverlay(false).MadeAhead());
    // A mode without a form is asked for once, and ends like a cancelled capture.
    PanelFixture f;
    int asked = 0;
    f.overlays = [&](CaptureCommand) -> std::unique_ptr<TFrozenScreenForm> {
        ++asked;
        return nullptr;
    };
    auto p = f.Make([](TProgramSettings& s) { s.CaptureDestination = 1; });
    p->RunCaptureCommand(CaptureCommand::Freehand);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.clipboardSets, 0);
    EXPECT_FALSE(p->IsBusy());
}

TEST(CaptureFlow, TheMinimiseTipShowsOncePerSettingsFile) {
    PanelFixture f;
    {
        auto p = f.Make();
        p->ShowAtStart();
        p->BntMinimizeClick();
        EXPECT_FALSE(p->isVisible());
        p->CoolTrayIcon1Click();
        p->BntMinimizeClick();
    }
    {
        TMainPanel p(f.Env()); // the flag was saved at exit
        p.ShowAtStart();
        p.BntMinimizeClick();
    }
    EXPECT_EQ(f.tips, QStringList{"Zembrite Capture 已最小化。"});

    // The memory is the file's, not the process's: another settings file shows it again.
    PanelFixture g;
    auto p = g.Make();
    p->ShowAtStart();
    p->BntMinimizeClick();
    EXPECT_EQ(g.tips, QStringList{"Zembrite Capture 已最小化。"});
}

namespace {
// Closes the editor window the delivery opens, as the user would, once it is shown.
void CloseTheEditorWhenShown(int* seen) {
    QTimer::singleShot(0, [seen] {
        if (TMainWin* w = TMainWin::EditorWindow(); w && w->isVisible()) {
            ++*seen;
            w->close();
        } else {
            CloseTheEditorWhenShown(seen);
        }
    });
}
} // namespace

TEST(CaptureFlow, OnlyTheEditorDestinationMakesAnEditorWindow) {
    const struct {
        CaptureDestination destination;
        int editors;
    } cases[] = {
        {CaptureDestination::Clipboard, 0},
        {CaptureDestination::AutoSave, 0},
        {CaptureDestination::Printer, 0},
        {CaptureDestination::Editor, 1},
    };
    for (const auto& c : cases) {
        PanelFixture f;
        auto panel = f.Make([&](TProgramSettings& s) {
            s.CaptureDestination = ToInt(c.destination);
            s.AutoOutputFolder = f.root.path();
            s.FilenameTemplate = "shot";
            s.AutoOutputFormat = 3; // PNG
        });
        int shown = 0;
        if (c.editors)
            CloseTheEditorWhenShown(&shown);
        const int before = TMainWin::CreatedCount();
        panel->RunCaptureCommand(CaptureCommand::FullScreen);
        EXPECT_EQ(TMainWin::CreatedCount() - before, c.editors) << ToInt(c.destination);
        EXPECT_EQ(shown, c.editors);
        EXPECT_FALSE(panel->IsBusy());
        EXPECT_EQ(panel->OpenEditor(), nullptr);
        const QSize monitor = QGuiApplication::primaryScreen()->geometry().size();
        switch (c.destination) {
        case CaptureDestination::Clipboard:
            EXPECT_EQ(f.clipboard.size(), monitor);
            break;
        case CaptureDestination::AutoSave:
            EXPECT_EQ(QImage(f.root.filePath("shot.png")).size(), monitor);
            break;
        case CaptureDestination::Printer:
            ASSERT_EQ(f.printed.size(), 1u);
            EXPECT_EQ(f.printed[0].size(), monitor);
            break;
        default:
            break;
        }
    }
}

TEST(CaptureFlow, AFailedAutoSaveEndsInTheEditorWithTheCapture) {
    PanelFixture f;
    auto panel = f.Make([&](TProgramSettings& s) {
        s.CaptureDestination = ToInt(CaptureDestination::AutoSave);
        s.AutoOutputFolder = f.root.path();
        s.FilenameTemplate = "../escape"; // a hand-edited template that would leave the folder
    });
    QSize inEditor;
    bool ownContainer = false;
    std::function<void()> look = [&] {
        TMainWin* w = TMainWin::EditorWindow();
        if (w && w->isVisible()) {
            inEditor = w->Frame->ImageEn->Bitmap().size();
            ownContainer = w->MPanel && w->MPanel->parentWidget() == w; // the panel leaves it alone
            w->close();
        } else {
            QTimer::singleShot(0, look);
        }
    };
    QTimer::singleShot(0, look);
    panel->RunCaptureCommand(CaptureCommand::FullScreen);
    EXPECT_EQ(f.errors, QStringList{"无法保存文件，它可能是只读的或正被其他程序使用。"});
    EXPECT_EQ(inEditor, QGuiApplication::primaryScreen()->geometry().size());
    EXPECT_TRUE(ownContainer);
    EXPECT_FALSE(panel->IsBusy());
}

namespace {
// An overlay that leaves its marks on the capture (a caption asked for, a key colour, an
// outline) and then ends it one way or another.
class MarkingOverlay : public TFrozenScreenForm, public ICaptureServicesUser {
  public:
    enum class End { Throw, Cancel, Pick };
    explicit MarkingOverlay(End end) : end_(end) {}
    void SetCaptureServices(TCaptureServices services) override { sv_ = std::move(services); }

  protected:
    void ReadDesktop() override {
        sv_.AskCaptionText(this);
        sv_.SetCaptureBackColor(0x123456);
        sv_.SetCaptureShape(true, QRegion(0, 0, 10, 10), QRect(0, 0, 40, 30));
        if (end_ == End::Throw)
            throw std::runtime_error("the form gave up half-way");
    }
    void showEvent(QShowEvent* e) override {
        TFrozenScreenForm::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            if (end_ == End::Pick) {
                QImage img(40, 30, QImage::Format_RGB32);
                img.fill(Qt::red);
                CloseWithResult(img);
            } else {
                CloseWithoutResult();
            }
        });
    }

  private:
    End end_;
    TCaptureServices sv_;
};
} // namespace

// However a capture ends half-way (the form throws, the caption prompt is cancelled, the
// delivery fails), the next capture starts from nothing of it and the panel is idle between.
TEST(CaptureFlow, ACaptureThatFailsHalfWayLeavesNothingForTheNext) {
    using End = MarkingOverlay::End;
    const struct {
        const char* name;
        End end;
        QString typed;       // the caption prompt's answer; empty: cancelled
        bool clipboardFails; // the delivery throws
    } cases[] = {
        {"form throws", End::Throw, "typed\r\n", false},
        {"prompt cancelled", End::Cancel, "", false},
        {"delivery fails", End::Pick, "typed\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixture f;
        PanelFixture::EnsureApp();
        f.Store([](TProgramSettings& s) {
            s.CaptureDestination = 1;
            s.UseCaption = true;
        });
        bool first = true;
        f.overlays = [&](CaptureCommand) -> std::unique_ptr<TFrozenScreenForm> {
            if (first)
                return std::make_unique<MarkingOverlay>(c.end);
            return std::make_unique<InstantOverlay>(true);
        };
        PanelEnvironment env = f.Env();
        const auto deliver = env.SetClipboardImage;
        env.SetClipboardImage = [&](const QImage& image) {
            if (first && c.clipboardFails)
                throw std::runtime_error("the clipboard refused the picture");
            deliver(image);
        };
        env.CaptionPrompt = [&](QWidget*, bool) { return first ? c.typed : QString(); };
        TMainPanel panel(env);
        panel.ShowAtStart();

        panel.RunCaptureCommand(CaptureCommand::Freehand);
        EXPECT_FALSE(panel.IsBusy());
        EXPECT_EQ(panel.CurrentRun(), nullptr);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(f.clipboardSets, 0);
        ASSERT_EQ(f.runs.size(), 1u);
        EXPECT_TRUE(f.runs[0].look.Shape.Shaped) << "the first capture did leave its marks";

        first = false;
        panel.RunCaptureCommand(CaptureCommand::Rectangle);
        EXPECT_FALSE(panel.IsBusy());
        EXPECT_EQ(panel.CurrentRun(), nullptr);
        ASSERT_EQ(f.runs.size(), 2u);
        const CaptureLook& second = f.runs[1].look;
        EXPECT_EQ(f.runs[1].command, CaptureCommand::Rectangle);
        EXPECT_TRUE(second.CaptionText.isEmpty());
        EXPECT_EQ(second.BackColor, 0xFFFFFFu);
        EXPECT_FALSE(second.Shape.Shaped);
        EXPECT_TRUE(second.Shape.Region.isEmpty());
        ASSERT_EQ(f.clipboardSets, 1);
        EXPECT_EQ(f.clipboard.size(), QSize(40, 30)) << "no caption bar of the first capture";
        EXPECT_EQ(f.clipboard.pixel(0, 0), qRgb(0, 255, 0)) << "the second picture, not the first";
    }
}

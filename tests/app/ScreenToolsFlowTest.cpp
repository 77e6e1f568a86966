// The screen tools from the panel: their commands are available once their forms are
// registered, the panel hands them its services (settings, monitor, capture sound), and the
// colour picker runs through it end to end.
#include "app/CaptureForms.h"
#include "app/CommandTable.h"
#include "app/PanelFixture.h"
#include "app/PanelHotkeys.h"
#include "app/PanelMenus.h"
#include "app/UMainPanel.h"
#include "capture/CaptureServices.h"
#include "capture/OverlayRegistry.h"
#include "capture/UFrozenScreenForm.h"
#include "platform/null/FakeHotkeyService.h"
#include "tools/UColorPicker.h"
#include "tools/UColorPickerResult.h"
#include "tools/UScreenMagnifier.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zc;
using fixtures::PanelFixture;

namespace {

// A tool form that notes what it was given and closes at once, after playing the sound.
class ToolProbe : public TFrozenScreenForm, public ICaptureServicesUser {
  public:
    // The probe writes into the caller's TCaptureServices, which must outlive it;
    // SetCaptureServices overwrites that object with whatever the panel supplies.
    explicit ToolProbe(TCaptureServices* seen) : seen_(seen) {}
    void SetCaptureServices(TCaptureServices services) override { *seen_ = std::move(services); }

  protected:
    void showEvent(QShowEvent* e) override {
        TFrozenScreenForm::showEvent(e);
        // The close is deferred to the event loop so the form is fully shown before it ends. The
        // sound is played only when the panel gave a callback, so a missing service shows up as no
        // click rather than a call through an empty function.
        QTimer::singleShot(0, this, [this] {
            if (seen_->PlayCaptureSound)
                seen_->PlayCaptureSound();
            CloseWithoutResult();
        });
    }

  private:
    TCaptureServices* seen_;
};

} // namespace

// Runs once with an empty overlay registry and once after RegisterCaptureForms, checking that the
// buttons, the tray and settings menu items, CommandAvailable and the F9 hot key all follow the
// registry. ClearOverlays at both ends leaves the registry empty for other tests.
TEST(ScreenToolsFlow, TheToolsAreAvailableOnceTheirFormsAreRegistered) {
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered);
        ClearOverlays();
        if (registered)
            RegisterCaptureForms();
        PanelFixture f;
        // Hot key 8 is stored with no modifiers before the panel is built, so the panel picks it
        // up at construction.
        f.Store([](TProgramSettings& s) {
            s.HotkeyCtrl8 = 0;
            s.HotkeyCode8 = 120; // F9: the colour picker
        });
        PanelFixture::EnsureApp();
        PanelEnvironment env = f.Env();
        env.CreateOverlay = nullptr; // the registry decides
        TMainPanel panel(env);
        for (const char* button : {"BntMagnifier", "BntPicker"}) {
            EXPECT_EQ(panel.Button(button)->isEnabled(), registered) << button;
            EXPECT_EQ(panel.Button(button)->toolTip().contains(QString::fromUtf8(kNotAvailableHint)),
                      !registered)
                << button << ": " << panel.Button(button)->toolTip().toStdString();
        }
        // The tray's items as the menu opens, and the settings menu's.
        emit panel.TrayMenu()->aboutToShow();
        for (const char* item : {"ScreenMagnifier1", "PickScreenColor1"}) {
            auto* action = panel.TrayMenu()->findChild<QAction*>(item);
            ASSERT_NE(action, nullptr) << item;
            EXPECT_EQ(action->isEnabled(), registered) << item;
        }
        for (const char* item : {"MagnifierMenu", "PickColorMenu"}) {
            auto* action = panel.SettingsPopup()->findChild<QAction*>(item);
            ASSERT_NE(action, nullptr) << item;
            EXPECT_EQ(action->isEnabled(), registered) << item;
        }
        EXPECT_EQ(panel.CommandAvailable(CaptureCommand::Magnifier), registered);
        EXPECT_EQ(panel.CommandAvailable(CaptureCommand::ColorPicker), registered);
        // The hot key: refused with the message, or the picker comes up (and is closed).
        bool pickerShown = false;
        // Polls every 10 ms until the picker is the active modal widget and takes input, then
        // dismisses it with Escape. It is scheduled only in the registered pass, because otherwise
        // no picker appears and the poll would never stop.
        std::function<void()> closePicker = [&] {
            if (auto* picker = qobject_cast<TColorPicker*>(QApplication::activeModalWidget());
                picker && picker->Active) {
                pickerShown = true;
                QTest::keyClick(picker, Qt::Key_Escape);
                return;
            }
            QTimer::singleShot(10, closePicker);
        };
        if (registered)
            QTimer::singleShot(0, closePicker);
        // Cleared just before the press so that only this press's messages are compared below.
        f.messages.clear();
        // Press goes through the fake hot-key service and only marks hot key 8 pending. Stopping
        // the capture timer and calling its handler directly runs the capture now; since
        // pickerShown is read right after, the picker is shown and closed inside that call.
        ASSERT_TRUE(f.keys->Press(0, 120));
        EXPECT_EQ(panel.Hotkeys().PendingHotkey(), 8);
        panel.Hotkeys().CaptureTimer()->stop();
        panel.Hotkeys().CaptureTimerTimer();
        EXPECT_EQ(pickerShown, registered);
        EXPECT_EQ(f.messages,
                  registered ? QStringList() : QStringList{QString::fromUtf8(kNotAvailableMessage)});
        EXPECT_FALSE(panel.IsBusy());
        // With forms registered, the registry builds the real tool classes for both commands.
        if (registered) {
            EXPECT_NE(
                dynamic_cast<TScreenMagnifier*>(CreateRegisteredOverlay(CaptureCommand::Magnifier).get()),
                nullptr);
            EXPECT_NE(dynamic_cast<TColorPicker*>(CreateRegisteredOverlay(CaptureCommand::ColorPicker).get()),
                      nullptr);
        }
    }
    ClearOverlays();
}

// Replaces the overlay factory with one that records each requested command and returns a
// ToolProbe. It then checks what the panel handed the tool and that the panel is back to normal
// afterwards.
TEST(ScreenToolsFlow, TheToolsGetThePanelsServicesAndTheSound) {
    for (CaptureCommand command : {CaptureCommand::Magnifier, CaptureCommand::ColorPicker}) {
        PanelFixture f;
        TCaptureServices seen;
        std::vector<CaptureCommand> asked;
        f.overlays = [&](CaptureCommand c) -> std::unique_ptr<TFrozenScreenForm> {
            asked.push_back(c);
            return std::make_unique<ToolProbe>(&seen);
        };
        auto panel = f.Make([](TProgramSettings& s) { s.CaptureDestination = 1; });
        panel->ShowAtStart();
        panel->RunCaptureCommand(command);
        EXPECT_EQ(asked, std::vector<CaptureCommand>{command});
        // The services carry the panel's settings, a non-empty monitor rectangle and both
        // callbacks.
        EXPECT_EQ(seen.Settings, panel->Settings());
        EXPECT_FALSE(seen.PanelMonitor.isEmpty());
        EXPECT_TRUE(bool(seen.CenterOnPanelMonitor));
        ASSERT_TRUE(bool(seen.PlayCaptureSound));
        EXPECT_EQ(f.clicks, 1) << "the tool played the capture sound through the panel";
        EXPECT_EQ(f.clipboardSets, 0) << "a tool delivers nothing";
        EXPECT_FALSE(panel->IsBusy());
        // After the tool closes, the panel is shown again and no override cursor is left behind.
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// Drives a real TColorPicker: a poll presses Return once it is active and visible, and the
// BeforeResultShown hook reads the decimal text from the result dialog and closes it, so
// RunCaptureCommand returns with everything done.
TEST(ScreenToolsFlow, TheColourPickerThroughThePanel) {
    PanelFixture f;
    TColorPicker* picker = nullptr;
    QString dec;
    f.overlays = [&](CaptureCommand) -> std::unique_ptr<TFrozenScreenForm> {
        auto form = std::make_unique<TColorPicker>();
        picker = form.get();
        form->BeforeResultShown = [&](TColorPickerShow& d) {
            // Deferred so the dialog is up and its fields filled before the text is read and Close
            // is clicked.
            QTimer::singleShot(0, &d, [&] {
                dec = d.DecText->text();
                d.BntClose->click();
            });
        };
        return form;
    };
    auto panel = f.Make();
    panel->ShowAtStart();
    // Enter once the overlay takes input.
    std::function<void()> press = [&] {
        if (picker && picker->Active && picker->isVisible()) {
            QTest::keyClick(picker, Qt::Key_Return);
            return;
        }
        QTimer::singleShot(10, press);
    };
    QTimer::singleShot(0, press);
    panel->RunCaptureCommand(CaptureCommand::ColorPicker);
    EXPECT_FALSE(dec.isEmpty()) << "the result dialog showed the picked colour";
    // One capture sound for the single pick.
    EXPECT_EQ(f.clicks, 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->IsBusy());
}

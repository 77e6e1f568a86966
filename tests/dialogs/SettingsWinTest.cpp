// The settings dialog: what Cancel and OK store, its checks and messages, the start-up
// entry, the hot keys' suspension and the editor's background.
#include "common/LogCapture.h"
#include "dialogs/USettingsWin.h"
#include "util/StartupShortcut.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// The dialog over fake panel services that record what the dialog asked of them.
struct Fixture {
    // A temporary folder for the autostart paths and output folders. It is removed with the
    // fixture.
    QTemporaryDir dir;
    TProgramSettings s;
    SettingsWinServices sv;
    QStringList informs, errors, questions;
    // The answer the fake question box gives. Tests set it to false to refuse a folder creation.
    bool answer = true;
    // How often the dialog called each service. The tests compare these counts to check that
    // saving, registering and layout run once or not at all.
    int saves = 0, registers = 0, unregisters = 0, layouts = 0, closeModes = 0, destinations = 0;
    QColor background;
    // While this is unset, the fake hot-key editor reports a cancel and changes nothing.
    std::function<bool(int&, int&)> hotkey;
    // While this is invalid, the fake colour chooser reports a cancel.
    QColor chosenColour;

    Fixture() {
        sv.ScreenDpi = 123;
        // Both autostart folders lie inside the temporary folder and do not exist until a test
        // makes them.
        sv.Startup = {dir.filePath("user-autostart"), dir.filePath("all-autostart")};
        sv.ProgramFile = "/opt/zembrite/zembrite-capture";
        sv.Inform = [this](QWidget*, const QString& t) { informs << t; };
        sv.ShowError = [this](QWidget*, const QString& t) { errors << t; };
        sv.AskOkCancel = [this](QWidget*, const QString& t) {
            questions << t;
            return answer;
        };
        sv.SaveSettings = [this] { ++saves; };
        sv.RegisterHotkeys = [this] { ++registers; };
        sv.UnregisterHotkeys = [this] { ++unregisters; };
        sv.LayoutToolbar = [this] { ++layouts; };
        sv.ApplyCloseButtonMode = [this] { ++closeModes; };
        sv.DestinationChanged = [this] { ++destinations; };
        sv.ApplyEditorBackground = [this](const QColor& c) { background = c; };
        sv.EditHotkey = [this](QWidget*, int& m, int& k) { return hotkey ? hotkey(m, k) : false; };
        sv.ChooseColor = [this](QWidget*, QColor& c) {
            if (!chosenColour.isValid())
                return false;
            c = chosenColour;
            return true;
        };
        // Browsing for a folder and editing the template list always report no change.
        sv.BrowseFolder = [](QWidget*, const QString&) { return QString(); };
        sv.EditTemplateList = [](QWidget*) { return false; };
    }
    // Each call builds a new dialog over the same settings and services. A second Open therefore
    // sees what an earlier OK stored, and the counters keep adding up.
    std::unique_ptr<TSettingsWin> Open() {
        auto w = std::make_unique<TSettingsWin>(s, sv);
        w->show();
        return w;
    }
};

// Delays the lists cannot show are repaired even on Cancel. A capture delay of 30 shows as "0" and
// is stored as 0. A scroll delay of 20 shows as "50" and is stored as 1. Other edits are dropped.
TEST(SettingsWin, CancelStoresNothingButRepairsTheDelaysItCannotShow) {
    Fixture f;
    f.s.DelayBeforeCapture = 30;
    f.s.DelayBeforeScroll = 20;
    f.s.AudioNotification = true;
    auto w = f.Open();
    EXPECT_EQ(w->size(), QSize(740, 535));
    EXPECT_EQ(w->windowTitle(), QString("设置"));
    EXPECT_EQ(w->DelayBeforeCapture->currentText(), QString("0"));
    EXPECT_EQ(w->DelayBeforeScroll->currentText(), QString("50"));
    w->ChkAudioNotification->setChecked(false);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(f.s.DelayBeforeCapture, 0);
    EXPECT_EQ(f.s.DelayBeforeScroll, 1);
    EXPECT_TRUE(f.s.AudioNotification);
    EXPECT_EQ(f.saves, 0);
    // Cancel only re-registers keys that an edit unregistered. None were unregistered here, so the
    // count stays 0.
    EXPECT_EQ(f.registers, 0); // nothing was unregistered, nothing to take back
}

// Each control is written to its setting on OK. The close-button mode and the toolbar layout are
// applied once, and the settings are saved once.
TEST(SettingsWin, OkStoresTheControlsAndSavesOnce) {
    Fixture f;
    auto w = f.Open();
    w->ChkMinimizeAtStartUp->setChecked(true);
    w->DelayBeforeCapture->setCurrentIndex(4);
    w->DelayBeforeScroll->setCurrentIndex(8);
    w->DropToFullScreenViewer->setCurrentIndex(1);
    w->MouseWheelZoomList->setCurrentIndex(1);
    w->CloseButtonList->setCurrentIndex(1);
    w->MagnifierShape->setCurrentIndex(2);
    // Clicking the second include picture toggles its check box, not just the image.
    QTest::mouseClick(w->IncludeImages[1], Qt::LeftButton); // the picture toggles its box
    EXPECT_TRUE(w->ChkIncludeMagnifier->isChecked());
    w->BntOK->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(f.s.MinimizeAtStartUp);
    EXPECT_EQ(f.s.DelayBeforeCapture, 4);
    EXPECT_EQ(f.s.DelayBeforeScroll, 8);
    EXPECT_TRUE(f.s.DropToFullScreenViewer);
    EXPECT_FALSE(f.s.MouseWheelZoom);
    EXPECT_TRUE(f.s.CloseButtonOnly);
    EXPECT_EQ(f.s.MagnifierShape, 2);
    EXPECT_TRUE(f.s.IncludeMagnifier);
    EXPECT_EQ(f.closeModes, 1);
    EXPECT_EQ(f.layouts, 1);
    EXPECT_EQ(f.saves, 1);
}

// A typed DPI is trimmed and kept when it is in range. Text, 7 and 6000 fall back to the screen's
// 123, and " 150 " becomes 150.
TEST(SettingsWin, CustomDpiFallsBackToTheScreensForTextAndAbsurdValues) {
    const struct {
        const char* typed;
        int stored;
    } cases[] = {{"300", 300}, {"abc", 123}, {"7", 123}, {"6000", 123}, {" 150 ", 150}};
    for (const auto& c : cases) {
        Fixture f;
        f.s.UseScreenDPI = false;
        auto w = f.Open();
        EXPECT_TRUE(w->DPIValue->isVisibleTo(w.get()));
        w->DPIValue->setCurrentText(c.typed);
        w->BntOK->click();
        EXPECT_EQ(f.s.DPI, c.stored) << c.typed;
        EXPECT_FALSE(f.s.UseScreenDPI);
    }
    Fixture f;
    auto w = f.Open();
    // The number field is shown only while the list's second entry is selected.
    EXPECT_FALSE(w->DPIValue->isVisibleTo(w.get())); // "和屏幕相同的 DPI" hides the number
    w->DPIList->setCurrentIndex(1);
    EXPECT_TRUE(w->DPIValue->isVisibleTo(w.get()));
}

// An empty, blank or path-like template, or one containing "*", shows one message, keeps the
// dialog open and stores no control, not even the changed delay. A valid template is stored
// trimmed.
TEST(SettingsWin, BadTemplatesKeepTheDialogOpenAndStoreNothing) {
    for (const char* bad : {"", "   ", "a/b", "a\\b", "shot*"}) {
        Fixture f;
        f.s.DelayBeforeCapture = 2;
        auto w = f.Open();
        w->DelayBeforeCapture->setCurrentIndex(5);
        w->FilenameTemplate->setCurrentText(bad);
        w->BntOK->click();
        EXPECT_TRUE(w->isVisible()) << bad;
        EXPECT_EQ(f.informs, QStringList{"名称模版是空的或无效的!"}) << bad;
        EXPECT_EQ(f.s.DelayBeforeCapture, 2) << bad;
        EXPECT_EQ(f.s.FilenameTemplate, QString("$Y-$M-$D_$H$N$S")) << bad;
        EXPECT_EQ(f.saves, 0);
    }
    Fixture f;
    auto w = f.Open();
    w->FilenameTemplate->setCurrentText("  img_###  ");
    w->SNEdit->setValue(40);
    w->BntOK->click();
    EXPECT_EQ(f.s.FilenameTemplate, QString("img_###"));
    EXPECT_EQ(f.s.AutoSerial, 40);
}

// The serial field appears only when the template contains "#". A stored value above the spin
// box's arrow range is still shown in full. The reset button appears only while the value is not
// 1.
TEST(SettingsWin, SerialControlsFollowTheTemplate) {
    Fixture f;
    f.s.AutoSerial = 123456; // beyond the arrows' range: still shown and kept
    auto w = f.Open();
    EXPECT_EQ(w->FilenameTemplate->count(), 2); // the two default templates
    EXPECT_FALSE(w->SNEdit->isVisibleTo(w.get()));
    w->FilenameTemplate->setCurrentText("屏幕截图#####");
    EXPECT_TRUE(w->SNEdit->isVisibleTo(w.get()));
    EXPECT_EQ(w->SNEdit->text(), QString("123456"));
    EXPECT_TRUE(w->SNReset->isVisibleTo(w.get()));
    w->SNReset->click();
    EXPECT_EQ(w->SNEdit->value(), 1);
    EXPECT_FALSE(w->SNReset->isVisibleTo(w.get()));
    w->SNEdit->setValue(9);
    EXPECT_TRUE(w->SNReset->isVisibleTo(w.get()));
}

// Each output format index shows either one quality list with its label, or none. An index of 0, 4
// or 5 hides the label. The JPEG choice is stored as a number on OK.
TEST(SettingsWin, QualityControlsFollowTheFormat) {
    Fixture f;
    auto w = f.Open();
    const struct {
        int format;
        const char* label; // empty: hidden
        bool gif, jpg, png;
    } cases[] = {{0, "", false, false, false},      {1, "颜色 :", true, false, false},
                 {2, "品质 :", false, true, false}, {3, "颜色 :", false, false, true},
                 {4, "", false, false, false},      {5, "", false, false, false}};
    for (const auto& c : cases) {
        w->OutputFormat->setCurrentIndex(c.format);
        EXPECT_EQ(w->Label15->isVisibleTo(w.get()), *c.label != 0) << c.format;
        if (*c.label) {
            EXPECT_EQ(w->Label15->text(), QString(c.label)) << c.format;
        }
        EXPECT_EQ(w->GifQualityList->isVisibleTo(w.get()), c.gif) << c.format;
        EXPECT_EQ(w->JpegQualityList->isVisibleTo(w.get()), c.jpg) << c.format;
        EXPECT_EQ(w->PngQualityList->isVisibleTo(w.get()), c.png) << c.format;
    }
    w->OutputFormat->setCurrentIndex(2);
    w->JpegQualityList->setCurrentText("15");
    w->BntOK->click();
    EXPECT_EQ(f.s.AutoOutputFormat, 2);
    EXPECT_EQ(f.s.AutoJPEGQuality, 15);
}

// A missing folder is created only after a yes. A no leaves the dialog open with nothing stored. A
// yes creates the whole path and stores it with a trailing "/".
TEST(SettingsWin, MissingOutputFolderIsCreatedOnlyWhenTheUserAgrees) {
    Fixture f;
    const QString folder = f.dir.filePath("new/deeper");
    f.answer = false;
    auto w = f.Open();
    w->OutputFolder->setText(folder);
    w->BntOK->click();
    ASSERT_EQ(f.questions.size(), 1);
    EXPECT_EQ(f.questions[0], QString("输出文件夹 \"%1\" 不存在。\r\r你要创建它吗？").arg(folder));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_TRUE(f.s.AutoOutputFolder.isEmpty());

    f.answer = true;
    w->BntOK->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(f.s.AutoOutputFolder, folder + "/");
}

// A folder below a plain file cannot be made. That failure shows one error, keeps the dialog open
// and saves nothing.
TEST(SettingsWin, AFolderThatCannotBeCreatedIsReported) {
    Fixture f;
    QFile blocker(f.dir.filePath("plain-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto w = f.Open();
    w->OutputFolder->setText(f.dir.filePath("plain-file/sub"));
    w->BntOK->click();
    EXPECT_EQ(f.errors, QStringList{"创建文件夹失败!"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(f.saves, 0);
}

// Clearing the folder while the destination is 3 resets the destination to 0, reports the change
// once and stores an empty folder.
TEST(SettingsWin, EmptyFolderTurnsAutoSaveBackToTheEditor) {
    Fixture f;
    f.s.CaptureDestination = 3;
    f.s.AutoOutputFolder = f.dir.path() + "/gone/";
    auto w = f.Open();
    w->OutputFolder->clear();
    w->BntOK->click();
    EXPECT_EQ(f.s.CaptureDestination, 0);
    EXPECT_EQ(f.destinations, 1);
    EXPECT_TRUE(f.s.AutoOutputFolder.isEmpty());
}

// The start-up option is disabled unless both autostart folders exist. Checking it writes an entry
// that starts the program with -Silent. An entry in either folder shows the option checked, and
// unchecking it removes both entries.
TEST(SettingsWin, StartupOptionWritesAndRemovesTheAutostartEntries) {
    Fixture f;
    auto w0 = f.Open();
    EXPECT_FALSE(w0->RunWhenWinStarts->isEnabled()); // neither folder exists
    w0->reject();

    ASSERT_TRUE(QDir().mkpath(f.sv.Startup.User));
    ASSERT_TRUE(QDir().mkpath(f.sv.Startup.AllUsers));
    auto w = f.Open();
    EXPECT_TRUE(w->RunWhenWinStarts->isEnabled());
    EXPECT_FALSE(w->RunWhenWinStarts->isChecked());
    w->RunWhenWinStarts->setChecked(true);
    w->BntOK->click();
    QFile entry(StartupShortcutPath(f.sv.Startup.User));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("Exec=\"/opt/zembrite/zembrite-capture\" -Silent")) << text.constData();
    entry.close();

    // Only the all-users entry: the option shows checked, and unchecking removes both.
    QFile::remove(StartupShortcutPath(f.sv.Startup.User));
    QFile all(StartupShortcutPath(f.sv.Startup.AllUsers));
    ASSERT_TRUE(all.open(QIODevice::WriteOnly));
    all.close();
    auto w2 = f.Open();
    EXPECT_TRUE(w2->RunWhenWinStarts->isChecked());
    w2->RunWhenWinStarts->setChecked(false);
    w2->BntOK->click();
    EXPECT_FALSE(QFile::exists(StartupShortcutPath(f.sv.Startup.User)));
    EXPECT_FALSE(QFile::exists(StartupShortcutPath(f.sv.Startup.AllUsers)));
}

// A plain file where the user's autostart folder should be makes the write fail. OK goes on and
// leaves exactly one "zc.settings" log line that names the path.
TEST(SettingsWin, AnAutostartEntryThatCannotBeWrittenLeavesALogLine) {
    Fixture f;
    ASSERT_TRUE(QDir().mkpath(f.sv.Startup.AllUsers));
    QFile blocker(f.sv.Startup.User); // a file where the user's autostart folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto w = f.Open();
    ASSERT_TRUE(w->RunWhenWinStarts->isEnabled());
    w->RunWhenWinStarts->setChecked(true);
    // The capture starts just before OK, so only lines logged by OK are counted.
    test::LogCapture log;
    w->BntOK->click();
    const QStringList lines = log.In("zc.settings");
    ASSERT_EQ(lines.size(), 1) << log.Lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(StartupShortcutPath(f.sv.Startup.User))) << lines[0].toStdString();
}

// Choosing a key unregisters the hot keys while the dialog is open. Every close, whether Cancel,
// Escape or OK, registers them again exactly once. Only OK keeps the changes.
TEST(SettingsWin, HotkeysAreSuspendedWhileChosenAndTakenBackOnEveryClose) {
    // Cancel after choosing: the working copy is dropped, the keys are registered again.
    Fixture f;
    f.hotkey = [](int& m, int& k) {
        m = 6;
        k = 'A';
        return true;
    };
    auto w = f.Open();
    // Row 5 starts at 0 with key 44 (shown as PrtSc). A chosen 6 with 'A' shows in bold as
    // Shift+Ctrl+A.
    EXPECT_EQ(w->KeyS[5]->text(), QString("PrtSc"));
    w->editHotKeyCode(5);
    EXPECT_EQ(f.unregisters, 1);
    EXPECT_EQ(w->KeyS[5]->text(), QString("Shift+Ctrl+A"));
    EXPECT_TRUE(w->KeyS[5]->font().bold());
    w->BntCancel->click();
    EXPECT_EQ(f.registers, 1);
    EXPECT_EQ(HotkeyCtrl(f.s, 5), 0);
    EXPECT_EQ(HotkeyCode(f.s, 5), 44);

    // Escape in the hot-key dialog, then Cancel: still registered again.
    Fixture g;
    g.hotkey = [](int&, int&) { return false; };
    auto w2 = g.Open();
    w2->editHotKeyCode(5);
    QTest::keyClick(w2.get(), Qt::Key_Escape);
    EXPECT_EQ(g.registers, 1);

    // OK stores all sixteen values and registers once.
    Fixture h;
    h.hotkey = [](int& m, int& k) {
        m = 0;
        k = 0;
        return true;
    };
    auto w3 = h.Open();
    // Clicking a row opens the hot-key editor as well. An empty pair shows "(无)" in a regular
    // font.
    QTest::mouseClick(w3->KeyS[2], Qt::LeftButton);
    EXPECT_EQ(w3->KeyS[2]->text(), QString("(无)"));
    EXPECT_FALSE(w3->KeyS[2]->font().bold());
    w3->BntOK->click();
    EXPECT_TRUE(w3->HotkeysChanged);
    EXPECT_EQ(HotkeyCode(h.s, 2), 0);
    EXPECT_EQ(h.registers, 1);
}

// The chosen colour reaches the editor only on OK. It is stored with red in the low byte: 10 |
// 20<<8 | 30<<16 = 1971210.
TEST(SettingsWin, ANewBackgroundReachesTheOpenEditorOnOk) {
    Fixture f;
    f.chosenColour = QColor(10, 20, 30);
    auto w = f.Open();
    QTest::mouseClick(w->EditorBackgroundColor, Qt::LeftButton);
    EXPECT_FALSE(f.background.isValid()); // not before OK
    w->BntOK->click();
    EXPECT_EQ(f.background, QColor(10, 20, 30));
    EXPECT_EQ(f.s.EditorBackgroundColor, 10 | (20 << 8) | (30 << 16));
}

} // namespace

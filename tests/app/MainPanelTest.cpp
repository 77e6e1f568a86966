// The panel's start-up and shut-down, driven offscreen with the clock and folders injected.
#include "app/UMainPanel.h"
#include "view/Cursors.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zc;

namespace {

int argc = 1;
char arg0[] = "test_panel";
char* argv[] = {arg0, nullptr};

class MainPanelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!qApp)
            new QApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(root.filePath("prog"));
        QDir().mkpath(root.filePath("config"));
    }
    PanelEnvironment Env(QStringList args = {}) {
        PanelEnvironment env;
        env.ProgramFolder = root.filePath("prog") + "/";
        env.AppDataFolder = root.filePath("config");
        env.Arguments = std::move(args);
        env.Now = [this] { return now; };
        return env;
    }
    QString DataFile() const { return root.filePath("config/Zembrite/QVX/qvx.db"); }
    void Store(void (*change)(TProgramSettings&)) {
        TProgramSettings s(96);
        change(s);
        QDir().mkpath(root.filePath("config/Zembrite/QVX"));
        ASSERT_TRUE(WriteSettingsFile(s, root.filePath("config/Zembrite/QVX")));
    }
    std::unique_ptr<TProgramSettings> Stored() const {
        QFile f(DataFile());
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return TProgramSettings::FromStream(f.readAll(), 96);
    }

    QTemporaryDir root;
    QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
};

} // namespace

TEST_F(MainPanelTest, SilentOnlyAsFirstArgumentInAnyCase) {
    struct Case {
        QStringList args;
        bool hidden;
    } cases[] = {
        {{"-SILENT"}, true},       {{"-silent"}, true}, {{"-SiLeNt", "x"}, true},
        {{"x", "-SILENT"}, false}, {{}, false},         {{"-SILENTLY"}, false},
    };
    for (const Case& c : cases) {
        TMainPanel panel(Env(c.args));
        EXPECT_EQ(panel.StartsHidden(), c.hidden) << c.args.join(' ').toStdString();
        panel.ShowAtStart();
        EXPECT_EQ(panel.isVisible(), !c.hidden);
    }
    Store([](TProgramSettings& s) { s.MinimizeAtStartUp = true; });
    TMainPanel panel(Env());
    EXPECT_TRUE(panel.StartsHidden());
}

TEST_F(MainPanelTest, LayoutFollowsTheIncludeSettings) {
    Store([](TProgramSettings& s) {
        s.IncludeFileOpen = true;
        s.IncludePicker = true;
    });
    TMainPanel panel(Env());
    EXPECT_EQ(panel.PanelWidth(), 259);
    EXPECT_EQ(panel.width(), 259);
    EXPECT_EQ(panel.Button("BntMinimize")->x(), 218);
    EXPECT_EQ(panel.Button("BntClose")->x(), 236);
    EXPECT_FALSE(panel.Button("BntOpenFile")->isHidden());
    EXPECT_TRUE(panel.Button("BntMagnifier")->isHidden());
    QMenu* menu = panel.SettingsPopup();
    EXPECT_FALSE(menu->findChild<QAction*>("OpenFileMenu")->isVisible());
    EXPECT_TRUE(menu->findChild<QAction*>("MagnifierMenu")->isVisible());
    EXPECT_FALSE(menu->findChild<QAction*>("PickColorMenu")->isVisible());
    // Every visible toolbar button lies inside the panel.
    for (QToolButton* b : panel.findChildren<QToolButton*>()) {
        if (!b->isHidden()) {
            EXPECT_LE(b->mapTo(&panel, QPoint(b->width(), 0)).x(), panel.width())
                << b->objectName().toStdString();
        }
    }
}

TEST_F(MainPanelTest, CloseButtonMode) {
    Store([](TProgramSettings& s) { s.CloseButtonOnly = true; });
    TMainPanel panel(Env());
    panel.ShowAtStart();
    EXPECT_TRUE(panel.Button("BntMinimize")->isHidden());
    EXPECT_EQ(panel.Button("BntClose")->toolTip(), "最小化");
    panel.Button("BntClose")->click();
    EXPECT_FALSE(panel.isVisible()); // hidden to the tray, not closed
    EXPECT_TRUE(panel.Settings()->ShowMinizeTip);
}

TEST_F(MainPanelTest, StartRepairsAndPlacesThePanel) {
    Store([](TProgramSettings& s) {
        s.CaptureDestination = 7;
        s.HotkeyCode1 = 0x7C; // F13 is not a hot key
        s.HotkeyCode7 = 0x7C; // 6 to 8 are left alone
        s.LastDeskWidth = 1;  // another desktop size than now
        s.LastMainX = 5;
        s.LastMainY = 6;
    });
    TMainPanel panel(Env());
    EXPECT_EQ(panel.Settings()->CaptureDestination, 0);
    EXPECT_EQ(panel.Settings()->HotkeyCode1, 0x50);
    EXPECT_EQ(panel.Settings()->HotkeyCode7, 0x7C);
    EXPECT_TRUE(panel.IsReady());
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(panel.pos(), QPoint(screen.width() - 213 - 15, 150));

    const QSize desk = QGuiApplication::primaryScreen()->virtualGeometry().size();
    Store([](TProgramSettings& s) {
        s.LastMainX = 5;
        s.LastMainY = 6;
    });
    {
        auto stored = Stored();
        stored->LastDeskWidth = desk.width();
        stored->LastDeskHeight = desk.height();
        ASSERT_TRUE(WriteSettingsFile(*stored, root.filePath("config/Zembrite/QVX")));
    }
    TMainPanel again(Env());
    EXPECT_EQ(again.pos(), QPoint(5, 6));
}

TEST_F(MainPanelTest, ExitSavesOnceAroundTheSessionEnd) {
    {
        TMainPanel panel(Env());
        panel.move(33, 44);
        panel.Settings()->JPEGQuality = 61;
    }
    auto s = Stored();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->JPEGQuality, 61);
    EXPECT_EQ(s->LastMainX, 33);
    EXPECT_EQ(s->LastMainY, 44);

    // Session end saves; the destruction 30 s or less later does not save again.
    {
        TMainPanel panel(Env());
        panel.OnEndSession();
        ASSERT_TRUE(QFile::remove(DataFile()));
        now = now.addSecs(30);
    }
    EXPECT_FALSE(QFile::exists(DataFile()));
    {
        TMainPanel panel(Env());
        panel.OnEndSession();
        ASSERT_TRUE(QFile::remove(DataFile()));
        now = now.addSecs(31);
    }
    EXPECT_TRUE(QFile::exists(DataFile()));
}

TEST_F(MainPanelTest, ShowMeRestoresAHiddenPanelOnly) {
    TMainPanel panel(Env({"-SILENT"}));
    panel.ShowAtStart();
    EXPECT_FALSE(panel.isVisible());
    panel.OnInstanceMessage("show me"); // case matters
    EXPECT_FALSE(panel.isVisible());
    panel.OnInstanceMessage("Show Me");
    EXPECT_TRUE(panel.isVisible());
    panel.OnInstanceMessage("Show Me"); // already shown: nothing changes
    EXPECT_TRUE(panel.isVisible());

    panel.hide();
    const BusyFlag::Hold busy = panel.Busy().Raise(); // busy: the panel stays as it is
    panel.OnInstanceMessage("Show Me");
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(MainPanelTest, UnwritableEverywhereStillRunsAndSavesSilently) {
    // The program "folder" is a plain file, so nothing can be made below it (not even by
    // root), and the configuration folder does not exist.
    const QString notAFolder = root.filePath("program-file");
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    }
    const auto entries = [this] {
        return QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList before = entries();
    PanelEnvironment env = Env();
    env.ProgramFolder = notAFolder + "/";
    env.AppDataFolder = root.filePath("nope");
    QStringList informed;
    env.Inform = [&](QWidget*, const QString& text) { informed << text; };
    {
        TMainPanel panel(env);
        EXPECT_EQ(panel.DataFolder(), notAFolder + "/");
        ASSERT_NE(panel.Settings(), nullptr);
        EXPECT_EQ(panel.Settings()->JPEGQuality, 90); // defaults
        panel.Settings()->AutoSerial = 7;
        EXPECT_FALSE(panel.SaveSettings()) << "a settings file that could not be written is reported";
        EXPECT_EQ(panel.Settings()->AutoSerial, 7); // the program goes on with what it holds
        // Destroying the panel saves once more; that fails the same way.
    }
    EXPECT_TRUE(informed.isEmpty()) << informed.join(' ').toStdString();
    EXPECT_EQ(entries(), before);
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "not a folder");
}

TEST(Cursors, IdsAndImages) {
    if (!qApp)
        new QApplication(argc, argv);
    LoadCursors();
    for (int id : {1225, 1226, 1227, 1228, 1230, 1231, 1232, 1233, 1780, 1782}) {
        EXPECT_TRUE(IsCursorRegistered(id)) << id;
        EXPECT_EQ(CursorById(id).shape(), Qt::BitmapCursor) << id;
        EXPECT_FALSE(CursorById(id).pixmap().isNull()) << id;
    }
    EXPECT_FALSE(IsCursorRegistered(1229));
    EXPECT_EQ(CursorById(1229).shape(), Qt::ArrowCursor);
    EXPECT_STREQ(CursorResourceName(1226), CursorResourceName(1227));
}

// The editor window: where it opens, what it remembers, and the close query.
#include "FrameFixture.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Make replaces any earlier window, destroying it; Remember writes the last geometry together with
// the screen size it was stored on.
struct MainWinTest : testing::Test {
    EditorTestContext env;
    std::unique_ptr<TMainWin> win;
    void Make() { win = std::make_unique<TMainWin>(env.Make()); }
    void Remember(int x, int y, int w, int h, int sw, int sh) {
        env.settings.lastX = x;
        env.settings.lastY = y;
        env.settings.lastWidth = w;
        env.settings.lastHeight = h;
        env.settings.lastScreenWidth = sw;
        env.settings.lastScreenHeight = sh;
    }
};

TEST_F(MainWinTest, CreatedHiddenWithAnEmptyFrame) {
    Make();
    EXPECT_FALSE(win->isVisible());
    ASSERT_NE(win->Frame, nullptr);
    EXPECT_TRUE(win->Frame->ImageEn->IsEmpty());
    EXPECT_EQ(win->Frame->ImageEn->Proc().UndoCount(), 0);
    EXPECT_EQ(win->BaseCaption, QStringLiteral("Zembrite 编辑器"));
    // EditorWindow returns the live window, and destroying it clears the registration.
    EXPECT_EQ(TMainWin::EditorWindow(), win.get());
    win.reset();
    EXPECT_EQ(TMainWin::EditorWindow(), nullptr);
}

TEST_F(MainWinTest, GeometryRules) {
    // Default placement is 1200×500 centred on 1920×1080: (1920−1200)/2 = 360, (1080−500)/2 = 290;
    // a remembered place is used only when its screen size matches and it lies on the first
    // monitor, with the width raised to at least 400.
    struct Case {
        const char* name;
        QList<QRect> monitors;
        QRect remembered;
        QSize rememberedScreen;
        QRect expected;
    } cases[] = {
        {"other desktop size: default, centred",
         {QRect(0, 0, 1920, 1080)},
         QRect(50, 60, 800, 600),
         QSize(1600, 900),
         QRect(360, 290, 1200, 500)},
        {"usable",
         {QRect(0, 0, 1920, 1080)},
         QRect(50, 60, 800, 600),
         QSize(1920, 1080),
         QRect(50, 60, 800, 600)},
        {"too narrow: 400",
         {QRect(0, 0, 1920, 1080)},
         QRect(50, 60, 300, 600),
         QSize(1920, 1080),
         QRect(50, 60, 400, 600)},
        {"other monitor: default on the panel's",
         {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)},
         QRect(2000, 100, 800, 600),
         QSize(3840, 1080),
         QRect(360, 290, 1200, 500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own monitors and remembered place before building a fresh window.
        env.monitors = c.monitors;
        Remember(c.remembered.x(), c.remembered.y(), c.remembered.width(), c.remembered.height(),
                 c.rememberedScreen.width(), c.rememberedScreen.height());
        Make();
        EXPECT_EQ(QRect(win->pos(), win->size()), c.expected);
        EXPECT_FALSE(win->windowState() & Qt::WindowMaximized);
    }
}

TEST_F(MainWinTest, NarrowPrimaryScreenAlwaysMaximises) {
    // An 800×600 primary screen forces maximising even though Maximized is false in the settings.
    env.primary = env.panelMonitor = QRect(0, 0, 800, 600);
    env.monitors = {env.primary};
    env.settings.Maximized = false;
    Make();
    EXPECT_TRUE(win->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(win->size(), QSize(750, 480)); // the restored size
}

TEST_F(MainWinTest, CloseQuery) {
    // Not modified: never asks.
    Make();
    win->show();
    EXPECT_TRUE(win->close());
    // An unmodified picture closes without any question being asked.
    EXPECT_TRUE(env.asked.isEmpty());

    // After one rotation: asks; Cancel keeps the window.
    Make();
    bool saved = false;
    // SaveForClose is replaced by a hook that only records that it ran.
    win->SaveForClose = [&] { saved = true; };
    win->Frame->ImageEn->SetImage(QImage(20, 10, QImage::Format_RGB32));
    win->Frame->RotateFlip('L');
    win->show();
    // env.answers holds the reply the next question receives.
    env.answers = {QMessageBox::Cancel};
    // close() returns false when the close event is refused, and the window stays shown.
    EXPECT_FALSE(win->close());
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(env.asked, QStringList{QStringLiteral("截图已被改动，在编辑器关闭前你要保存它吗？")});
    // Yes: the save runs, and the window closes even if the save was cancelled.
    env.answers = {QMessageBox::Yes};
    // Same window, still modified: Yes runs the save hook and closes.
    EXPECT_TRUE(win->close());
    EXPECT_TRUE(saved);
    // No: closes without saving.
    Make();
    win->Frame->ImageEn->SetImage(QImage(20, 10, QImage::Format_RGB32));
    win->Frame->RotateFlip('R');
    win->show();
    env.answers = {QMessageBox::No};
    EXPECT_TRUE(win->close());
}

TEST_F(MainWinTest, ClosingStoresThePlace) {
    Remember(100, 120, 900, 700, 1920, 1080);
    Make();
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    win->move(130, 140);
    // The move is only seen once the window system has applied it, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return win->pos() == QPoint(130, 140); }, 5000));
    win->showMaximized();
    // The maximised geometry must have arrived: it is what must not be remembered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return win->isMaximized() && win->size() != QSize(900, 700); }, 5000));
    EXPECT_TRUE(win->close());
    EXPECT_TRUE(env.settings.Maximized);
    EXPECT_EQ(env.settings.lastX, 130);
    EXPECT_EQ(env.settings.lastY, 140);
    EXPECT_EQ(env.settings.lastWidth, 900); // the restored size, not the maximised one
    EXPECT_EQ(env.settings.lastHeight, 700);
    EXPECT_EQ(env.settings.lastScreenWidth, 1920);

    // Too small or too far off to be remembered.
    env.settings.Maximized = false;
    Make();
    win->show();
    // Lowering the minimum size lets the window really be 100 wide.
    win->setMinimumSize(10, 10);
    win->resize(100, 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return win->size() == QSize(100, 500); }, 5000));
    // A marker value: if it is still there after closing, the too-narrow geometry was not written.
    env.settings.lastWidth = 12345;
    EXPECT_TRUE(win->close());
    // The window was not maximised, and that flag is written even when the place is not.
    EXPECT_FALSE(env.settings.Maximized);
    EXPECT_EQ(env.settings.lastWidth, 12345);
}

TEST_F(MainWinTest, PlacementRoutinesForDialogs) {
    env.monitors = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
    Make();
    QWidget dialog;
    // The client size is set exactly as asked.
    win->SetFormClientSize(&dialog, 701, 575);
    EXPECT_EQ(dialog.size(), QSize(701, 575));
    // Centred on the first of the two monitors: (1920−701)/2 and (1080−575)/2.
    win->CenterOnEditorMonitor(&dialog);
    EXPECT_EQ(dialog.pos(), QPoint(610, 252)); // 609.5 → 610, 252.5 → 252
}

TEST_F(MainWinTest, FirstActivationStartsTheRefresh) {
    Make();
    win->Frame->ImageEn->SetImage(QImage(20, 10, QImage::Format_RGB32));
    // The timer is not started by loading a picture or by building the window.
    EXPECT_FALSE(win->Frame->CheckerTimer->isActive());
    win->show();
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    EXPECT_TRUE(win->Activated);
    EXPECT_TRUE(win->Frame->CheckerTimer->isActive());
    // No selection exists, so crop stays disabled after the first refresh.
    EXPECT_FALSE(win->Frame->Action("BntCrop")->isEnabled());
}

TEST_F(MainWinTest, ActivationWithADialogOpenHandsTheFocusBack) {
    Make();
    win->show();
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    // The editor's own modal dialog (the save dialog, say), active as when it opens.
    QDialog dialog(win.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    // Tells the window that one of its own dialogs is up, so activation hands focus on to it.
    win->ChildDialogOpen = true;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // A click on the editor makes it active; the dialog must then get the focus back.
    QObject scope;
    QList<QWindow*> focus;
    // Records every focus change; the scope object ends the connection when the test returns.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &scope, [&](QWindow* w) { focus << w; });
    win->activateWindow();
    // True once the editor window got focus and the dialog got it at some later point.
    const auto editorThenDialog = [&] {
        const qsizetype editor = focus.indexOf(win->windowHandle());
        return editor >= 0 && focus.indexOf(dialog.windowHandle(), editor) > editor;
    };
    EXPECT_TRUE(QTest::qWaitFor(editorThenDialog, 5000));
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
}

TEST_F(MainWinTest, EscapeCloses) {
    Make();
    win->show();
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    // Escape on the view hides the window; the picture is unmodified, so no question blocks it.
    QTest::keyClick(win->Frame->ImageEn, Qt::Key_Escape);
    EXPECT_FALSE(win->isVisible());
}

} // namespace

namespace {

// The settings dialog changes the background while the editor is open: the next paint
// already shows it around the picture.
TEST_F(MainWinTest, ANewBackgroundShowsAtOnce) {
    Make();
    QImage tiny(4, 4, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    win->Frame->ImageEn->SetImage(tiny);
    // The 4×4 picture is far smaller than the view, so the view's bottom-right corner shows
    // background.
    win->resize(400, 300);
    win->show();
    win->ApplyBackground(QColor(12, 34, 56));
    // grab() paints the view right away, so the new background must already be in effect.
    const QImage shot = win->Frame->ImageEn->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 2, shot.height() - 2)), QColor(12, 34, 56));
    EXPECT_EQ(win->Frame->ImageEn->Background(), QColor(12, 34, 56));
}

} // namespace

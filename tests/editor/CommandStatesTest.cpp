// The editor's commands follow the state by themselves: shortcuts work without a menu having
// been opened, the system clipboard switches paste on and off, and every command is enabled
// alike wherever it is offered.
#include "FrameFixture.h"
#include "editor/UimgFrame.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace zc;

namespace {

QImage Plain(int w, int h, QColor c = QColor(100, 150, 200)) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

struct CommandStatesTest : testing::Test {
    EditorTestContext env;
    std::unique_ptr<TimgFrame> frame;
    ImageView* view = nullptr;

    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        EditorContext c = env.Make();
        // The real clipboard, as the program has it: a test sets it like another program would.
        c.ClipboardHasImage = nullptr;
        c.ClipboardImage = nullptr;
        c.SetClipboardImage = nullptr;
        frame = std::make_unique<TimgFrame>(std::move(c));
        frame->resize(900, 700);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        view = frame->ImageEn;
        view->setFocus();
    }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
    bool Enabled(const char* name) { return frame->Action(QString::fromLatin1(name))->isEnabled(); }
    void Key(const char* sequence) {
        const QKeySequence k(QString::fromLatin1(sequence));
        QTest::keyClick(frame.get(), Qt::Key(k[0].key()), k[0].keyboardModifiers());
    }
};

TEST_F(CommandStatesTest, ShortcutsWorkWithoutOpeningAMenu) {
    view->SetImage(Plain(40, 30));
    view->Select(0, 0, 9, 9);
    Key("X");
    ASSERT_EQ(view->Bitmap().size(), QSize(10, 10));
    Key("Ctrl+Z");
    EXPECT_EQ(view->Bitmap().size(), QSize(40, 30)) << "Ctrl+Z right after the crop";
    Key("Ctrl+Y");
    EXPECT_EQ(view->Bitmap().size(), QSize(10, 10));
    Key("Ctrl+Z");
    EXPECT_EQ(view->Bitmap().size(), QSize(40, 30));

    // Another program puts a picture on the clipboard: Ctrl+V takes it at once.
    EXPECT_FALSE(Enabled("MenuPaste"));
    QGuiApplication::clipboard()->setImage(Plain(7, 5, Qt::red));
    EXPECT_TRUE(Enabled("MenuPaste"));
    EXPECT_TRUE(Enabled("BntPaste"));
    Key("Ctrl+V");
    ASSERT_EQ(view->Bitmap().size(), QSize(7, 5));
    EXPECT_EQ(view->Bitmap().pixel(3, 3), QColor(Qt::red).rgb());

    // Its owner goes away, or it holds text now: paste is off again, and the key does nothing.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Enabled("MenuPaste"));
    QGuiApplication::clipboard()->setText(QStringLiteral("文字"));
    EXPECT_FALSE(Enabled("BntPaste"));
    Key("Ctrl+V");
    EXPECT_EQ(view->Bitmap().size(), QSize(7, 5));
    EXPECT_TRUE(env.informed.isEmpty()) << env.informed.join('|').toStdString();
}

// Each command that the tool bar or a context menu offers, with the menu-bar item that
// carries its shortcut.
constexpr struct {
    const char* item;
    const char* menuItem;
} kTwins[] = {
    {"BntCut", "MenuCut"},
    {"BntCrop", "MenuCrop"},
    {"BntPaste", "MenuPaste"},
    {"PopCut", "MenuCut"},
    {"PopCrop", "MenuCrop"},
    {"PopPaste", "MenuPaste"},
    {"PopDelete", "DeleteMenu"},
    {"SaveSelectionAs1", "MenuSaveSelection"},
    {"Crop1", "MenuCrop"},
    {"CuttoClipboard1", "MenuCut"},
    {"Paste1", "MenuPaste"},
    {"Delete1", "DeleteMenu"},
    {"SaveSelectiontoFile1", "MenuSaveSelection"},
    {"ClearSelection1", "MenuSelectNone"},
    {"InvertSelection1", "MenuInvertSelection"},
    {"SelectionSize1", "MenuSelectSize"},
};

TEST_F(CommandStatesTest, EveryPlaceAgreesBeforeAndAfterEachEdit) {
    const struct {
        const char* what;
        std::function<void()> edit;
    } edits[] = {
        {"nothing yet", [] {}},
        {"a picture", [&] { view->SetImage(Plain(300, 200)); }},
        {"a selection", [&] { view->Select(10, 10, 99, 59); }},
        {"a picture to paste", [] { QGuiApplication::clipboard()->setImage(Plain(5, 5)); }},
        {"crop", [&] { frame->Action("MenuCrop")->trigger(); }},
        {"undo", [&] { frame->Action("MenuUndo")->trigger(); }},
        {"redo", [&] { frame->Action("MenuRedo")->trigger(); }},
        {"select all", [&] { frame->Action("MenuSelectAll")->trigger(); }},
        {"the drag mode", [&] { frame->Action("PanMode")->trigger(); }},
        {"the rectangle mode", [&] { frame->Action("RectangleMode")->trigger(); }},
        {"cut", [&] { frame->Action("MenuCut")->trigger(); }},
        {"undo the cut", [&] { frame->Action("MenuUndo")->trigger(); }},
        {"flip", [&] { frame->Action("MenuFH")->trigger(); }},
        {"the clipboard emptied", [] { QGuiApplication::clipboard()->clear(); }},
        {"select none", [&] { frame->Action("MenuSelectNone")->trigger(); }},
        {"undo everything",
         [&] {
             while (Enabled("MenuUndo"))
                 frame->Action("MenuUndo")->trigger();
         }},
    };
    const auto states = [&] {
        QMap<QString, bool> s;
        for (QAction* a : frame->findChildren<QAction*>())
            if (!a->objectName().isEmpty())
                s[a->objectName()] = a->isEnabled();
        return s;
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        e.edit();
        for (const auto& t : kTwins)
            EXPECT_EQ(Enabled(t.item), Enabled(t.menuItem)) << t.item << " / " << t.menuItem;
        // Opening the menus finds nothing to change: the state was current already.
        const auto before = states();
        frame->EditMenuPopup();
        frame->FileMenuPopup();
        frame->PopupMenu1Popup();
        const auto after = states();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(it.value(), after.value(it.key())) << it.key().toStdString();
    }
    EXPECT_EQ(view->Bitmap().size(), QSize(300, 200));
}

} // namespace

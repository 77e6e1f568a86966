// The hot-key dialog's key rules, driven with key presses as the user makes them.
#include "dialogs/UHotkeyWin.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// The modifier and key values the dialog holds before the key press.
struct Start {
    int modifiers, key;
};

// Each case opens a new dialog at its start values, sends one key press to the key field, and then
// checks the stored pair, the shown text, whether the text is selected, and that the dialog is
// still open and not accepted.
TEST(HotkeyWin, KeyPressesSetTheCombination) {
    struct Case {
        const char* name;
        Start start;
        std::function<void(QWidget*)> press;
        int modifiers, key;
        const char* text;
        bool selected;
    } cases[] = {
        {"Ctrl+Shift+Print",
         {0, 0},
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Print, Qt::ControlModifier | Qt::ShiftModifier); },
         6,
         44,
         "Shift+Ctrl+PrtSc",
         false},
        {"Alt+Print arrives as SysReq",
         {0, 0},
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_SysReq, Qt::AltModifier); },
         1,
         44,
         "Alt+PrtSc",
         false},
        {"F13 is kept but cannot be shown",
         {2, 65},
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_F13); },
         0,
         124,
         "(无)",
         false},
        {"Delete clears",
         {2, 65},
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Delete); },
         0,
         0,
         "(无)",
         true},
        {"Backspace clears",
         {2, 65},
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); },
         0,
         0,
         "(无)",
         true},
        {"Space clears", {4, 44}, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }, 0, 0, "(无)", true},
        {"Shift+1 arrives as ! and is the digit",
         {0, 0},
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Exclam, Qt::ShiftModifier); },
         4,
         49,
         "Shift+1",
         false},
        {"Ctrl+A is a hot key, not select-all",
         {0, 44},
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier); },
         2,
         65,
         "Ctrl+A",
         false},
        {"Alt alone keeps the key and the text",
         {2, 65},
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Alt); },
         1,
         65,
         "Ctrl+A",
         false},
        {"keypad 5 is not taken",
         {2, 65},
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_5, Qt::KeypadModifier); },
         0,
         65,
         "Ctrl+A",
         false},
        {"Enter is not taken and presses no button",
         {2, 65},
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); },
         0,
         65,
         "Ctrl+A",
         false},
        {"F17 is past the keys taken",
         {0, 112},
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_F17); },
         0,
         112,
         "F1",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so nothing from one press carries into the next case.
        THotkeyWin w(nullptr);
        w.Modifiers = c.start.modifiers;
        w.KeyCode = c.start.key;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Keys go to the key field, where the user types them, and not to the dialog.
        c.press(w.KeyEdit);
        EXPECT_EQ(w.Modifiers, c.modifiers);
        EXPECT_EQ(w.KeyCode, c.key);
        EXPECT_EQ(w.KeyEdit->text(), QString::fromUtf8(c.text));
        // Only the clearing keys (Delete, Backspace and Space) leave the shown text selected.
        EXPECT_EQ(w.KeyEdit->hasSelectedText(), c.selected);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.Accepted);
    }
}

// OK keeps the key that was pressed, Escape rejects whichever control has focus, and Cancel drops
// a combination that was entered.
TEST(HotkeyWin, OkStoresWhatWasPressedAndEscapeCancels) {
    {
        THotkeyWin w(nullptr);
        w.Modifiers = 2;
        w.KeyCode = 65;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(w.KeyEdit->text(), "Ctrl+A");
        // Starting from 2 with key 65 (shown as Ctrl+A), Alt alone swaps the modifier and keeps
        // the key. After OK the pair is 1 with key 65.
        QTest::keyClick(w.KeyEdit, Qt::Key_Alt); // Alt alone, then OK: Alt+A
        QTest::mouseClick(w.BntOK, Qt::LeftButton);
        EXPECT_TRUE(w.Accepted);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.Modifiers, 1);
        EXPECT_EQ(w.KeyCode, 65);
    }
    // The unary plus turns each capture-free lambda into a plain function pointer, so the braced
    // list has one element type to loop over.
    for (QWidget* (*focus)(THotkeyWin&) : {+[](THotkeyWin& w) -> QWidget* { return w.KeyEdit; },
                                           +[](THotkeyWin& w) -> QWidget* { return w.BntOK; }}) {
        THotkeyWin w(nullptr);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(focus(w), Qt::Key_Escape);
        EXPECT_FALSE(w.Accepted);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    {
        THotkeyWin w(nullptr);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // A combination pressed just before Cancel must not make the dialog accepted.
        QTest::keyClick(w.KeyEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(w.BntCancel, Qt::LeftButton);
        EXPECT_FALSE(w.Accepted);
        EXPECT_FALSE(w.isVisible());
    }
}

// Print with Shift is sent to the Cancel button and still sets 4 with key 44, while Tab only moves
// focus.
TEST(HotkeyWin, PrintReachesTheRuleWhereverTheFocusIsAndTabStillMovesIt) {
    THotkeyWin w(nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(w.BntCancel, Qt::Key_Print, Qt::ShiftModifier);
    EXPECT_EQ(w.Modifiers, 4);
    EXPECT_EQ(w.KeyCode, 44);
    EXPECT_TRUE(w.isVisible());

    w.activateWindow();
    w.KeyEdit->setFocus();
    QTest::keyClick(w.KeyEdit, Qt::Key_Tab);
    EXPECT_EQ(w.KeyCode, 44) << "Tab is no key of a hot key";
    // Checked only when some widget has focus, since an inactive window reports none.
    if (QApplication::focusWidget()) { // offscreen windows may stay inactive
        EXPECT_EQ(QApplication::focusWidget(), w.BntOK);
    }
}

TEST(HotkeyWin, StandsInTheMiddleOfItsOwnersMonitor) {
    QWidget owner;
    owner.setGeometry(10, 10, 100, 100);
    owner.show();
    THotkeyWin w(&owner);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The dialog has a fixed size of 287 by 135.
    EXPECT_EQ(w.size(), QSize(287, 135));
    const QRect m = QGuiApplication::primaryScreen()->geometry();
    // Half-pixel offsets go to the even neighbour.
    auto half = [](int span) { return span / 2 + ((span % 2) && ((span / 2) % 2) ? 1 : 0); };
    // Centring rounds a half-pixel offset to the even neighbour. A span of 101 gives 50 + 0 = 50,
    // because 50 is even. A span of 103 gives 51 + 1 = 52, because 51 is odd.
    EXPECT_EQ(w.frameGeometry().topLeft(),
              m.topLeft() + QPoint(half(m.width() - w.frameGeometry().width()),
                                   half(m.height() - w.frameGeometry().height())));
    // Without a real display the dialog takes no keyboard grab.
    EXPECT_FALSE(w.KeyboardGrabbed()) << "no keyboard grab without a display";
}

} // namespace

/*
 * Captures one hotkey. A read-only edit box shows the combination, and the dialog's event filter
 * takes key presses in it (and Print on any watched widget), turning them into a virtual key code
 * and a modifier mask held in KeyCode and Modifiers. While the dialog is active it asks the
 * platform to grab the keyboard, so keys the desktop would otherwise take reach it. The grab is
 * given up on deactivation, hiding and destruction. OK sets Accepted before accepting, and each
 * showing resets it.
 */
#include "dialogs/UHotkeyWin.h"

#include "dialogs/DialogPlacement.h"
#include "platform/PlatformApi.h"
#include "platform/VirtualKeys.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

namespace zc {

namespace {

// Both Qt keys get Print's routing in the filter, so Alt+Print is handled like Print.
bool IsPrintKey(int qtKey) {
    // Alt+Print is the key's second symbol, SysReq.
    return qtKey == Qt::Key_Print || qtKey == Qt::Key_SysReq;
}

// Keys kept as a hotkey: the snapshot key, letters, digits and virtual codes 112 to 127. Any other
// key is ignored unless it is one of the clearing keys.
bool IsTakenKey(int key) {
    return key == VK_SNAPSHOT || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') ||
           (key >= 112 && key <= 127);
}

} // namespace

// Both buttons and the edit box report to the dialog's event filter, and tab order runs edit box,
// OK, Cancel.
THotkeyWin::THotkeyWin(QWidget* parent) : QDialog(parent) {
    setObjectName("HotkeyWin");
    setWindowTitle(QStringLiteral("快捷键"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(287, 135);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 4, 271, 92);
    Label8 = new QLabel(QStringLiteral("为快捷键按下组合键:"), GroupBox1);
    Label8->setObjectName("Label8");
    Label8->setGeometry(12, 14, 247, 18);
    KeyEdit = new QLineEdit(GroupBox1);
    KeyEdit->setObjectName("KeyEdit");
    KeyEdit->setReadOnly(true);
    KeyEdit->setContextMenuPolicy(Qt::NoContextMenu);
    KeyEdit->setGeometry(12, 36, 247, 24);
    Label1 = new QLabel(QStringLiteral("(按 Del 键清除)"), GroupBox1);
    Label1->setObjectName("Label1");
    Label1->setGeometry(12, 66, 247, 18);

    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setObjectName("BntOK");
    BntOK->setGeometry(116, 103, 75, 25);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName("BntCancel");
    BntCancel->setGeometry(204, 103, 75, 25);
    // Enter is a key like any other here: it must not press a button behind the user's back.
    for (QPushButton* b : {BntOK, BntCancel}) {
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }
    KeyEdit->installEventFilter(this);
    setTabOrder(KeyEdit, BntOK);
    setTabOrder(BntOK, BntCancel);

    connect(BntOK, &QPushButton::clicked, this, [this] { Guarded([&] { BntOKClick(); }); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Covers a dialog destroyed while it still holds the grab.
THotkeyWin::~THotkeyWin() {
    ReleaseKeyboard();
}

// Adds one mask bit per held modifier: Ctrl+Alt gives MOD_CONTROL + MOD_ALT. The Meta modifier is
// not mapped.
int THotkeyWin::ModifiersFromQt(Qt::KeyboardModifiers modifiers) {
    int mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask += MOD_CONTROL;
    if (modifiers & Qt::ShiftModifier)
        mask += MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        mask += MOD_ALT;
    return mask;
}

void THotkeyWin::ShowKey(int key) {
    KeyEdit->setText(HotkeyToText(Modifiers, key));
}

// Modifiers takes every press's modifiers, even those of an ignored key. KeyCode changes only for
// a kept key or a clearing key; a clear sets it to 0 and shows the text for -1.
void THotkeyWin::KeyEditKeyDown(int key, int modifiers) {
    Modifiers = modifiers;
    if (IsTakenKey(key)) {
        KeyCode = key;
        ShowKey(KeyCode);
        KeyEdit->setCursorPosition(int(KeyEdit->text().size()));
    } else if (key == 8 || key == 32 || key == 46) { // Backspace, Space, Delete clear the key
        KeyCode = 0;
        ShowKey(-1);
        KeyEdit->selectAll();
    }
}

void THotkeyWin::BntOKClick() {
    Accepted = true;
    accept();
}

// Centres first, then resets Accepted so that a dialog shown again and cancelled does not report
// an earlier OK. It then shows whatever KeyCode holds on entry.
void THotkeyWin::FormShow() {
    CenterOnOwnerMonitor(this);
    Accepted = false;
    ShowKey(KeyCode);
}

// grabbed_ prevents a second grab on re-activation. It stays false if the platform refuses, so the
// next activation tries again. Focus goes to the edit box, where the filter records every key.
void THotkeyWin::FormActivate() {
    if (!grabbed_)
        grabbed_ = platform::Platform().GrabKeyboard(windowHandle());
    KeyEdit->setFocus(Qt::ActiveWindowFocusReason);
}

// Ungrabs only after a grab that succeeded; any further call does nothing.
void THotkeyWin::ReleaseKeyboard() {
    if (!grabbed_)
        return;
    grabbed_ = false;
    platform::Platform().UngrabKeyboard();
}

void THotkeyWin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Guarded([&] { FormShow(); });
}

void THotkeyWin::hideEvent(QHideEvent* event) {
    Guarded([&] { ReleaseKeyboard(); });
    QDialog::hideEvent(event);
}

// Activation and deactivation, not show and hide, drive the grab, so switching to another window
// hands the keyboard back.
bool THotkeyWin::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        Guarded([&] { FormActivate(); });
    else if (event->type() == QEvent::WindowDeactivate)
        Guarded([&] { ReleaseKeyboard(); });
    return QDialog::event(event);
}

bool THotkeyWin::eventFilter(QObject* watched, QEvent* event) {
    bool handled = false;
    Guarded([&] {
        const QEvent::Type type = event->type();
        if (watched == KeyEdit && type == QEvent::FocusIn) {
            // After the click or tab that brought the focus has placed the caret.
            QMetaObject::invokeMethod(KeyEdit, &QLineEdit::selectAll, Qt::QueuedConnection);
            return;
        }
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return;
        auto* key = static_cast<QKeyEvent*>(event);
        const int qtKey = key->key();
        // Tab and Backtab are left to Qt so focus can leave the edit box.
        const bool tab = qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab;
        // Print reaches the key rule wherever the focus is; other keys only in the edit box,
        // where no key may act as a shortcut or edit command.
        const bool ours = IsPrintKey(qtKey) || (watched == KeyEdit && !tab);
        // Accepting ShortcutOverride stops application shortcuts from firing on these keys, and Qt
        // then delivers them as KeyPress, where they are recorded.
        if (type == QEvent::ShortcutOverride) {
            if (ours) {
                key->accept();
                handled = true;
            }
            return;
        }
        // Escape cancels from any watched widget, the buttons included, before the test for our
        // keys.
        if (qtKey == Qt::Key_Escape) {
            handled = true;
            reject();
            return;
        }
        if (!ours)
            return;
        handled = true;
        // The keypad modifier goes to the key conversion, and the other modifiers go to the mask.
        KeyEditKeyDown(platform::VirtualKeyFromQtKey(qtKey, key->modifiers() & Qt::KeypadModifier),
                       ModifiersFromQt(key->modifiers()));
    });
    // A handled event stops here, so the edit box and the buttons never see the key.
    return handled || QDialog::eventFilter(watched, event);
}

} // namespace zc

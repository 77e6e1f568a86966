#pragma once
// The dialog in which the user presses the combination for one hot key.
//
// The caller sets `Modifiers` (1 Alt, 2 Ctrl, 4 Shift) and `KeyCode` (a virtual-key code,
// 0 for none), runs exec() and reads both back when `Accepted` is set. It releases the
// program's own hot keys first, so that the current combinations reach the dialog.
//
// While the dialog is the active window it holds the whole keyboard (a keyboard grab), so
// Print Screen and every combination with it come here and reach no other program; the
// grab ends when the dialog closes or another window becomes active. Without the grab
// (another client holds the keyboard, or no X display) every key still works while the
// dialog has the focus.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zc {

class THotkeyWin : public QDialog {
    Q_OBJECT
  public:
    explicit THotkeyWin(QWidget* parent);
    ~THotkeyWin() override;

    int Modifiers = 0;
    int KeyCode = 0;
    bool Accepted = false; // set by OK only

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* KeyEdit = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BntOK = nullptr;
    QPushButton* BntCancel = nullptr;

    // One key press in the edit box: `key` a virtual-key code, `modifiers` the modifier mask
    // held with it. Every press sets `Modifiers`, also a press of a modifier alone or of a
    // key that is not taken.
    void KeyEditKeyDown(int key, int modifiers);
    void BntOKClick();
    // Whether the dialog holds the keyboard now.
    bool KeyboardGrabbed() const { return grabbed_; }

    // The hot-key modifier mask of Qt's keyboard modifiers.
    static int ModifiersFromQt(Qt::KeyboardModifiers modifiers);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void FormShow();
    void FormActivate();
    void ReleaseKeyboard();
    void ShowKey(int key);

    bool grabbed_ = false;
};

} // namespace zc

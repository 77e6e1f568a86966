#pragma once
// The colour picker's result dialog ("屏幕取色器"): the picked colour beside the one being
// edited, a hue-saturation-value box, red, green and blue boxes with up-downs, and the
// decimal and hexadecimal texts with a button each that copies the text to the clipboard and
// closes. Clicking the original colour makes it current again.
//
// Changes are applied 50 ms after the first one (PendingChange names what changed first);
// further changes within that time are left to the same update, and the dialog's own
// rewriting of its boxes is no change at all.
#include "tools/ColorPickerShowLayout.h"

#include <QColor>
#include <QDialog>
#include <QRect>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zc {

class THSVBox;
class TUpDown;

class TColorPickerShow : public QDialog {
    Q_OBJECT
  public:
    explicit TColorPickerShow(QWidget* parent = nullptr);

    // Set before the dialog is shown.
    QColor OriginalColor = Qt::black;
    QColor CurrentColor = Qt::black;
    // "", "HSV" or "TEXT".
    QString PendingChange;
    // Places the dialog (the panel's monitor); empty: the centre of the primary screen.
    std::function<void(QWidget*)> Center;
    // Puts text on the clipboard (the system clipboard when empty).
    std::function<void(const QString&)> SetClipboardText;

    THSVBox* HSVBox1 = nullptr;
    QFrame* ColorPanel1 = nullptr;
    QFrame* ColorPanel2 = nullptr;
    QLineEdit* RedText = nullptr;
    QLineEdit* GreenText = nullptr;
    QLineEdit* BlueText = nullptr;
    TUpDown* UpDown1 = nullptr;
    TUpDown* UpDown2 = nullptr;
    TUpDown* UpDown3 = nullptr;
    QLineEdit* DecText = nullptr;
    QLineEdit* HexText = nullptr;
    QPushButton* BntPaste1 = nullptr;
    QPushButton* BntPaste2 = nullptr;
    QPushButton* BntClose = nullptr;
    QTimer* Timer1 = nullptr;

    void HSVBox1Change();
    void ValueTextChange();
    void Timer1Timer();
    void ColorPanel1Click();
    void BntPaste1Click();
    void BntPaste2Click();
    void ShowColorValues();
    void ColorFromTexts();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void Note(const char* what);
    void ShowCurrent();
    void Copy(const QString& text);
    bool inTimer_ = false;
};

} // namespace zc

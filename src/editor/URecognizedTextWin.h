#pragma once
// The text recognised in a picture, editable, with "复制" (to the clipboard) and "关闭". One
// window per editor: a new recognition replaces the text of the open one.
#include <QDialog>

class QPlainTextEdit;
class QLabel;

namespace zc {

class TRecognizedTextWin : public QDialog {
    Q_OBJECT
  public:
    explicit TRecognizedTextWin(QWidget* parent);
    // `note` says what was not read (a picture too large to read whole); empty for none.
    void ShowText(const QString& text, const QString& note);
    QString Text() const;

    void BntCopyClick();

  private:
    QPlainTextEdit* edit_;
    QLabel* note_;
};

} // namespace zc

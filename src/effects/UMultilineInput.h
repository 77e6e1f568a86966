#pragma once
// The caption prompt shown after a capture: a multi-line text, "添加题注" to accept, "取消"
// (or Esc) to leave the capture without a caption, "选项" for the caption's look.
#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zc {

class TMyMultilineInput : public QDialog {
    Q_OBJECT
  public:
    explicit TMyMultilineInput(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPlainTextEdit* CaptionText = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr, *BntOptions = nullptr;
    bool Accepted = false;
    // Opens the caption settings in apply mode (the options button).
    std::function<void(QWidget* owner)> ShowOptions;

    // The text as the caption takes it: every line ended by CR LF; "~" for an empty text.
    QString CaptionValue() const;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BntOKClick();
    void BntOptionsClick();
};

} // namespace zc

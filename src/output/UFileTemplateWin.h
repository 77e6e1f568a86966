#pragma once
// The window that edits the list of file-name templates (`TemplateList`, one per line, each
// ended by CR LF). `Changed` tells the caller to rebuild its drop-down.
#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;

namespace zc {

class TProgramSettings;

class TFileTemplateWin : public QDialog {
    Q_OBJECT
  public:
    // Centred over `parent`'s window when that is shown (callers pass the editor while one
    // is open), else on the screen.
    explicit TFileTemplateWin(TProgramSettings& settings, QWidget* parent = nullptr);

    bool Changed = false;
    QListWidget* TemplateList = nullptr;
    QPushButton *BntExUp = nullptr, *BntExDn = nullptr, *BntAdd = nullptr, *BntEdit = nullptr,
                *BntRemove = nullptr, *Button6 = nullptr, *Button7 = nullptr;
    // The input box: title, prompt, start text; returns false on Cancel. Replaceable for tests.
    std::function<bool(const QString& title, const QString& prompt, QString& text)> AskText;

    void FormShow();
    void UpdateButtons();
    void BntAddClick();
    void BntEditClick();
    void BntRemoveClick();
    void Move(int step);
    void Button6Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void SelectRow(int row);
    TProgramSettings& settings_;
};

} // namespace zc

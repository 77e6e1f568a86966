#pragma once
// The help window: a long picture of usage tips ("Tips.db", a GIF) and a button that opens
// the help page in the system's viewer; both are looked up beside the program first, then in
// the installed data folder (util/ProgramFiles.h).
//
// The help file of this program is an HTML page, "GrabletHelp.html", opened through the
// desktop's default handler (xdg-open), so no help viewer of our own is needed.
//
// The window remembers where the picture was scrolled to and whether it was maximised
// (`TipWinViewY`, `TipWinMaximized`); it centres on the monitor of its parent, which the
// caller chooses: the editor window while one is open, else the panel.
#include "util/ProgramFiles.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QUrl;

namespace zc {

class ImageView;
class TProgramSettings;

class TTipOfDay : public QDialog {
    Q_OBJECT
  public:
    // `programFolder` ends with "/": the program's folder, where the search for the tips
    // picture and the help page starts.
    TTipOfDay(TProgramSettings& settings, const QString& programFolder, QWidget* parent);
    ~TTipOfDay() override;

    ImageView* ImageEnView1 = nullptr;
    QPushButton* BntDoc = nullptr;
    QPushButton* BntCancel = nullptr;

    // The error box and the desktop's "open"; replaceable for tests.
    std::function<void(QWidget* parent, const QString& text)> ShowError;
    std::function<bool(const QUrl& url)> OpenUrl;

    void BntDocClick();
    // Whether the tips picture is shown.
    bool TipsLoaded() const { return loaded_; }

  public slots:
    void done(int result) override;

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormClose();
    void ViewKeyDown(QKeyEvent* event);
    void ScrollBy(int dy);

    TProgramSettings& settings_;
    QString folder_;
    bool shown_ = false;
    bool loaded_ = false;
};

// Shows the help window modally over `parent` (the editor while one is open, else the panel).
void ShowTipOfDay(QWidget* parent, TProgramSettings& settings, const QString& programFolder);

} // namespace zc

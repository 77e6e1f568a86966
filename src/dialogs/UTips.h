#pragma once
// The help window: a long picture of usage tips ("Tips.db", a GIF beside the program) and
// a button that opens the help page beside the program in the system's viewer.
//
// The help file of this program is an HTML page, "GrabletHelp.html", opened through the
// desktop's default handler (xdg-open), so no help viewer of our own is needed.
//
// The window remembers where the picture was scrolled to and whether it was maximised
// (`TipWinViewY`, `TipWinMaximized`); it centres on the monitor of its parent, which the
// caller chooses: the editor window while one is open, else the panel.
#include <QDialog>

#include <functional>

class QPushButton;
class QUrl;

namespace zc {

class ImageView;
class TProgramSettings;

inline constexpr char kTipsFileName[] = "Tips.db";
inline constexpr char kHelpFileName[] = "GrabletHelp.html";

class TTipOfDay : public QDialog {
    Q_OBJECT
  public:
    // `programFolder` ends with "/" and holds the tips picture and the help page.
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

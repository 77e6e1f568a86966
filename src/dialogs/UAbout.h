#pragma once
// The about window: product, version, maker, and links to the home page and to support.
// It centres on the monitor of its parent: the editor window while one is open, else the
// panel (the caller decides by the parent it passes).
#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QUrl;

namespace zc {

// Where the program's links lead; every link of the program takes its address from here.
inline constexpr char kHomePageUrl[] = "https://zembrite.example/";
inline constexpr char kSupportMailUrl[] = "mailto:support@zembrite.example";
inline constexpr char kTutorialUrl[] = "https://zembrite.example/tutorial/";
inline constexpr char kProgramVersion[] = "5.2";

class TAboutWindow : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutWindow(QWidget* parent);

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LblWebsite = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* LblEmail = nullptr;
    QPushButton* BntHome = nullptr;
    QPushButton* BntClose = nullptr;

    // The desktop's "open" (default browser, mail program); replaceable for tests.
    std::function<bool(const QUrl& url)> OpenUrl;

    void BntHomeClick();
    void LblEmailClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    static void SetLinkColour(QLabel* link, bool hot);
};

// Shows the about window modally over `parent` (the editor while one is open, else the panel).
void ShowAbout(QWidget* parent);

} // namespace zc

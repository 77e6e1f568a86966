#include "dialogs/UAbout.h"

#include "dialogs/DialogPlacement.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"

#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace zc {

// Every child uses absolute geometry inside the fixed 324 × 256 area, so moving one means checking
// its neighbours.
TAboutWindow::TAboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutWindow");
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(324, 256);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(12, 12, 300, 96);
    Label1 = new QLabel(QStringLiteral("Zembrite Capture 屏幕捕捉"), Panel1);
    Label1->setObjectName("Label1");
    QFont title = Label1->font();
    title.setBold(true);
    // The title is 1.4 times the label's default size: 9 pt becomes 12.6 pt.
    title.setPointSizeF(title.pointSizeF() * 1.4);
    Label1->setFont(title);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(8, 16, 284, 32);
    VersionLabel = new QLabel(Panel1);
    VersionLabel->setObjectName("VersionLabel");
    VersionLabel->setAlignment(Qt::AlignCenter);
    VersionLabel->setGeometry(8, 56, 284, 22);

    Label3 = new QLabel(QStringLiteral("Copyright © Zembrite. 保留所有权利。"), this);
    Label3->setObjectName("Label3");
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setGeometry(12, 118, 300, 22);

    // Creates a caption at x 24 and its link at x 76 on row top. The link gets a hand cursor and
    // the dialog as its event filter, which is what makes it clickable, and starts black.
    auto line = [this](QLabel*& caption, const char* captionName, const QString& captionText, QLabel*& link,
                       const char* linkName, const QString& linkText, int top) {
        caption = new QLabel(captionText, this);
        caption->setObjectName(QLatin1String(captionName));
        caption->setGeometry(24, top, 48, 20);
        link = new QLabel(linkText, this);
        link->setObjectName(QLatin1String(linkName));
        link->setGeometry(76, top, 224, 20);
        link->setCursor(Qt::PointingHandCursor);
        link->setAttribute(Qt::WA_Hover);
        link->installEventFilter(this);
        SetLinkColour(link, false);
    };
    // The website link shows only the host of the home page address. The support link shows only
    // the path of the mailto address, which is the mail address without its scheme.
    line(Label2, "Label2", QStringLiteral("网站:"), LblWebsite, "LblWebsite",
         QUrl(QLatin1String(kHomePageUrl)).host(), 150);
    line(Label4, "Label4", QStringLiteral("支持:"), LblEmail, "LblEmail",
         QUrl(QLatin1String(kSupportMailUrl)).path(), 176);

    BntHome = new QPushButton(QStringLiteral("访问主页"), this);
    BntHome->setObjectName("BntHome");
    BntHome->setGeometry(124, 219, 90, 25);
    BntClose = new QPushButton(QStringLiteral("关闭"), this);
    BntClose->setObjectName("BntClose");
    BntClose->setGeometry(222, 219, 90, 25);
    for (QPushButton* b : {BntHome, BntClose})
        b->setAutoDefault(false); // Enter closes, whichever button has the focus

    // Both links and the home button open addresses only through this member, so replacing it
    // after construction redirects all three.
    OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    connect(BntHome, &QPushButton::clicked, this, [this] { Guarded([&] { BntHomeClick(); }); });
    connect(BntClose, &QPushButton::clicked, this, &QDialog::accept);
}

// Changes only the WindowText role of the label's own palette: blue while the pointer is over it,
// black otherwise.
void TAboutWindow::SetLinkColour(QLabel* link, bool hot) {
    QPalette p = link->palette();
    p.setColor(QPalette::WindowText, hot ? QColor(Qt::blue) : QColor(Qt::black));
    link->setPalette(p);
}

// Runs on each showing, after QDialog's own show handling. The version text is rebuilt from the
// version constant before the dialog centres itself.
void TAboutWindow::FormShow() {
    VersionLabel->setText(
        ReplaceMessageArgs(QStringLiteral("版本 %1%"), QLatin1String(kProgramVersion), {}, {}));
    CenterOnOwnerMonitor(this);
}

void TAboutWindow::BntHomeClick() {
    OpenUrl(QUrl(QLatin1String(kHomePageUrl)));
}

void TAboutWindow::LblEmailClick() {
    OpenUrl(QUrl(QLatin1String(kSupportMailUrl)));
}

void TAboutWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Guarded([&] { FormShow(); });
}

// No button is a default, so Return and Enter would otherwise do nothing; both accept here. Every
// other key goes to QDialog.
void TAboutWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event); // Escape
}

// Acts only on the two link labels; events for any other object pass straight through. A release
// counts as a click only with the left button and inside the label, so pressing and dragging off
// opens nothing. Every event is passed on to QDialog afterwards.
bool TAboutWindow::eventFilter(QObject* watched, QEvent* event) {
    Guarded([&] {
        auto* link = qobject_cast<QLabel*>(watched);
        if (link != LblWebsite && link != LblEmail)
            return;
        switch (event->type()) {
        case QEvent::Enter:
            SetLinkColour(link, true);
            break;
        case QEvent::Leave:
            SetLinkColour(link, false);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                link->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                if (link == LblWebsite)
                    BntHomeClick();
                else
                    LblEmailClick();
            }
            break;
        default:
            break;
        }
    });
    return QDialog::eventFilter(watched, event);
}

// The dialog lives on the stack for the modal exec and is destroyed when it closes.
void ShowAbout(QWidget* parent) {
    Guarded([&] {
        TAboutWindow window(parent);
        window.exec();
    });
}

} // namespace zc

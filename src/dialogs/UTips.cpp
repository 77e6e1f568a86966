/*
 * A modal help window that shows a tall tips picture in a pan-mode view, with a button that opens
 * the help page. The constructor builds the widgets, routes wheel and key signals from the view
 * into ScrollBy, then calls FormCreate to size and place the window. The first showEvent runs
 * FormShow, which loads the picture and restores the remembered vertical offset. Every way of
 * closing passes through done, whose FormClose writes the offset and the maximised state back to
 * the settings and clears shown_ and loaded_, so the next show reads the picture again.
 */
#include "dialogs/UTips.h"

#include "codecs/ImageCodecs.h"
#include "dialogs/DialogPlacement.h"
#include "settings/UProgramSettings.h"
#include "util/Guarded.h"
#include "view/Cursors.h"
#include "view/ImageView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <cmath>

namespace zc {

namespace {

constexpr int kLineStep = 20; // pixels per arrow key or wheel line

} // namespace

TTipOfDay::TTipOfDay(TProgramSettings& settings, const QString& programFolder, QWidget* parent)
    : QDialog(parent), settings_(settings), folder_(programFolder) {
    setObjectName("TipOfDay");
    setWindowTitle(QStringLiteral("帮助"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(false);
    setMinimumSize(240, 120);

    // The view and both buttons are children of the dialog, so Qt deletes them with it; the
    // destructor has nothing of its own to free.
    ImageEnView1 = new ImageView(this);
    ImageEnView1->setObjectName("ImageEnView1");
    ImageEnView1->SetBackground(Qt::white);
    ImageEnView1->SetMode(ImageView::MouseMode::Pan);
    // The picture is drawn for the window's width, its right edge a white margin: only the
    // vertical direction scrolls.
    ImageEnView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BntDoc = new QPushButton(QStringLiteral("更多信息"), this);
    BntDoc->setObjectName("BntDoc");
    BntCancel = new QPushButton(QStringLiteral("关闭"), this);
    BntCancel->setObjectName("BntCancel");
    for (QPushButton* b : {BntDoc, BntCancel}) {
        b->resize(75, 25);
        // With auto-default off, a focused button does not become the dialog's default, so Enter
        // does not press it.
        b->setAutoDefault(false);
    }

    // These defaults are set before any handler can run, so later calls find them filled; a test
    // may replace them after construction.
    ShowError = [](QWidget* owner, const QString& text) { QMessageBox::critical(owner, QString(), text); };
    OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    connect(BntDoc, &QPushButton::clicked, this, [this] { Guarded([&] { BntDocClick(); }); });
    // Reject leads into done, and so into FormClose, like any other close.
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ImageEnView1, &ImageView::ViewWheel, this, [this](int delta, Qt::KeyboardModifiers, QPoint) {
        // Worked example: one wheel notch up gives a delta of 120; with 3 lines per notch this is
        // -120*3*20/120 = -60 pixels. The product is taken before dividing, so a finer delta of 40
        // still gives -20 rather than rounding to nothing.
        Guarded([&] { ScrollBy(-delta * QApplication::wheelScrollLines() * kLineStep / 120); });
    });
    connect(ImageEnView1, &ImageView::ViewKeyDown, this,
            [this](QKeyEvent* event) { Guarded([&] { ViewKeyDown(event); }); });
    Guarded([&] { FormCreate(); });
}

TTipOfDay::~TTipOfDay() = default;

void TTipOfDay::FormCreate() {
    LoadCursors();
    const QRect monitor = OwnerMonitor(this);
    // Example: a 1080-pixel-high monitor gives 864; an empty rectangle (no monitor found) falls
    // back to 600.
    const int height = monitor.isEmpty() ? 600 : int(std::lrint(0.8 * monitor.height()));
    resize(782, height);
    // Centring happens before maximising, so the restored size sits centred when the user leaves
    // the maximised state.
    CenterOnOwnerMonitor(this);
    if (settings_.TipWinMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    ImageEnView1->SetViewCursor(crOpenHand);
    // Places the children for the size just set, without waiting for a resize event.
    FormResize();
}

void TTipOfDay::FormShow() {
    const QString path = FindProgramFile(folder_, QLatin1String(kTipsFileName));
    if (path.isEmpty()) {
        ShowError(this, QStringLiteral("未找到 Tips.db!"));
        return;
    }
    const QImage tips = codecs::ReadImage(path);
    if (tips.isNull()) {
        ShowError(this, QStringLiteral("无法读取 Tips.db!"));
        return;
    }
    ImageEnView1->SetImage(tips);
    // The flag is set only after a successful read, so a failed show leaves the saved offset
    // untouched at close.
    loaded_ = true;
    // The offset is applied after SetImage, because it can only scroll within a picture that is
    // already there.
    ImageEnView1->SetViewXY(0, settings_.TipWinViewY);
    ImageEnView1->Update();
}

void TTipOfDay::FormResize() {
    const int w = width(), h = height();
    // A 5-pixel margin surrounds the view, and 40 pixels are kept below it for the buttons;
    // std::max stops the size from going negative in a very small window.
    ImageEnView1->setGeometry(5, 5, std::max(0, w - 10), std::max(0, h - 40));
    BntDoc->move(5, h - 28);
    // 80 = the 75-pixel button width plus a 5-pixel right margin; at h-28 a 25-pixel button leaves
    // 3 pixels below it.
    BntCancel->move(w - 80, h - 28);
}

void TTipOfDay::FormClose() {
    // Without the picture there was nothing to scroll: the remembered place stays.
    if (loaded_)
        settings_.TipWinViewY = ImageEnView1->ViewY();
    ImageEnView1->Clear();
    loaded_ = false;
    shown_ = false; // shown again, it reads the picture again
    settings_.TipWinMaximized = isMaximized();
}

void TTipOfDay::BntDocClick() {
    const QString path = FindProgramFile(folder_, QLatin1String(kHelpFileName));
    if (path.isEmpty()) {
        ShowError(this, QStringLiteral("未找到 GrabletHelp.html!"));
        return;
    }
    OpenUrl(QUrl::fromLocalFile(path));
}

void TTipOfDay::ScrollBy(int dy) {
    ImageEnView1->SetViewY(ImageEnView1->ViewY() + dy);
}

void TTipOfDay::ViewKeyDown(QKeyEvent* event) {
    // A page is the viewport height less one line, so one line stays visible across the jump.
    // Example: a 500-pixel viewport pages by 480; a 30-pixel viewport still moves at least 20.
    const int page = std::max(kLineStep, ImageEnView1->viewport()->height() - kLineStep);
    switch (event->key()) {
    case Qt::Key_Up:
        ScrollBy(-kLineStep);
        break;
    case Qt::Key_Down:
        ScrollBy(kLineStep);
        break;
    case Qt::Key_PageUp:
        ScrollBy(-page);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        ScrollBy(page);
        break;
    case Qt::Key_Home:
        ImageEnView1->SetViewY(0);
        break;
    case Qt::Key_End:
        ImageEnView1->SetViewY(ImageEnView1->MaxViewY());
        break;
    default:
        event->ignore(); // Escape and the rest go on to the window
        break;
    }
}

void TTipOfDay::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events that arrive again before a close do not reload the picture.
    if (shown_)
        return;
    shown_ = true;
    Guarded([&] { FormShow(); });
}

void TTipOfDay::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Guarded([&] { FormResize(); });
}

bool TTipOfDay::event(QEvent* event) {
    // The view takes focus whenever the window is activated, so the arrow and page keys reach
    // ViewKeyDown.
    if (event->type() == QEvent::WindowActivate)
        Guarded([&] { ImageEnView1->setFocus(Qt::ActiveWindowFocusReason); });
    return QDialog::event(event);
}

void TTipOfDay::done(int result) {
    // FormClose runs before QDialog::done hides the window, so the saved state covers accept,
    // reject and the title-bar close alike.
    Guarded([&] { FormClose(); });
    QDialog::done(result);
}

void ShowTipOfDay(QWidget* parent, TProgramSettings& settings, const QString& programFolder) {
    Guarded([&] {
        // A stack object: it is destroyed as soon as exec returns, after done has already saved
        // its state.
        TTipOfDay window(settings, programFolder, parent);
        window.exec();
    });
}

} // namespace zc

/*
 * Shows the picture before and after the save parameters in two panes side by side over one
 * monitor, with a top strip holding file sizes, tips, zoom buttons and a close button. The zoom
 * and scroll of either pane are copied to the other through Sync, but only after Activate, which
 * runs on the first show, has placed both panes itself. A third pane, hidden by default, lies
 * exactly over the left one and shows the right pane's picture while the comparison button is
 * held. Layout is redone whenever the top strip or the pane area is resized, and each command
 * works on the left pane and lets Sync carry it across.
 */
#include "viewers/UMyFullPreview.h"

#include "util/Guarded.h"
#include "view/Cursors.h"
#include "view/ImageView.h"
#include "view/UZoomSteps.h"
#include "viewers/ViewerTexts.h"
#include "viewers/ViewerZoom.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace zc {

namespace {

constexpr QRgb kPaneColour = 0xC8C8C8; // RGB 200, 200, 200
constexpr int kPanel1Height = 56;
constexpr int kButtonSize = 28;
constexpr int kTitleBand = 18;

const char* const kOverPreviewHint = "按住此按钮可在\r左边的窗口中预\r览结果。\r\r这将有助于识别\r参数在保存"
                                     "过程\r中可能引起的图\r象品质降低。";

// The hint texts mark their line breaks with '\r'; they are turned into '\n' so that the tooltip
// breaks its lines there.
QString Lines(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Each tool button has a fixed 48 by 28 size, never takes keyboard focus (so keys keep reaching
// the panes), and is not an auto-default button (so Enter does not press it).
QPushButton* ToolButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setFixedSize(48, kButtonSize);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Centres the pane on a picture point at a zoom.
void CentreOn(ImageView* v, QPointF point, double zoom) {
    // The zoom is a percentage, so s is the number of screen pixels per picture pixel; for
    // example, point (400, 300) at zoom 200 in an 800 by 600 viewport gives s = 2 and a view
    // origin of (800 - 400, 600 - 300) = (400, 300).
    v->SetZoom(zoom);
    const double s = zoom / 100.0;
    v->SetViewXY(int(std::lround(point.x() * s - v->viewport()->width() / 2.0)),
                 int(std::lround(point.y() * s - v->viewport()->height() / 2.0)));
}

} // namespace

TMyFullPreview::TMyFullPreview(QWidget* parent, const QRect& screen)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("MyFullPreview"));
    setWindowTitle(QStringLiteral("大预览窗口"));
    setGeometry(screen);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kPanel1Height);
    Panel1->installEventFilter(this);
    layout->addWidget(Panel1);
    auto* sizes = new QWidget(Panel1);
    auto* sizesLayout = new QHBoxLayout(sizes);
    sizesLayout->addWidget(new QLabel(QStringLiteral("原始文件大小:"), sizes));
    oldFileSizeText = new QLabel(sizes);
    oldFileSizeText->setObjectName(QStringLiteral("oldFileSizeText"));
    sizesLayout->addWidget(oldFileSizeText);
    sizesLayout->addSpacing(16);
    sizesLayout->addWidget(new QLabel(QStringLiteral("新文件大小:"), sizes));
    NewFileSizeText = new QLabel(sizes);
    NewFileSizeText->setObjectName(QStringLiteral("NewFileSizeText"));
    sizesLayout->addWidget(NewFileSizeText);
    sizes->move(4, (kPanel1Height - sizes->sizeHint().height()) / 2);
    Tip1 = new QLabel(QStringLiteral("提示: - 滚动鼠标滚轮进行缩放"), Panel1);
    Tip1->setObjectName(QStringLiteral("Tip1"));
    Tip2 = new QLabel(QStringLiteral("- 按1为100%，按2为200% ..."), Panel1);
    Tip2->setObjectName(QStringLiteral("Tip2"));
    BntClose = new QPushButton(QStringLiteral("关闭"), Panel1);
    BntClose->setObjectName(QStringLiteral("BntClose"));
    BntClose->setAutoDefault(false);
    BntClose->setFixedWidth(70);
    connect(BntClose, &QPushButton::clicked, this, &QDialog::reject);

    ControlPanel = new QWidget(Panel1);
    ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
    auto* strip = new QHBoxLayout(ControlPanel);
    strip->setContentsMargins(0, 0, 0, 0);
    auto* original = ToolButton(ControlPanel, "BntOriginalSize", "1:1", "实际大小");
    auto* fit = ToolButton(ControlPanel, "BestFit", "适合", "适合窗口");
    auto* zoomIn = ToolButton(ControlPanel, "BntZoomIn", "+", "放大");
    auto* zoomOut = ToolButton(ControlPanel, "BntZoomOut", "-", "缩小");
    BntOverPreview = ToolButton(ControlPanel, "BntOverPreview", "对比", "");
    BntOverPreview->setToolTip(Lines(kOverPreviewHint));
    for (QPushButton* b : {original, fit, zoomIn, zoomOut, BntOverPreview})
        strip->addWidget(b);
    connect(original, &QPushButton::clicked, this, [this] { Guarded([&] { BntOriginalSizeClick(); }); });
    connect(fit, &QPushButton::clicked, this, [this] { Guarded([&] { BestFitClick(); }); });
    // The zoom buttons act on the press, so that quick presses are not lost as double clicks.
    connect(zoomIn, &QPushButton::pressed, this, [this] { Guarded([&] { BntZoomInClick(); }); });
    connect(zoomOut, &QPushButton::pressed, this, [this] { Guarded([&] { BntZoomOutClick(); }); });
    connect(BntOverPreview, &QPushButton::pressed, this, [this] { Guarded([&] { ShowOverlay(true); }); });
    connect(BntOverPreview, &QPushButton::released, this, [this] { Guarded([&] { ShowOverlay(false); }); });

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->installEventFilter(this);
    layout->addWidget(Panel3, 1);
    ZoomLabel = new QLabel(QStringLiteral("100%"), Panel3);
    ZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    LabelLeft = new QLabel(QStringLiteral("应用参数前"), Panel3);
    LabelLeft->setObjectName(QStringLiteral("LabelLeft"));
    LabelRight = new QLabel(QStringLiteral("应用参数后"), Panel3);
    LabelRight->setObjectName(QStringLiteral("LabelRight"));
    int n = 0;
    for (ImageView** pane : {&ImageEn1, &ImageEn2, &ImageEn3}) {
        auto* v = new ImageView(Panel3);
        v->setObjectName(QStringLiteral("ImageEn%1").arg(++n));
        v->setFrameShape(QFrame::NoFrame);
        v->SetBackground(QColor(kPaneColour));
        v->SetMode(ImageView::MouseMode::Pan);
        v->SetViewCursor(crOpenHand);
        // Until the window has settled the panes do not scroll under the pointer.
        v->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The filter gives the viewports' mouse moves to eventFilter, which restores the hint and
        // moves focus to the pane.
        v->viewport()->installEventFilter(this);
        *pane = v;
    }
    // The overlay pane stays hidden until ShowOverlay(true).
    ImageEn3->hide();
    // Each pane passes its own mark, so that while one pane's change is being copied, the other
    // pane's echoing ViewChange finds SyncGuard holding a different mark and returns at once.
    connect(ImageEn1, &ImageView::ViewChange, this,
            [this] { Guarded([&] { Sync(ImageEn1, ImageEn2, 1); }); });
    connect(ImageEn2, &ImageView::ViewChange, this,
            [this] { Guarded([&] { Sync(ImageEn2, ImageEn1, 2); }); });
    for (ImageView* v : {ImageEn1, ImageEn2}) {
        connect(v, &ImageView::ViewKeyDown, this, [this](QKeyEvent* e) { Guarded([&] { KeyDown(e); }); });
        connect(v, &ImageView::ViewWheel, this,
                [this, v](int delta, Qt::KeyboardModifiers, QPoint) { Guarded([&] { Wheel(v, delta); }); });
        connect(v, &ImageView::ViewMouseDown, this,
                [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) { Guarded([&] { MouseDown(b); }); });
        connect(v, &ImageView::ViewDblClick, this, [this](QPoint) { Guarded([&] { reject(); }); });
    }
    scrollTimer_.setSingleShot(true);
    scrollTimer_.setInterval(200);
    connect(&scrollTimer_, &QTimer::timeout, this, [this] {
        for (ImageView* v : {ImageEn1, ImageEn2, ImageEn3})
            v->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    });
}

void TMyFullPreview::SetRequest(const TwoPanePreviewRequest& request) {
    // Once the panes hold the two pictures, the stored request keeps only the byte counts, the
    // centre and the start zoom, which Activate uses.
    request_ = request;
    ImageEn1->SetImage(request.before);
    ImageEn2->SetImage(request.after);
    ImageEn3->SetImage(request.after);
    request_.before = request_.after = QImage();
}

void TMyFullPreview::Activate() {
    // Runs only once, even though showEvent calls it on every show.
    if (activated_)
        return;
    activated_ = true;
    LayoutPanel1();
    LayoutPanel3();
    oldFileSizeText->setText(viewers::FormatFileSize(request_.beforeBytes));
    NewFileSizeText->setText(viewers::FormatFileSize(request_.afterBytes));
    oldFileSizeText->parentWidget()->adjustSize();
    QPointF centre = request_.centre;
    // A negative coordinate stands for no centre given; the picture's own middle is used.
    if (centre.x() < 0 || centre.y() < 0)
        centre = QPointF(ImageEn1->Bitmap().width() / 2.0, ImageEn1->Bitmap().height() / 2.0);
    // The start zoom is never below 100: a start zoom of 50 becomes 100 and 300 stays 300, unless
    // it is above kMaxZoom.
    const double zoom = std::clamp(std::max(request_.startZoom, 100.0), 0.01, kMaxZoom);
    // Both panes are placed by hand because syncing_ is still false, so Sync would not copy one
    // onto the other yet.
    CentreOn(ImageEn1, centre, zoom);
    CentreOn(ImageEn2, centre, zoom);
    UpdateZoomLabel();
    // From here on, every change of one pane is copied to the other.
    syncing_ = true;
    scrollTimer_.start();
}

double TMyFullPreview::FitZoom() const {
    const QImage& b = ImageEn1->Bitmap();
    const QSize v = ImageEn1->viewport()->size();
    // Only the left pane is measured; LayoutPanel3 gives both panes the same size, so the result
    // holds for either.
    return zc::FitZoom(b.width(), b.height(), ZoomArea{v.width(), v.height(), 0, 0});
}

void TMyFullPreview::Sync(ImageView* from, ImageView* to, int mark) {
    // Before Activate, nothing is copied. While a copy is in progress, the echo from the pane
    // being changed carries the other mark and is dropped here.
    if (!syncing_ || (SyncGuard != 0 && SyncGuard != mark))
        return;
    // When SyncGuard already equals this mark, the same pane changed again during its own copy; it
    // is not copied again, but the label is still refreshed.
    if (SyncGuard == 0) {
        SyncGuard = mark;
        if (to->Zoom() != from->Zoom())
            to->SetZoom(from->Zoom());
        if (to->ViewX() != from->ViewX() || to->ViewY() != from->ViewY())
            to->SetViewXY(from->ViewX(), from->ViewY());
        SyncGuard = 0;
    }
    UpdateZoomLabel();
}

void TMyFullPreview::UpdateZoomLabel() {
    // The label always shows the left pane's zoom, rounded to whole percent: 66.67 is shown as
    // "67%".
    ZoomLabel->setText(QString::number(std::lround(ImageEn1->Zoom())) + QLatin1Char('%'));
    ZoomLabel->adjustSize();
    // Centred horizontally over the whole pane area, inside the title band.
    ZoomLabel->move((Panel3->width() - ZoomLabel->width()) / 2, 1);
}

void TMyFullPreview::ZoomLeftTo(double zoom) {
    // Only the left pane is set; the right follows through Sync.
    ImageEn1->SetZoom(zoom);
}

void TMyFullPreview::BntOriginalSizeClick() {
    const QPointF centre(ImageEn1->Bitmap().width() / 2.0, ImageEn1->Bitmap().height() / 2.0);
    // Both at once, so that neither pane shows a step the other has not taken.
    ImageEn1->LockUpdate();
    ImageEn2->LockUpdate();
    CentreOn(ImageEn1, centre, 100);
    ImageEn1->UnlockUpdate();
    ImageEn2->UnlockUpdate();
}

void TMyFullPreview::BestFitClick() {
    // Fitting never enlarges: a picture that would fit at 250% is shown at 100%.
    ZoomLeftTo(std::min(FitZoom(), 100.0));
}

void TMyFullPreview::BntZoomInClick() {
    ZoomLeftTo(NextZoomIn(ImageEn1->Zoom(), FitZoom()));
}

void TMyFullPreview::BntZoomOutClick() {
    ZoomLeftTo(NextZoomOut(ImageEn1->Zoom(), FitZoom()));
}

void TMyFullPreview::Wheel(ImageView* pane, int delta) {
    // Either pane can turn the wheel; the other follows through Sync. Steps are taken relative to
    // the fit zoom.
    pane->SetZoom(delta > 0 ? NextZoomIn(pane->Zoom(), FitZoom()) : NextZoomOut(pane->Zoom(), FitZoom()));
}

void TMyFullPreview::KeyDown(QKeyEvent* event) {
    const viewers::ViewerKey k = viewers::KeyAction(event->key(), event->modifiers());
    switch (k.action) {
    case viewers::ViewerAction::Actual:
        // Among the keys that KeyAction maps to actual size, only A acts in this window.
        if (event->key() == Qt::Key_A)
            BntOriginalSizeClick();
        break;
    case viewers::ViewerAction::Fit:
        // Only B, Space and 0 fit here; the asterisk keys mean nothing in this window.
        if (event->key() != Qt::Key_Asterisk)
            BestFitClick();
        break;
    case viewers::ViewerAction::ZoomIn:
        BntZoomInClick();
        break;
    case viewers::ViewerAction::ZoomOut:
        BntZoomOutClick();
        break;
    case viewers::ViewerAction::Percent:
        // Nothing changes if the pane is already at that percentage (within 1e-9); otherwise the
        // picture's middle is centred, not the current view point.
        if (std::abs(ImageEn1->Zoom() - k.percent) > 1e-9) {
            const QPointF centre(ImageEn1->Bitmap().width() / 2.0, ImageEn1->Bitmap().height() / 2.0);
            CentreOn(ImageEn1, centre, k.percent);
        }
        break;
    case viewers::ViewerAction::Close:
        reject();
        break;
    default:
        break;
    }
}

void TMyFullPreview::MouseDown(Qt::MouseButton button) {
    // The middle button closes the window, as a double click does.
    if (button == Qt::MiddleButton)
        reject();
}

void TMyFullPreview::ShowOverlay(bool show) {
    if (show) {
        // The overlay takes the right pane's zoom and position at the moment of the press; being
        // outside Sync, it does not follow later changes while shown.
        ImageEn3->SetZoom(ImageEn2->Zoom());
        ImageEn3->SetViewXY(ImageEn2->ViewX(), ImageEn2->ViewY());
        ImageEn3->show();
        ImageEn3->raise();
        // The tooltip is cleared so that it does not cover the comparison; the next mouse move
        // over a pane restores it in eventFilter.
        BntOverPreview->setToolTip(QString());
    } else {
        ImageEn3->hide();
    }
}

void TMyFullPreview::LayoutPanel1() {
    const int w = Panel1->width();
    // The close button is 70 wide, so placing it at w - 80 leaves 10 pixels on its right.
    BntClose->move(w - 80, (kPanel1Height - BntClose->height()) / 2);
    Tip1->adjustSize();
    Tip2->adjustSize();
    // Tip1 sits above the strip's middle line and Tip2 below it, both right-aligned 10 pixels left
    // of the close button.
    Tip1->move(BntClose->x() - 10 - Tip1->width(), kPanel1Height / 2 - Tip1->height());
    Tip2->move(Tip1->x(), kPanel1Height / 2);
    ControlPanel->adjustSize();
    ControlPanel->move((w - ControlPanel->width()) / 2, (kPanel1Height - ControlPanel->height()) / 2);
}

void TMyFullPreview::LayoutPanel3() {
    const int w = Panel3->width(), h = Panel3->height();
    // The width is split into two equal panes after a 1-pixel border. For w = 1920, paneW = 959,
    // the left pane starts at x = 1 and the right at x = 960. Both sizes are kept at least 1 so
    // that a tiny window still gives valid geometry.
    const int paneW = std::max((w - 2) / 2, 1), paneH = std::max(h - kTitleBand, 1);
    // The titles and the zoom share the band above the panes.
    ImageEn1->setGeometry(1, kTitleBand, paneW, paneH);
    ImageEn2->setGeometry(1 + paneW, kTitleBand, paneW, paneH);
    // The overlay takes exactly the left pane's rectangle, so it covers it when shown.
    ImageEn3->setGeometry(ImageEn1->geometry());
    LabelLeft->adjustSize();
    LabelRight->adjustSize();
    LabelLeft->move(1 + (paneW - LabelLeft->width()) / 2, 1);
    LabelRight->move(1 + paneW + (paneW - LabelRight->width()) / 2, 1);
    UpdateZoomLabel();
}

void TMyFullPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Activate();
}

bool TMyFullPreview::eventFilter(QObject* watched, QEvent* event) {
    Guarded([&] {
        if (watched == Panel1 && event->type() == QEvent::Resize)
            LayoutPanel1();
        else if (watched == Panel3 && event->type() == QEvent::Resize)
            LayoutPanel3();
        else if (event->type() == QEvent::MouseMove) {
            // A mouse move over either pane restores the comparison hint and gives that pane
            // keyboard focus, so keys go to the pane under the pointer.
            for (ImageView* v : {ImageEn1, ImageEn2})
                if (watched == v->viewport()) {
                    BntOverPreview->setToolTip(Lines(kOverPreviewHint));
                    v->setFocus();
                }
        }
    });
    // The filter never consumes an event: it only reacts, then passes each event on.
    return QDialog::eventFilter(watched, event);
}

} // namespace zc

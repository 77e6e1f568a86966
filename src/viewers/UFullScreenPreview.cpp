/*
 * Shows one picture in a frameless, top-most dialog covering the given screen rectangle, using an
 * image view in pan mode. It adds keyboard and wheel zooming and scrolling, a magnifier lens that
 * follows the pointer while the left button is held, and an information panel that slides in from
 * the right edge. The view's input signals are forwarded to handler methods, which keep
 * buttonDown_, panning_, magnifying_ and infoShown_, and UpdateCursor picks the pointer shape from
 * that state. An enlarged copy of the bitmap for the lens is made on first use and dropped when a
 * new file loads or the lens settings change. A middle press, a right release, a double click or
 * the Close key all reject the dialog.
 */
#include "viewers/UFullScreenPreview.h"

#include "platform/PlatformApi.h"
#include "settings/UProgramSettings.h"
#include "util/Guarded.h"
#include "view/Cursors.h"
#include "view/ImageView.h"
#include "view/UZoomSteps.h"
#include "viewers/ViewerLens.h"
#include "viewers/ViewerTexts.h"
#include "viewers/ViewerZoom.h"

#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace zc {

namespace {

constexpr QRgb kFormColour = 0x3A3A3A; // RGB 58, 58, 58
constexpr QRgb kViewColour = 0x313131; // RGB 49, 49, 49
constexpr int kEdgeZone = 5;           // the information panel answers this close to the edge
constexpr int kInfoWidth = 300;
constexpr int kInfoHeight = 360;

// Row captions of the file page. ShowFileInfo and FileInfoLines pair them with the labels by
// index, so their order must match the values array in ShowFileInfo.
const char* const kInfoCaptions[] = {"文件名:", "位置:", "类型:", "大小:", "日期时间:", "品质:"};

// Restores the pointer's look however the build of the lens ends.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(CursorById(crHourGlass)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TFullScreenPreview::TFullScreenPreview(QWidget* parent, const QRect& screen)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FullScreenPreview"));
    setWindowTitle(QStringLiteral("全屏预览"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(kFormColour));
    setPalette(pal);
    setAutoFillBackground(true);
    setGeometry(screen);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ImageEn = new ImageView(this);
    ImageEn->setObjectName(QStringLiteral("ImageEn"));
    ImageEn->setFrameShape(QFrame::NoFrame);
    ImageEn->SetBackground(QColor(kViewColour));
    ImageEn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageEn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Pan is the resting mode; holding Ctrl switches to ZoomRect until Ctrl is released.
    ImageEn->SetMode(ImageView::MouseMode::Pan);
    ImageEn->DraftWhileShrinking = true;
    layout->addWidget(ImageEn);

    connect(ImageEn, &ImageView::ViewKeyDown, this,
            [this](QKeyEvent* e) { Guarded([&] { ViewKeyDown(e); }); });
    connect(ImageEn, &ImageView::ViewKeyUp, this, [this](QKeyEvent* e) { Guarded([&] { ViewKeyUp(e); }); });
    connect(ImageEn, &ImageView::ViewWheel, this,
            [this](int d, Qt::KeyboardModifiers m, QPoint p) { Guarded([&] { ViewWheel(d, m, p); }); });
    connect(ImageEn, &ImageView::ViewMouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
                Guarded([&] { ViewMouseDown(b, m, p); });
            });
    connect(ImageEn, &ImageView::ViewMouseMove, this,
            [this](Qt::MouseButtons b, Qt::KeyboardModifiers m, QPoint p) {
                Guarded([&] { ViewMouseMove(b, m, p); });
            });
    connect(ImageEn, &ImageView::ViewMouseUp, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
                Guarded([&] { ViewMouseUp(b, m, p); });
            });
    // A double click anywhere on the view closes the preview.
    connect(ImageEn, &ImageView::ViewDblClick, this, [this](QPoint) { Guarded([&] { reject(); }); });
    // The cursor depends on the zoom, so it is chosen again after each view change.
    connect(ImageEn, &ImageView::ViewChange, this, [this] { Guarded([&] { UpdateCursor(); }); });

    // The lens is a child of the viewport, so the view positions passed to MoveLens are its own
    // coordinates.
    Lens = new TLensPanel(ImageEn->viewport());

    // The panel is not part of the layout; PlaceInfoPanel and slide_ position it by hand.
    InfoPanel = new QFrame(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setAutoFillBackground(true);
    InfoPanel->resize(kInfoWidth, kInfoHeight);
    auto* infoLayout = new QVBoxLayout(InfoPanel);
    InfoTabs = new QTabWidget(InfoPanel);
    infoLayout->addWidget(InfoTabs);
    auto* filePage = new QWidget(InfoTabs);
    auto* form = new QFormLayout(filePage);
    for (const char* caption : kInfoCaptions) {
        auto* value = new QLabel(filePage);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // One label per caption, in the same order as the captions.
        infoValues_.append(value);
        form->addRow(QString::fromUtf8(caption), value);
    }
    InfoTabs->addTab(filePage, QStringLiteral("文件信息"));
    // The name column is filled once here; the value column is filled for each file by
    // ShowFileInfo.
    ExifGrid = new QTableWidget(viewers::kExifRows, 2, InfoTabs);
    ExifGrid->setObjectName(QStringLiteral("ExifGrid"));
    ExifGrid->horizontalHeader()->hide();
    ExifGrid->verticalHeader()->hide();
    ExifGrid->setColumnWidth(0, 100);
    ExifGrid->setColumnWidth(1, 187);
    ExifGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < viewers::kExifRows; ++row) {
        ExifGrid->setItem(row, 0,
                          new QTableWidgetItem(QString::fromLatin1(viewers::ExifRowNames()[size_t(row)])));
        ExifGrid->setItem(row, 1, new QTableWidgetItem);
    }
    InfoTabs->addTab(ExifGrid, QStringLiteral("EXIF"));
    InfoPanel->hide();
    slide_ = std::make_unique<QPropertyAnimation>(InfoPanel, "pos");
    slide_->setDuration(150);
    // Once a slide-out finishes, the panel is hidden. If it was shown again meanwhile, infoShown_
    // keeps it visible.
    connect(slide_.get(), &QPropertyAnimation::finished, this, [this] {
        if (!infoShown_)
            InfoPanel->hide();
    });

    ReadLensSettings();
}

TFullScreenPreview::~TFullScreenPreview() {
    // Releases the pointer if the lens left it confined.
    if (pointerConfined_)
        Guarded([] { platform::Platform().ReleasePointer(); });
}

void TFullScreenPreview::LoadImage(const ViewedFile& file) {
    file_ = file;
    // A new file makes any enlarged lens copy stale.
    lensImage_ = QImage();
    lensReady_ = false;
    if (file.image.isNull())
        ImageEn->Clear();
    else
        ImageEn->SetImage(file.image);
    // The view holds its own copy; a second one here would double the memory of a big picture.
    file_.image = QImage();
    // Settings come with each file, so the lens settings are read again.
    ReadLensSettings();
    ShowFileInfo();
}

bool TFullScreenPreview::IsEmpty() const {
    return ImageEn->Bitmap().isNull();
}

double TFullScreenPreview::FillZoom() const {
    const QImage& b = ImageEn->Bitmap();
    // With no picture, 100 is returned.
    if (b.isNull())
        return 100;
    const QSize v = ImageEn->viewport()->size();
    return StretchFitZoom(b.width(), b.height(), ZoomArea{v.width(), v.height(), 0, 0});
}

double TFullScreenPreview::FitZoom() const {
    const QImage& b = ImageEn->Bitmap();
    const QSize v = ImageEn->viewport()->size();
    return zc::FitZoom(b.width(), b.height(), ZoomArea{v.width(), v.height(), 0, 0});
}

double TFullScreenPreview::NextZoomUp() const {
    // The zoom steps are taken relative to the fit zoom.
    return NextZoomIn(ImageEn->Zoom(), FitZoom());
}

double TFullScreenPreview::NextZoomDown() const {
    return NextZoomOut(ImageEn->Zoom(), FitZoom());
}

void TFullScreenPreview::ZoomToFit() {
    // Before the first show the view has no size yet: fit again once it has.
    fitOnShow_ = !isVisible();
    ZoomTo(FitZoom());
}

void TFullScreenPreview::ZoomTo(double zoom) {
    ImageEn->SetZoom(zoom);
    // The cursor shape depends on the zoom.
    UpdateCursor();
}

void TFullScreenPreview::ScrollBy(int dx, int dy) {
    ImageEn->SetViewXY(ImageEn->ViewX() + dx, ImageEn->ViewY() + dy);
}

void TFullScreenPreview::ReadLensSettings() {
    const TProgramSettings defaults;
    // Defaults are used when the file carries no settings.
    const TProgramSettings& s = file_.settings ? *file_.settings : defaults;
    const double ratio = viewers::ConfiguredLensRatio(s.MagnifierRatio);
    // A change of ratio or smoothing discards the enlarged copy, because it was built with the old
    // values.
    if (ratio != configuredRatio_ || s.SmoothMagnifier != smooth_) {
        lensImage_ = QImage();
        lensReady_ = false;
    }
    configuredRatio_ = ratio;
    smooth_ = s.SmoothMagnifier;
    lensEdge_ = viewers::LensEdge(s.MagnifierSize);
    lensShape_ = s.MagnifierShape;
}

void TFullScreenPreview::UpdateCursor() {
    // While the lens is showing, it manages the pointer itself.
    if (magnifying_)
        return;
    // ZoomRect mode wins, then an active pan. Otherwise the magnifier is shown when the picture
    // fits and the open hand when it does not.
    if (ImageEn->Mode() == ImageView::MouseMode::ZoomRect)
        ImageEn->SetViewCursor(crCross);
    else if (panning_)
        ImageEn->SetViewCursor(crCloseHand);
    else
        ImageEn->SetViewCursor(viewers::ImageFits(ImageEn->Zoom(), FillZoom()) ? crMagnifier : crOpenHand);
}

void TFullScreenPreview::ViewKeyDown(QKeyEvent* event) {
    // Ctrl switches to rectangle zoom only while it is held; ViewKeyUp switches back.
    if (event->key() == Qt::Key_Control) {
        ImageEn->SetMode(ImageView::MouseMode::ZoomRect);
        UpdateCursor();
        return;
    }
    const viewers::ViewerKey k = viewers::KeyAction(event->key(), event->modifiers());
    switch (k.action) {
    case viewers::ViewerAction::ZoomIn:
        ZoomTo(NextZoomUp());
        break;
    case viewers::ViewerAction::ZoomOut:
        ZoomTo(NextZoomDown());
        break;
    case viewers::ViewerAction::Fit:
        ZoomToFit();
        break;
    case viewers::ViewerAction::Actual:
        ZoomTo(100);
        break;
    case viewers::ViewerAction::Percent:
        ZoomTo(k.percent);
        break;
    case viewers::ViewerAction::PageUp:
        // A page moves 500 view pixels and an arrow key moves 60.
        ScrollBy(0, -500);
        break;
    case viewers::ViewerAction::PageDown:
        ScrollBy(0, 500);
        break;
    case viewers::ViewerAction::Left:
        ScrollBy(-60, 0);
        break;
    case viewers::ViewerAction::Right:
        ScrollBy(60, 0);
        break;
    case viewers::ViewerAction::Up:
        ScrollBy(0, -60);
        break;
    case viewers::ViewerAction::Down:
        ScrollBy(0, 60);
        break;
    case viewers::ViewerAction::Close:
        reject();
        break;
    case viewers::ViewerAction::Settings:
        OpenSettings();
        break;
    case viewers::ViewerAction::None:
        break;
    }
}

void TFullScreenPreview::ViewKeyUp(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control) {
        ImageEn->SetMode(ImageView::MouseMode::Pan);
        UpdateCursor();
    }
}

void TFullScreenPreview::OpenSettings() {
    if (!file_.openSettings)
        return;
    // The settings dialog has to come up over this top-most window. The native window's
    // flags change in place; the widget's own would re-create the window, which hides it
    // and so ends the modal loop the viewer runs in.
    QWindow* window = windowHandle();
    if (window)
        window->setFlags(window->flags() & ~Qt::WindowStaysOnTopHint);
    // Restores the top-most flag when the function ends, on every way out.
    struct Restore {
        QWindow* window;
        ~Restore() {
            if (window)
                window->setFlags(window->flags() | Qt::WindowStaysOnTopHint);
        }
    } restore{window};
    file_.openSettings();
    // The preview is brought back to the front and activated once the settings dialog closes.
    raise();
    activateWindow();
    // The settings may have changed the lens.
    ReadLensSettings();
}

void TFullScreenPreview::ViewWheel(int delta, Qt::KeyboardModifiers mods, QPoint) {
    // The wheel zooms with Ctrl held, when the file carries no settings, or when MouseWheelZoom is
    // set. Otherwise it scrolls 100 pixels, upward for a positive delta.
    const bool zoom = (mods & Qt::ControlModifier) || !file_.settings || file_.settings->MouseWheelZoom;
    if (zoom)
        ZoomTo(delta > 0 ? NextZoomUp() : NextZoomDown());
    else
        ScrollBy(0, delta > 0 ? -100 : 100);
}

void TFullScreenPreview::ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
    // A middle press closes the preview.
    if (button == Qt::MiddleButton) {
        reject();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    buttonDown_ = true;
    // A press hides the info panel, and buttonDown_ keeps it from sliding in until the button is
    // released.
    SlideInfoPanel(false);
    // The lens starts only in Pan mode, when LensMayStart allows it and the press lands on the
    // visible picture. Any other left press in Pan mode starts a plain pan.
    if (ImageEn->Mode() == ImageView::MouseMode::Pan &&
        viewers::LensMayStart(configuredRatio_, ImageEn->Zoom(), FillZoom()) &&
        ImageRectOnView().contains(pos)) {
        StartLens(pos);
    } else if (ImageEn->Mode() == ImageView::MouseMode::Pan) {
        panning_ = true;
        UpdateCursor();
    }
}

void TFullScreenPreview::ViewMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPoint pos) {
    // Moving the pointer over the active window gives the view focus, so keys reach it.
    if (QApplication::activeWindow() == this && !ImageEn->hasFocus())
        ImageEn->setFocus();
    // While the lens is showing, moves only drive the lens.
    if (magnifying_) {
        MoveLens(pos);
        return;
    }
    // With no button held, the panel slides in when the pointer reaches a kEdgeZone-wide strip at
    // the right edge and slides out once the pointer leaves the panel's area. For example, with a
    // 1920×1080 window and a 300×360 panel, y is 360, the strip covers x 1915–1919 and the panel
    // covers x 1620–1919.
    if (!buttons) {
        const QPoint p = ImageEn->viewport()->mapTo(this, pos);
        const int y = (height() - InfoPanel->height()) / 2;
        const QRect zone(width() - kEdgeZone, y, kEdgeZone, InfoPanel->height());
        const QRect shown(width() - InfoPanel->width(), y, InfoPanel->width(), InfoPanel->height());
        if (zone.contains(p))
            SlideInfoPanel(true);
        else if (infoShown_ && !shown.contains(p))
            SlideInfoPanel(false);
        UpdateCursor();
    }
}

void TFullScreenPreview::ViewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
    // A right release closes the preview.
    if (button == Qt::RightButton) {
        reject();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    buttonDown_ = false;
    panning_ = false;
    if (magnifying_)
        StopLens();
    UpdateCursor();
}

QRect TFullScreenPreview::ImageRectOnView() const {
    const QImage& b = ImageEn->Bitmap();
    const QPointF tl(ImageEn->XBmp2Scr(0), ImageEn->YBmp2Scr(0));
    const QPointF br(ImageEn->XBmp2Scr(b.width()), ImageEn->YBmp2Scr(b.height()));
    // The picture's rectangle in view coordinates, clipped to the viewport. It is empty when the
    // picture lies entirely out of view.
    return QRectF(tl, br).toAlignedRect().intersected(ImageEn->viewport()->rect());
}

void TFullScreenPreview::PrepareLensImage() {
    const QImage& b = ImageEn->Bitmap();
    // The pixel count is multiplied in 64 bits, so a large picture cannot overflow int.
    lensRatio_ = viewers::LensRatio(qint64(b.width()) * b.height(), configuredRatio_, ImageEn->Zoom());
    // At a ratio of 1 or less the lens reads the bitmap itself and no copy is made.
    if (lensRatio_ <= 1) {
        // The picture itself serves, alpha or not: the lens paints it over its grey.
        lensImage_ = QImage();
        return;
    }
    // The copy is kept while its width matches the ratio. For example, a picture 4000 wide at
    // ratio 1.5 needs a copy 6000 wide.
    if (lensReady_ && lensImage_.width() == int(std::lround(b.width() * lensRatio_)))
        return;
    const BusyCursor busy;
    lensImage_ =
        b.scaled(QSize(int(std::lround(b.width() * lensRatio_)), int(std::lround(b.height() * lensRatio_))),
                 Qt::IgnoreAspectRatio, smooth_ ? Qt::SmoothTransformation : Qt::FastTransformation);
    // scaled() gives a null image when it fails, and the ratio then drops back to 1.
    lensReady_ = !lensImage_.isNull();
    // Short of memory for the enlarged copy, the lens still works at 1:1.
    if (!lensReady_)
        lensRatio_ = 1;
}

void TFullScreenPreview::StartLens(QPoint pos) {
    magnifying_ = true;
    PrepareLensImage();
    // Shape 0 is a rectangle, 1 is rounded, and any other value is an ellipse.
    const TLensPanel::Shape shape = lensShape_ == 0   ? TLensPanel::Shape::Rectangle
                                    : lensShape_ == 1 ? TLensPanel::Shape::Rounded
                                                      : TLensPanel::Shape::Ellipse;
    Lens->SetGeometryFor(lensEdge_, ImageEn->viewport()->rect(), shape);
    const QRect onScreen(ImageEn->viewport()->mapToGlobal(ImageRectOnView().topLeft()),
                         ImageRectOnView().size());
    // Confines the pointer to the picture's visible rectangle in global coordinates.
    // pointerConfined_ records whether that worked, so the pointer is only released when it was
    // confined.
    pointerConfined_ = platform::Platform().ConfinePointer(onScreen);
    MoveLens(pos);
}

void TFullScreenPreview::MoveLens(QPoint pos) {
    // Outside the picture, the lens is hidden, the pointer is shown and released, and magnifying_
    // stays set until the button is released.
    if (!ImageRectOnView().contains(pos)) {
        Lens->hide();
        if (pointerHidden_)
            ImageEn->viewport()->unsetCursor(), pointerHidden_ = false;
        if (pointerConfined_)
            platform::Platform().ReleasePointer(), pointerConfined_ = false;
        ImageEn->SetViewCursor(ImageEn->ViewCursor());
        return;
    }
    if (!pointerHidden_) {
        ImageEn->viewport()->setCursor(Qt::BlankCursor);
        pointerHidden_ = true;
    }
    const double s = ImageEn->Zoom() / 100.0;
    // The same view-to-bitmap conversion that the view uses, giving the picture point under the
    // pointer.
    const QPointF imagePoint((pos.x() - ImageEn->XBmp2Scr(0)) / s, (pos.y() - ImageEn->YBmp2Scr(0)) / s);
    Lens->MoveTo(pos);
    // When the lens fills the view, it is anchored at the pointer; otherwise at its own centre.
    const QPoint anchor = Lens->FillsView() ? pos : QPoint(Lens->width() / 2, Lens->height() / 2);
    // Above a ratio of 1 the lens reads the enlarged copy; otherwise it reads the bitmap at 1:1.
    const QImage* source = lensRatio_ > 1 ? &lensImage_ : &ImageEn->Bitmap();
    Lens->ShowAt(source, lensRatio_ > 1 ? lensRatio_ : 1.0, imagePoint, anchor);
}

void TFullScreenPreview::StopLens() {
    magnifying_ = false;
    Lens->hide();
    if (pointerConfined_)
        platform::Platform().ReleasePointer(), pointerConfined_ = false;
    pointerHidden_ = false;
    ImageEn->SetViewCursor(ImageEn->ViewCursor());
}

void TFullScreenPreview::ShowFileInfo() {
    const viewers::FileInfoTexts t = viewers::FormatFileInfo(file_.fileName, ImageEn->Bitmap().size(),
                                                             file_.fileBytes, file_.fileDate, file_.params);
    // The order must match kInfoCaptions, because the loop pairs the entries with the labels by
    // index.
    const QString values[] = {t.name, t.folder, t.type, t.size, t.date, t.quality};
    for (int i = 0; i < infoValues_.size(); ++i)
        infoValues_[i]->setText(values[i]);
    const auto exif = viewers::ExifRowValues(file_.params.exif);
    for (int row = 0; row < viewers::kExifRows; ++row)
        ExifGrid->item(row, 1)->setText(exif[size_t(row)].isEmpty() && !file_.params.exif.present
                                            ? QStringLiteral("N/A")
                                            : exif[size_t(row)]);
}

QStringList TFullScreenPreview::FileInfoLines() const {
    QStringList lines;
    for (int i = 0; i < infoValues_.size(); ++i)
        lines << QString::fromUtf8(kInfoCaptions[i]) + infoValues_[i]->text();
    return lines;
}

void TFullScreenPreview::PlaceInfoPanel() {
    const int y = (height() - InfoPanel->height()) / 2;
    // A shown panel sits flush inside the right edge and a hidden one just beyond it, vertically
    // centred in both cases. Called on every resize.
    InfoPanel->move(infoShown_ ? width() - InfoPanel->width() : width(), y);
}

void TFullScreenPreview::SlideInfoPanel(bool in) {
    // Nothing happens when the panel is already in the requested state, and it never slides in
    // while the button is held.
    if (in == infoShown_ || (in && buttonDown_))
        return;
    infoShown_ = in;
    const int y = (height() - InfoPanel->height()) / 2;
    slide_->stop();
    // A visible panel slides from where it currently is, so reversing a slide does not jump.
    slide_->setStartValue(InfoPanel->isVisible() ? InfoPanel->pos() : QPoint(width(), y));
    slide_->setEndValue(QPoint(in ? width() - InfoPanel->width() : width(), y));
    InfoPanel->show();
    InfoPanel->raise();
    slide_->start();
}

void TFullScreenPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Carries out the fit that ZoomToFit deferred because the view had no size yet.
    if (fitOnShow_) {
        fitOnShow_ = false;
        ZoomTo(FitZoom());
    }
    raise();
    activateWindow();
    // The view takes focus so key presses reach ViewKeyDown.
    ImageEn->setFocus();
    UpdateCursor();
}

void TFullScreenPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceInfoPanel();
}

} // namespace zc

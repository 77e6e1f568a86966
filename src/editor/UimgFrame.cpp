/*
 * Hosts the editor's view, tool bar, menus and three-part status bar, and carries out the editing
 * commands on the view's image. View signals drive the status read-outs and the enabled state of
 * every command. The mouse and key handlers implement right-drag panning, context menus and the
 * zoom and scroll keys. Most image commands run through Command, which catches errors and releases
 * any update locks left behind. OpenImageFile reads a file on a worker while a wait dialog keeps
 * the window responsive, then installs the image with empty undo and redo histories.
 */
#include "editor/UimgFrame.h"
#include "settings/UTextBoardSettings.h"

#include "editor/EditorGeometry.h"
#include "editor/EditorImageLoader.h"
#include "editor/UMainWin.h"
#include "output/DeliverCapture.h"
#include "util/Guarded.h"
#include "view/Cursors.h"
#include "view/ResponsiveWait.h"
#include "view/UZoomSteps.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zc {

namespace {

// Low byte is red, then green, then blue. For example, 0x00FF8000 gives QColor(0, 128, 255).
QColor FromTColor(TColor c) {
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

} // namespace

TimgFrame::TimgFrame(EditorContext ctx, QWidget* parent)
    : QWidget(parent), ctx_(CompleteEditorContext(std::move(ctx))) {
    setObjectName("imgFrame");
    settings_ = ctx_.Settings;
    // Without shared settings, the frame owns a default set, so every later settings_ access has a
    // target.
    if (!settings_) {
        ownSettings_ = std::make_unique<TProgramSettings>();
        settings_ = ownSettings_.get();
    }
    ImageExtensions = codecs::ImageExtensions();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildMenus();
    BuildToolbar();
    auto* panel1 = new QFrame(this);
    panel1->setObjectName("Panel1");
    panel1->setFrameShape(QFrame::Panel);
    panel1->setFrameShadow(QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    ImageEn = new ImageView(panel1);
    ImageEn->setObjectName("ImageEn");
    panelLayout->addWidget(ImageEn);
    layout->addWidget(panel1, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    // These are the minimum widths of the size, zoom and selection panels. The text-based widths
    // below can only raise them.
    const int widths[3] = {110, 90, 120};
    // Wide enough for the largest picture's read-outs from the start, so that the labels do
    // not jump; a longer text still widens its label rather than being cut.
    const QString widest[3] = {StatusSizeText(65535, 65535), StatusZoomText(6400),
                               StatusSelectionText(true, 0, 0, 65534, 65534)};
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(StatusBar);
        statusPanels_[i]->setAlignment(Qt::AlignCenter);
        // The 12 extra pixels leave room around the centred text.
        const int needed = statusPanels_[i]->fontMetrics().horizontalAdvance(widest[i]) + 12;
        statusPanels_[i]->setMinimumWidth(std::max(widths[i], needed));
        StatusBar->addWidget(statusPanels_[i]);
    }
    layout->addWidget(StatusBar);
    BuildPopups();

    CheckerTimer = new QTimer(this);
    CheckerTimer->setObjectName("CheckerTimer");
    CheckerTimer->setInterval(500);
    connect(CheckerTimer, &QTimer::timeout, this, [this] { Guarded([&] { CheckerTimerTimer(); }); });

    // The view's settings beyond its defaults.
    ImageEn->SetBackground(FromTColor(settings_->EditorBackgroundColor));
    ImageEn->OutsideBrightness = 0.7;
    // IsModified reads the processor's undo count, so it relies on undo steps being recorded as
    // the image changes.
    ImageEn->Proc().AutoUndo = true;
    connect(ImageEn, &ImageView::ViewChange, this, [this] {
        Guarded([&] {
            UpdateStatusBar();
            UpdateViewCursor();
        });
    });
    // The commands follow what they depend on at once, so shortcuts, tool bar and menus
    // agree without a menu having been opened first.
    connect(ImageEn, &ImageView::ImageChange, this, [this] {
        Guarded([&] {
            UpdateStatusBar();
            UpdateCommandStates();
        });
    });
    connect(ImageEn, &ImageView::SelectionChange, this, [this] {
        Guarded([&] {
            UpdateStatusBar();
            UpdateCommandStates();
        });
    });
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this,
                [this] { Guarded([&] { UpdateCommandStates(); }); });
    connect(ImageEn, &ImageView::SelectionChanging, this, [this] { Guarded([&] { UpdateStatusBar(); }); });
    connect(ImageEn, &ImageView::ViewMouseDown, this, &TimgFrame::OnMouseDown);
    connect(ImageEn, &ImageView::ViewMouseMove, this, &TimgFrame::OnMouseMove);
    connect(ImageEn, &ImageView::ViewMouseUp, this, &TimgFrame::OnMouseUp);
    connect(ImageEn, &ImageView::ViewDblClick, this, &TimgFrame::OnDblClick);
    connect(ImageEn, &ImageView::ViewWheel, this,
            [this](int delta, Qt::KeyboardModifiers mods, QPoint) { OnWheel(delta, mods); });
    connect(ImageEn, &ImageView::ViewKeyDown, this, &TimgFrame::OnKeyDown);
    connect(ImageEn, &ImageView::ViewKeyUp, this, &TimgFrame::OnKeyUp);

    // Cursors, the select mode and the buttons that fit the screen.
    ctx_.LoadCursors();
    // A stored mode outside 0..3 falls back to 1, the rectangle selection.
    if (settings_->SelectMode < 0 || settings_->SelectMode > 3)
        settings_->SelectMode = 1;
    ApplySelectMode();
    MouseIsDown = false;
    // Scroll bar thickness is used by FitZoom and StretchFitZoom to account for the space the bars
    // take. Both directions use the same extent.
    VScrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ImageEn);
    HScrollHeight = VScrollWidth;
    const int primaryWidth = ctx_.PrimaryScreen().width();
    // Narrow primary screens lose tool bar buttons: below 1024 pixels both resize and text, from
    // 1024 to 1279 only resize.
    if (primaryWidth < 1024) {
        Action("BntResize")->setVisible(false);
        Action("BntText")->setVisible(false);
    } else if (primaryWidth < 1280) {
        Action("BntResize")->setVisible(false);
    }
    UpdateStatusBar();
    UpdateCommandStates();
}

TimgFrame::~TimgFrame() = default;

void TimgFrame::Inform(const QString& text) {
    ctx_.Inform(text);
}

// Records the view's lock count before the body runs and unlocks back to it afterwards. A body
// that returns or throws between LockUpdate and UnlockUpdate therefore never leaves the view
// frozen. Out-of-memory errors become a message to the user, and any other exception is logged.
void TimgFrame::Command(const std::function<void()>& body) {
    const int lock = ImageEn->LockCount();
    try {
        body();
    } catch (const imaging::ImageAllocError&) {
        Guarded([&] { Inform(QStringLiteral("内存不足，无法处理这个图象。")); });
    } catch (...) {
        LogCaught();
    }
    while (ImageEn->LockCount() > lock)
        ImageEn->UnlockUpdate();
}

// A throw from the context leaves the answer false, so a clipboard failure only disables paste.
bool TimgFrame::ClipboardHasImage() const {
    bool has = false;
    Guarded([&] { has = ctx_.ClipboardHasImage(); });
    return has;
}

// ---- select modes and the cursor ----

void TimgFrame::ApplySelectMode() {
    static const char* const kCaptions[4] = {"拖动", "矩形", "圆形", "手绘"};
    static const ImageView::MouseMode kModes[4] = {
        ImageView::MouseMode::Pan, ImageView::MouseMode::SelectRect, ImageView::MouseMode::SelectEllipse,
        ImageView::MouseMode::SelectPolygon};
    const int m = std::clamp(settings_->SelectMode, 0, 3);
    ImageEn->SetMode(kModes[m]);
    if (SelectModeButton) {
        SelectModeButton->setText(QString::fromUtf8(kCaptions[m]));
        // Tool bar icons 13 to 16 follow the order of the four modes.
        SelectModeButton->setProperty("ImageIndex", 13 + m);
    }
    UpdateViewCursor();
}

void TimgFrame::SetSelectMode(int mode) {
    Guarded([&] {
        settings_->SelectMode = mode;
        ApplySelectMode();
    });
}

void TimgFrame::UpdateViewCursor() {
    if (MouseIsDown)
        return;
    int id = kCursorCross;
    switch (ImageEn->Mode()) {
    case ImageView::MouseMode::Pan:
        // In pan mode the cursor is the plain arrow while the zoom is at or below the stretch-fit
        // zoom. There is nothing to drag then. The small epsilon absorbs floating-point rounding.
        id = StretchFitZoom() + 0.00001 >= ImageEn->Zoom() ? kCursorDefault : crOpenHand;
        break;
    case ImageView::MouseMode::SelectPolygon:
        id = crFreeHand;
        break;
    default:
        id = kCursorCross;
        break;
    }
    // Sets the cursor only on change, since this runs on every mouse move.
    if (ImageEn->ViewCursor() != id)
        ImageEn->SetViewCursor(id);
}

// ---- zoom ----

double TimgFrame::FitZoom() const {
    const QImage& b = ImageEn->Bitmap();
    return zc::FitZoom(b.width(), b.height(),
                       {ImageEn->width(), ImageEn->height(), VScrollWidth, HScrollHeight});
}

double TimgFrame::StretchFitZoom() const {
    const QImage& b = ImageEn->Bitmap();
    return zc::StretchFitZoom(b.width(), b.height(),
                              {ImageEn->width(), ImageEn->height(), VScrollWidth, HScrollHeight});
}

void TimgFrame::ZoomAboutCentre(double zoom) {
    // Zooms about the viewport centre, so the part of the image in the middle stays there. An
    // equal zoom is skipped.
    if (zoom != ImageEn->Zoom())
        ImageEn->ZoomAt(ImageEn->viewport()->width() / 2, ImageEn->viewport()->height() / 2, zoom);
}

void TimgFrame::ZoomIn() {
    Guarded([&] { ZoomAboutCentre(NextZoomIn(ImageEn->Zoom(), FitZoom())); });
}

void TimgFrame::ZoomOut() {
    Guarded([&] { ZoomAboutCentre(NextZoomOut(ImageEn->Zoom(), FitZoom())); });
}

void TimgFrame::ZoomToFit() {
    Guarded([&] { ImageEn->SetZoom(FitZoom()); });
}

void TimgFrame::ZoomActualSizeClick() {
    Guarded([&] { ZoomAboutCentre(100); });
}

void TimgFrame::FitToWindowClick() {
    Guarded([&] { ImageEn->SetZoom(StretchFitZoom()); });
}

void TimgFrame::ZoomFixedClick(int percent) {
    Guarded([&] { ZoomAboutCentre(percent); });
}

void TimgFrame::ZoomToSelectionClick() {
    Command([&] {
        const QRect box = ImageEn->SelectionBox();
        if (!ImageEn->Selected() || box.width() < 2 || box.height() < 2)
            return;
        ImageEn->Deselect();
        QWidget* vp = ImageEn->viewport();
        ImageEn->LockUpdate();
        ImageEn->SetZoom(ZoomToShow(box.width(), box.height(), vp->width(), vp->height()));
        const double s = ImageEn->Zoom() / 100.0;
        // Centres the selection after zooming. The view offset is the selection's centre scaled by
        // the zoom, minus half the viewport. For example, left 100 and width 200 at 200% put the
        // centre at 400, and with a 600-pixel viewport ViewX becomes 100.
        ImageEn->SetViewXY(int(std::lround((box.left() + box.width() / 2.0) * s - vp->width() / 2.0)),
                           int(std::lround((box.top() + box.height() / 2.0) * s - vp->height() / 2.0)));
        ImageEn->UnlockUpdate();
    });
}

void TimgFrame::ApplyZoomRule(qint64 pixelsBefore) {
    const QImage& b = ImageEn->Bitmap();
    // When the pixel count changed and the zoom is not 100%, returns to actual size. A 1024×768
    // image at 50% replaced by 800×600 goes to 100%. A same-count swap such as 800×600 to 600×800
    // keeps its zoom.
    if (qint64(b.width()) * b.height() != pixelsBefore && ImageEn->Zoom() != 100)
        ZoomAboutCentre(100);
}

// ---- mouse, wheel, keys ----

void TimgFrame::OnWheel(int delta, Qt::KeyboardModifiers mods) {
    Guarded([&] {
        // Ctrl, or the mouse-wheel-zoom setting, makes the wheel zoom. Otherwise each event
        // scrolls 100 pixels vertically, whatever the size of delta.
        if ((mods & Qt::ControlModifier) || settings_->MouseWheelZoom) {
            delta > 0 ? ZoomIn() : ZoomOut();
        } else {
            ImageEn->SetViewY(ImageEn->ViewY() + (delta > 0 ? -100 : 100));
        }
    });
}

void TimgFrame::OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
    Guarded([&] {
        // The polygon point count at the press is compared in OnMouseUp to spot a click that
        // removed points.
        PolygonPointsAtDown = ImageEn->PolygonPointCount();
        MouseIsDown = true;
        if (button == Qt::RightButton) {
            // A right press records the pointer and view position as the anchor of a drag pan.
            PanStartX = pos.x();
            PanStartY = pos.y();
            PanViewX = ImageEn->ViewX();
            PanViewY = ImageEn->ViewY();
            ImageEn->SetViewCursor(crCloseHand);
        }
    });
}

void TimgFrame::OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPoint pos) {
    Guarded([&] {
        if (!(buttons & (Qt::LeftButton | Qt::RightButton))) {
            MouseIsDown = false;
            // INT_MAX marks that no right-drag pan is in progress. It is reset whenever a move
            // arrives with neither button held.
            PanStartX = PanStartY = PanViewX = PanViewY = INT_MAX;
        }
        // Focus moves to the view so the zoom and scroll keys reach it, but only while the editor
        // window is active, so focus is not taken from other windows.
        if (window()->isActiveWindow() && !ImageEn->hasFocus())
            ImageEn->setFocus();
        if ((buttons & Qt::RightButton) && PanStartX != INT_MAX)
            ImageEn->SetViewXY(PanViewX + PanStartX - pos.x(), PanViewY + PanStartY - pos.y());
        UpdateViewCursor();
    });
}

void TimgFrame::OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
    Guarded([&] {
        MouseIsDown = false;
        const int sx = PanStartX, sy = PanStartY;
        PanStartX = PanStartY = PanViewX = PanViewY = INT_MAX;
        if (button == Qt::RightButton) {
            UpdateViewCursor();
            // A right release within 2 pixels of the press counts as a click and opens a menu. A
            // longer movement was a pan and opens nothing.
            if (sx != INT_MAX && std::abs(pos.x() - sx) <= 2 && std::abs(pos.y() - sy) <= 2) {
                QMenu* menu = PointerInSelection(pos.x(), pos.y()) ? SelectionPopUpMenu : PopupMenu1;
                // The general menu's enabled states are refreshed just before it appears.
                if (menu == PopupMenu1)
                    PopupMenu1Popup();
                menu->popup(ImageEn->viewport()->mapToGlobal(pos));
            }
        } else if (button == Qt::LeftButton && ImageEn->Mode() == ImageView::MouseMode::SelectPolygon) {
            const int n = ImageEn->PolygonPointCount();
            // In polygon mode, a left release that leaves a single point, where there were more at
            // the press, drops the selection.
            if (n == 1 && n < PolygonPointsAtDown)
                ImageEn->Deselect();
        }
    });
}

void TimgFrame::OnDblClick(QPoint pos) {
    Guarded([&] {
        if (PointerInSelection(pos.x(), pos.y()))
            BntCropClick();
    });
}

// Converts view coordinates to bitmap coordinates and tests them against the selection's inclusive
// bounding box. For an ellipse or polygon, this also counts the box corners.
bool TimgFrame::PointerInSelection(int x, int y) const {
    if (!ImageEn->Selected())
        return false;
    const QRect box = ImageEn->SelectionBox();
    const int bx = ImageEn->XScr2Bmp(x), by = ImageEn->YScr2Bmp(y);
    return bx >= box.left() && bx <= box.right() && by >= box.top() && by <= box.bottom();
}

void TimgFrame::OnKeyDown(QKeyEvent* e) {
    Guarded([&] {
        switch (e->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomIn();
            return;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            ZoomOut();
            return;
        case Qt::Key_0:
        case Qt::Key_Asterisk:
        case Qt::Key_Space:
            ZoomToFit();
            return;
        case Qt::Key_Slash:
        case Qt::Key_Question:
            ZoomActualSizeClick();
            return;
        case Qt::Key_S:
            // Alt+S: drop typed-ahead keys; Qt has none queued for us, the save shortcut runs.
            return;
        case Qt::Key_PageUp:
            ImageEn->SetViewY(ImageEn->ViewY() - 500);
            return;
        case Qt::Key_PageDown:
            ImageEn->SetViewY(ImageEn->ViewY() + 500);
            return;
        case Qt::Key_Up:
            ImageEn->SetViewY(ImageEn->ViewY() - 60);
            return;
        case Qt::Key_Down:
            ImageEn->SetViewY(ImageEn->ViewY() + 60);
            return;
        case Qt::Key_Left:
            ImageEn->SetViewX(ImageEn->ViewX() - 60);
            return;
        case Qt::Key_Right:
            ImageEn->SetViewX(ImageEn->ViewX() + 60);
            return;
        case Qt::Key_Control:
            // Ctrl and Shift in pan mode switch temporarily to zoom-rectangle or rectangle
            // selection. OnKeyUp restores the stored mode.
            if (settings_->SelectMode == 0 && ImageEn->Mode() != ImageView::MouseMode::ZoomRect) {
                ImageEn->SetMode(ImageView::MouseMode::ZoomRect);
                ImageEn->SetViewCursor(kCursorCross);
            }
            return;
        case Qt::Key_Shift:
            if (settings_->SelectMode == 0 && ImageEn->Mode() != ImageView::MouseMode::SelectRect) {
                ImageEn->SetMode(ImageView::MouseMode::SelectRect);
                ImageEn->SetViewCursor(kCursorCross);
            }
            return;
        default:
            break;
        }
    });
}

void TimgFrame::OnKeyUp(QKeyEvent* e) {
    Guarded([&] {
        if ((e->key() == Qt::Key_Control || e->key() == Qt::Key_Shift) && settings_->SelectMode == 0) {
            ApplySelectMode();
            UpdateViewCursor();
        }
    });
}

// ---- selection commands ----

void TimgFrame::MenuSelectAllClick() {
    Command([&] {
        if (ImageEn->Bitmap().isNull())
            return;
        // Select takes inclusive corners, hence width − 1 and height − 1.
        ImageEn->Select(0, 0, ImageEn->Bitmap().width() - 1, ImageEn->Bitmap().height() - 1);
    });
}

void TimgFrame::MenuSelectNoneClick() {
    Command([&] {
        if (ImageEn->Selected())
            ImageEn->Deselect();
    });
}

void TimgFrame::MenuInvertSelectionClick() {
    Command([&] { ImageEn->InvertSelection(); });
}

// ---- crop and the clipboard ----

void TimgFrame::BntCropClick() {
    Command([&] {
        if (!HasImage())
            return;
        if (!ImageEn->Selected()) {
            Inform(QStringLiteral("请首先进行选择!"));
            return;
        }
        ImageEn->LockUpdate();
        ImageEn->Proc().Background = Qt::white;
        ImageEn->Proc().CropSel();
        ImageEn->UnlockUpdate();
        ctx_.LoadCursors();
    });
}

void TimgFrame::BntCopyClick() {
    Command([&] {
        if (!HasImage())
            return;
        ImageEn->LockUpdate();
        const QImage copy = ImageEn->Proc().CopySelection();
        ImageEn->UnlockUpdate();
        if (!copy.isNull())
            ctx_.SetClipboardImage(copy);
    });
    // The clipboard changed, so paste and the other buttons are refreshed at once rather than on
    // the next timer tick.
    Guarded([&] { CheckerTimerTimer(); });
}

void TimgFrame::BntCutClick() {
    Command([&] {
        if (!HasImage() || !ImageEn->Selected())
            return;
        ImageEn->LockUpdate();
        const QImage copy = ImageEn->Proc().CopySelection();
        // Returning here with the lock held is fine: Command unlocks back to the count it
        // recorded.
        if (copy.isNull())
            return;
        // Only once the copy exists does the image change.
        if (ImageEn->HasAlphaChannel())
            ImageEn->Proc().MakeSelectionTransparent();
        else
            ImageEn->Proc().ClearSel();
        ImageEn->UnlockUpdate();
        ctx_.SetClipboardImage(copy);
    });
    Guarded([&] { CheckerTimerTimer(); });
}

void TimgFrame::BntPasteClick(bool fromMenuBar) {
    Command([&] {
        if (!ClipboardHasImage()) {
            // From the menu bar, an empty clipboard is passed over silently; elsewhere the user is
            // told.
            if (!fromMenuBar)
                Inform(QStringLiteral("剪贴板中没有图象可粘贴"));
            return;
        }
        const QImage picture = ctx_.ClipboardImage();
        QString why;
        // A null picture with no reason from EditorCanHold returns without a message.
        if (picture.isNull() || !EditorCanHold(picture.size(), &why)) {
            if (!why.isEmpty())
                Inform(why);
            return;
        }
        // The pixel count before the replacement lets ApplyZoomRule decide whether to return to
        // 100%.
        const qint64 before = qint64(ImageEn->Bitmap().width()) * ImageEn->Bitmap().height();
        ImageEn->Proc().ReplaceImage(picture);
        ApplyZoomRule(before);
    });
}

void TimgFrame::DeleteMenuClick() {
    Command([&] {
        if (!HasImage() || !ImageEn->Selected())
            return;
        ImageEn->LockUpdate();
        if (ImageEn->HasAlphaChannel())
            ImageEn->Proc().MakeSelectionTransparent();
        else
            ImageEn->Proc().ClearSel();
        ImageEn->UnlockUpdate();
    });
}

// ---- undo ----

void TimgFrame::MenuUndoClick() {
    Command([&] {
        const qint64 before = qint64(ImageEn->Bitmap().width()) * ImageEn->Bitmap().height();
        // The zoom rule runs only when an undo or redo step was actually taken.
        if (ImageEn->Proc().Undo())
            ApplyZoomRule(before);
    });
}

void TimgFrame::MenuRedoClick() {
    Command([&] {
        const qint64 before = qint64(ImageEn->Bitmap().width()) * ImageEn->Bitmap().height();
        if (ImageEn->Proc().Redo())
            ApplyZoomRule(before);
    });
}

bool TimgFrame::IsModified() const {
    // Any recorded undo step counts as a change, so undoing back to zero steps reads as
    // unmodified. OpenImageFile clears the history after loading.
    return ImageEn->Proc().UndoCount() > 0;
}

// ---- read-outs and enabling ----

void TimgFrame::UpdateStatusBar() {
    const QImage& b = ImageEn->Bitmap();
    statusPanels_[0]->setText(StatusSizeText(b.width(), b.height()));
    statusPanels_[1]->setText(StatusZoomText(ImageEn->Zoom()));
    const QRect s = ImageEn->SelectionBox();
    // The selection read-out shows a box only for a non-empty selection.
    statusPanels_[2]->setText(
        StatusSelectionText(ImageEn->Selected() && !s.isEmpty(), s.left(), s.top(), s.right(), s.bottom()));
}

void TimgFrame::SetEnabledIfDifferent(const char* name, bool enabled) {
    // Skips actions that are missing or already in the wanted state, since the checker timer calls
    // this every 500 ms.
    if (QAction* a = Action(QString::fromLatin1(name)); a && a->isEnabled() != enabled)
        a->setEnabled(enabled);
}

// Polled because clipboard and selection changes do not all arrive as view signals. The timer
// starts on the window's first activation and stops when it closes.
void TimgFrame::CheckerTimerTimer() {
    UpdateToolbarStates();
    UpdateStatusBar();
}

void TimgFrame::UpdateToolbarStates() {
    const bool sel = ImageEn->Selected();
    SetEnabledIfDifferent("BntCut", sel);
    SetEnabledIfDifferent("BntCrop", sel);
    SetEnabledIfDifferent("BntPaste", ClipboardHasImage());
}

void TimgFrame::UpdateCommandStates() {
    // The menus' popup handlers are run directly, so menus, tool bar and shortcuts share one
    // enabled state before any menu has been opened.
    EditMenuPopup();
    FileMenuPopup();
    PopupMenu1Popup();
    UpdateToolbarStates();
}

void TimgFrame::EditMenuPopup() {
    Guarded([&] {
        const bool sel = ImageEn->Selected();
        for (const char* n : {"MenuCrop", "MenuCut", "MenuSelectNone", "MenuInvertSelection", "DeleteMenu"})
            Action(QString::fromLatin1(n))->setEnabled(sel);
        Action("MenuUndo")->setEnabled(ImageEn->Proc().UndoCount() > 0);
        Action("MenuRedo")->setEnabled(ImageEn->Proc().RedoCount() > 0);
        Action("MenuPaste")->setEnabled(ClipboardHasImage());
        bool shaped = false;
        // This has its own guard: a throw from ShapedCaptureMatches leaves the command disabled
        // while the rest of the menu is still updated.
        Guarded([&] { shaped = ctx_.ShapedCaptureMatches(ImageEn->Bitmap().size()); });
        Action("MenuTB")->setEnabled(shaped);
        // Pan mode, 0, has no selection shape, so the size command is disabled there.
        Action("MenuSelectSize")->setEnabled(settings_->SelectMode != 0);
        ShowTextRecognitionState(Action("MenuOcr"));
    });
}

// Without the models the command is there but disabled, its hint naming what to install.
void TimgFrame::ShowTextRecognitionState(QAction* action) {
    QString hint;
    const bool available = TextRecognitionAvailable(&hint);
    action->setEnabled(available && HasImage());
    action->setToolTip(available ? action->text() : hint);
    action->setStatusTip(available ? QString() : hint);
    for (QObject* o : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            menu->setToolTipsVisible(!available);
}

void TimgFrame::FileMenuPopup() {
    Guarded([&] { Action("MenuSaveSelection")->setEnabled(ImageEn->Selected()); });
}

void TimgFrame::PopupMenu1Popup() {
    Guarded([&] {
        const bool sel = ImageEn->Selected();
        for (const char* n : {"PopCrop", "SaveSelectionAs1", "PopCut", "PopDelete"})
            Action(QString::fromLatin1(n))->setEnabled(sel);
        Action("PopPaste")->setEnabled(ClipboardHasImage());
        ShowTextRecognitionState(Action("PopOcr"));
    });
}

// ---- opening a file ----

bool TimgFrame::OpenImageFile(const QString& path) {
    bool ok = false;
    const QString previousName = FileName;
    // FileName is set early so RestoreAnnotations can log it. It is restored below if loading
    // fails or is cancelled.
    FileName = path;
    // This outer lock is taken before Command records its count. Command's unlocking loop
    // therefore leaves it held until the UnlockUpdate at the end.
    ImageEn->LockUpdate();
    Command([&] {
        const QByteArray* data = nullptr;
        Guarded([&] { data = ctx_.DroppedFileData(path); });
        LastOpenError.clear();
        LastOpenCancelled = false;
        // Read on a worker: a large or hostile file must not freeze the window. The worker
        // may outlive a cancel, so it owns what it reads and writes.
        struct Loaded {
            QImage image;
            QString error;
            codecs::ImageParams params;
        };
        auto loaded = std::make_shared<Loaded>();
        const bool fromMemory = data != nullptr;
        // The dropped bytes are copied into the lambda, so the worker never touches the context's
        // buffer after a cancel.
        const QByteArray bytes = fromMemory ? *data : QByteArray();
        if (!WaitResponsive(window(), QStringLiteral("正在打开“%1”……").arg(QFileInfo(path).fileName()),
                            [loaded, path, fromMemory, bytes] {
                                loaded->image = LoadImageForEditor(
                                    path, &loaded->error, fromMemory ? &bytes : nullptr, &loaded->params);
                            })) {
            // When the wait is cancelled, the worker's later result is discarded. The shared
            // Loaded object keeps it alive until the worker finishes.
            LastOpenCancelled = true;
            return;
        }
        LastOpenError = loaded->error;
        const QImage image = std::move(loaded->image);
        const codecs::ImageParams params = loaded->params;
        if (image.isNull())
            return; // the image shown stays; a caller that cleared the view sees it empty
        // The zoom is set to 100% before the new image, so a file always opens at actual size.
        ImageEn->SetZoom(100);
        ImageEn->SetImage(image);
        const QFileInfo info(path);
        settings_->lastSaveAsPath = info.absolutePath();
        if (Window)
            Window->SetFileCaption(info.fileName());
        LoadedFromFile = true;
        LoadedFileType = params.fileType;
        // Empty histories make IsModified false for a freshly opened file.
        ImageEn->Proc().ClearUndo();
        ImageEn->Proc().ClearRedo();
        RestoreAnnotations(params);
        ctx_.ClearCaptureShaped();
        ok = true;
    });
    if (!ok)
        FileName = previousName;
    ImageEn->UnlockUpdate();
    return ok;
}

void TimgFrame::RestoreAnnotations(const codecs::ImageParams& params) {
    // Drawing objects from the previous image are cleared first, so they never carry over to a
    // file without its own. A failed restore is only logged, and only when a reason was given.
    Annotations.Clear();
    if (params.privateChunks.empty())
        return;
    QString why;
    if (!Annotations.Restore(ImageEn->Bitmap(), params.privateChunks, &why) && !why.isEmpty())
        qCWarning(lcOpen).noquote() << "Drawing objects in" << FileName << "not restored:" << why;
}

bool TimgFrame::LoadCaptureImage(const QImage& bitmap, int outputDpi) {
    bool ok = false;
    Command([&] {
        // The size check stores its message in LastOpenError as well as showing it to the user.
        if (!EditorCanHold(bitmap.size(), &LastOpenError)) {
            Inform(LastOpenError);
            return;
        }
        QImage image = PrepareCaptureImage(bitmap, outputDpi);
        imaging::RequireAllocated(image);
        ImageEn->SetImage(image);
        Annotations.Clear();
        ok = true;
    });
    return ok;
}

// ---- drawing-board settings ----

void TimgFrame::LoadBoardSettings() {
    if (!BoardSettings)
        BoardSettings = zc::LoadBoardSettings({ctx_.ProgramFolder, ctx_.DataFolder});
}

void TimgFrame::SaveBoardSettings() {
    if (!BoardSettings)
        return;
    // The editor is closing: a folder that cannot be written keeps the styles of this session
    // only, and the log says why rather than a message box nobody asked for. An editor made
    // without a data folder keeps its styles for the session by design.
    QString why;
    // With no data folder configured, the styles are discarded without being written.
    if (!ctx_.DataFolder.isEmpty() && !zc::SaveBoardSettings(*BoardSettings, ctx_.DataFolder, &why))
        qCWarning(lcSettings, "cannot save the drawing board's styles in %s: %s",
                  qUtf8Printable(ctx_.DataFolder), qUtf8Printable(why));
    BoardSettings.reset();
}

void TimgFrame::ReleaseResources() {
    // Called from TMainWin's destructor. Saving runs guarded so a failure there does not stop the
    // rest of the teardown.
    Guarded([&] { SaveBoardSettings(); });
    ImageExtensions.clear();
}

void TimgFrame::MenuExitClick() {
    // Closing the window goes through TMainWin::closeEvent, so the unsaved-changes question is
    // still asked.
    Guarded([&] { window()->close(); });
}

} // namespace zc

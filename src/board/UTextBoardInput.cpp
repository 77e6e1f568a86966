// The drawing board's input: zoom, the keys of the view, Esc, mouse panning with the
// object menu, and finishing with OK.
#include "board/UTextBoard.h"

#include "util/Guarded.h"
#include "view/Cursors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace zc {

// ---- zoom, keys, mouse ----

double TTextBoard::FitZoom() const {
    // Gives 100 when the image fits or is empty; otherwise it gives the smaller ratio: a 2000×1000
    // image in an 800×600 viewport gives min(0.6, 0.4) × 100 = 40.
    const QImage& img = ImageEnV->Bitmap();
    if (img.width() <= 0 || img.height() <= 0)
        return 100;
    const QSize view = ImageEnV->viewport()->size();
    if (img.width() <= view.width() && img.height() <= view.height())
        return 100;
    return std::min(5000.0,
                    std::min(double(view.height()) / img.height(), double(view.width()) / img.width()) * 100);
}

void TTextBoard::BntOriginalSizeClick() {
    BntOriginalSize->setChecked(true);
    // SetZoom is called only when the zoom is not already 100.
    if (ImageEnV->Zoom() != 100)
        ImageEnV->SetZoom(100);
}

void TTextBoard::BntFitClick() {
    BntFit->setChecked(true);
    ImageEnV->SetZoom(FitZoom());
}

void TTextBoard::ViewKeyDown(QKeyEvent* event) {
    // While text is being edited, every key is left to the editor.
    if (ImageEnV->IsEditingText())
        return;
    const int key = event->key();
    // The keypad flag is dropped so that keypad keys compare like the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape) {
        EscapePressed();
        return;
    }
    if (key == Qt::Key_Delete) {
        BntDeleteClick();
        return;
    }
    // A and B count only without modifiers; slash, 1, asterisk and Space work with any modifier.
    if ((key == Qt::Key_A && mods == Qt::NoModifier) || key == Qt::Key_Slash || key == Qt::Key_1) {
        BntOriginalSizeClick();
        return;
    }
    if ((key == Qt::Key_B && mods == Qt::NoModifier) || key == Qt::Key_Space || key == Qt::Key_Asterisk) {
        BntFitClick();
        return;
    }
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    const int id = SelectedObjectId();
    VectorObject* o = id >= 0 ? ImageEnV->Object(id) : nullptr;
    if (!arrow || !o)
        return;
    const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
    const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
    // Shift alone moves the right or bottom edge by one pixel, never to the left of the left edge
    // or above the top: with left 10 and right 10, Shift+Left leaves right at 10.
    if ((mods & Qt::ShiftModifier) && !(mods & Qt::ControlModifier)) {
        QRect b = o->Bounds();
        b.setRight(std::max(b.left(), b.right() + dx));
        b.setBottom(std::max(b.top(), b.bottom() + dy));
        o->SetBox(b);
        ImageEnV->ObjectChanged(id);
    } else if (!(mods & ~Qt::ControlModifier)) {
        ImageEnV->MoveObject(id, dx, dy);
    }
}

void TTextBoard::keyPressEvent(QKeyEvent* event) {
    Guarded([&] {
        // Esc is taken before QDialog sees it, so closing goes through the discard question
        // instead of rejecting straight away.
        if (event->key() == Qt::Key_Escape) {
            EscapePressed();
            return;
        }
        QDialog::keyPressEvent(event);
    });
}

void TTextBoard::EscapePressed() {
    if (ImageEnV->IsEditingText())
        return;
    // The question is asked only when objects exist; an empty board closes at once.
    if (ImageEnV->ObjectCount() > 0) {
        const bool yes =
            services_.ConfirmDiscard
                ? services_.ConfirmDiscard(this)
                : QMessageBox::question(this, windowTitle(), QStringLiteral("此图象已被修改，放弃更改吗？"),
                                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        if (!yes)
            return;
    }
    reject();
}

void TTextBoard::ViewMouseDown(Qt::MouseButton button, QPoint pos) {
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    // Screen coordinates are used so that panning is measured independently of the view's own
    // scrolling.
    const QPoint screen = ImageEnV->viewport()->mapToGlobal(pos);
    PanStartX = screen.x();
    PanStartY = screen.y();
    PanViewX = ImageEnV->ViewX();
    PanViewY = ImageEnV->ViewY();
    if (button == Qt::RightButton)
        rightPress_ = screen;
}

void TTextBoard::ViewMouseMove(Qt::MouseButtons buttons, QPoint pos) {
    // Focus returns to the view whenever the mouse moves over it, except while a weight or spacing
    // spin box is being typed in; for the text spin boxes, the check also matches their inner
    // editor.
    if (!ImageEnV->hasFocus() && !ImageEnV->IsEditingText()) {
        QWidget* f = focusWidget();
        const bool spinFocused =
            f && (f == TextWeight || f == TextSpace || f == FreeHandWeight || f == SLineWeight ||
                  f == RectWeight || f == Rect2Weight || f == EllipseWeight || f == Ellipse2Weight ||
                  f->parentWidget() == TextWeight || f->parentWidget() == TextSpace);
        if (!spinFocused && isActiveWindow())
            ImageEnV->setFocus();
    }
    if (!(buttons & (Qt::LeftButton | Qt::RightButton))) {
        PanStartX = PanStartY = PanViewX = PanViewY = -1;
        return;
    }
    // Panning happens only in select mode with nothing selected and a press recorded by
    // ViewMouseDown.
    const bool canPan = ImageEnV->Creation() == VectorView::CreationMode::Select &&
                        ImageEnV->SelectedCount() == 0 && PanStartX >= 0;
    if (!canPan)
        return;
    const QPoint screen = ImageEnV->viewport()->mapToGlobal(pos);
    if (buttons & Qt::LeftButton) {
        ImageEnV->SetViewCursor(crCloseHand);
        // The view moves against the drag: dragging 30 pixels right lowers ViewX by 30. A left
        // drag re-bases on each move; a right drag stays relative to the press.
        ImageEnV->SetViewXY(PanViewX + PanStartX - screen.x(), PanViewY + PanStartY - screen.y());
        PanStartX = screen.x();
        PanStartY = screen.y();
        PanViewX = ImageEnV->ViewX();
        PanViewY = ImageEnV->ViewY();
    } else {
        ImageEnV->SetViewXY(PanViewX + PanStartX - screen.x(), PanViewY + PanStartY - screen.y());
    }
}

void TTextBoard::ViewMouseUp(Qt::MouseButton button, QPoint pos) {
    PanStartX = PanStartY = PanViewX = PanViewY = -1;
    if (button == Qt::RightButton) {
        const QPoint screen = ImageEnV->viewport()->mapToGlobal(pos);
        const int id = SelectedObjectId();
        // Only a right click released within 2 pixels of where it was pressed, with an object
        // selected, opens the menu; a longer move was a pan.
        if (std::abs(screen.x() - rightPress_.x()) <= 2 && std::abs(screen.y() - rightPress_.y()) <= 2 &&
            id >= 0) {
            const int index = ImageEnV->Scene().IndexOf(id);
            // Bring to front is disabled for the topmost object and Send to back for the bottom
            // one.
            BringFront1->setEnabled(index != ImageEnV->ObjectCount() - 1);
            SendBack1->setEnabled(index != 0);
            ObjectMenu->popup(screen);
        }
    }
    if (ImageEnV->ViewCursor() == crCloseHand) {
        const auto mode = ImageEnV->Creation();
        // After a pan, the cursor returns to the pen for strokes, to the cross for lines, and to
        // the default otherwise.
        ImageEnV->SetViewCursor(mode == VectorView::CreationMode::PutPolyline ? crPen
                                : mode == VectorView::CreationMode::PutLine   ? crCross
                                                                              : kCursorDefault);
    }
}

// ---- finishing ----

void TTextBoard::BntOKClick() {
    // Reopened lets OK merge even after every placed object was deleted, giving the picture
    // without them.
    if (ImageEnV->ObjectCount() > 0 || Reopened) {
        ImageEnV->EndTextEdit();
        // The objects are cloned before accept, because done removes all objects from the view.
        ResultObjects.clear();
        for (const VectorObject& o : ImageEnV->Scene().Objects())
            ResultObjects.push_back(o.Clone());
        // The objects are drawn into the view's bitmap, with antialiasing as the box says, and
        // Result copies that picture.
        ImageEnV->RenderObjects(ChkAntialias->isChecked());
        Result = ImageEnV->Bitmap();
        Merged = true;
    }
    accept();
}

void TTextBoard::done(int result) {
    Guarded([&] {
        // saved_ writes the settings once however many times done runs, on OK and on Cancel alike.
        if (!saved_) {
            saved_ = true;
            SaveToSettings();
        }
        TextOptions->hide();
        ImageEnV->RemoveAllObjects();
    });
    QDialog::done(result);
}

} // namespace zc

// The frame's image commands (rotation, colour changes, transparent background) and the
// hand-offs to the dialogs of other folders.
#include "board/UTextBoard.h"
#include "codecs/ImageCodecs.h"
#include "editor/UColorEffects.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "effects/EdgeEffectsCommand.h"
#include "effects/UAdjustColor.h"
#include "effects/UEdgeSettings.h"
#include "effects/UExpandCanvas.h"
#include "effects/UResize.h"
#include "effects/USelectionSize.h"
#include "output/PrintWindowHandoff.h"
#include "output/UEmailWindow.h"
#include "settings/UTextBoardSettings.h"
#include "util/Guarded.h"
#include "view/ImageView.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>

#include <cmath>

namespace zc {

// Runs the editor's image commands and hands its dialogs off to other folders' code. Commands that
// change pixels share one order: check for a picture, call the processing object's SaveUndo, write
// into MutableBitmap, then call ImageChanged, all inside Command so a failure is dropped. Dialog
// commands run inside WithChildDialog, mostly within Command. Afterwards each one calls the
// context's LoadCursors through Guarded, outside Command, so the cursors are registered again even
// when the dialog failed. The file-local helpers turn the EditorContext callbacks into the service
// structs the dialogs take, including the monitor under the window.
void TimgFrame::RotateFlip(char code) {
    Command([&] {
        if (!HasImage())
            return;
        // The view stays locked while the transform runs; if it throws, UnlockUpdate is skipped
        // and Command's unlocking of the view takes over.
        ImageEn->LockUpdate();
        auto& proc = ImageEn->Proc();
        switch (code) {
        case 'L':
            // 'L' asks for a positive quarter turn and 'R' for a negative one.
            proc.RotateQuarter(1);
            break;
        case 'R':
            proc.RotateQuarter(-1);
            break;
        case 'H':
            proc.Flip(Qt::Horizontal);
            break;
        case 'V':
            proc.Flip(Qt::Vertical);
            break;
        // An unknown code still locks and unlocks the view but changes nothing.
        default:
            break;
        }
        ImageEn->UnlockUpdate();
    });
}

// ---- colour changes: one undo step each ----

void TimgFrame::ApplyToSelectionOrImage(void (*op)(QImage&, const QImage&, QRect)) {
    Command([&] {
        if (!HasImage())
            return;
        QImage mask;
        QRect box;
        // Without a selection, op gets a null mask and an empty rectangle; with one, it gets the
        // shape's mask at the bitmap's size and its bounding box.
        if (ImageEn->Selected()) {
            box = ImageEn->SelectionBox();
            mask = ImageEn->Selection().Mask(ImageEn->Bitmap().size());
            // This return comes before SaveUndo, so an empty selection box records no undo step.
            if (box.isEmpty())
                return;
        }
        ImageEn->Proc().SaveUndo();
        op(ImageEn->MutableBitmap(), mask, box);
        ImageEn->ImageChanged();
    });
}

void TimgFrame::MenuGrayClick() {
    ApplyToSelectionOrImage(ApplyGrayScale);
}

void TimgFrame::MenuNegativeClick() {
    ApplyToSelectionOrImage(ApplyNegative);
}

void TimgFrame::MenuSpeiaClick() {
    Command([&] {
        if (!HasImage())
            return;
        // The bounding box of the selection; its mask is not used.
        const QRect box = ImageEn->Selected() ? ImageEn->SelectionBox() : QRect();
        ImageEn->Proc().SaveUndo();
        // With no selection the box is an empty QRect; a non-rectangular selection is changed over
        // its whole bounding box.
        ApplySepia(ImageEn->MutableBitmap(), box);
        ImageEn->ImageChanged();
    });
}

void TimgFrame::MenuTBClick() {
    Command([&] {
        // Runs only when the context reports that the shaped capture's region fits this bitmap's
        // size, and only when that region is not empty.
        if (!HasImage() || !ctx_.ShapedCaptureMatches(ImageEn->Bitmap().size()))
            return;
        const QRegion shape = ctx_.ShapedCaptureRegion();
        if (shape.isEmpty())
            return;
        // The wait cursor and the cleared AutoUndo are restored on both the normal path and the
        // exception path; the rethrow still lets Command see the failure.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto& proc = ImageEn->Proc();
        const bool autoUndo = proc.AutoUndo;
        proc.AutoUndo = false;
        try {
            proc.SaveUndo();
            MakeOutsideTransparent(ImageEn->MutableBitmap(), shape);
            ImageEn->ImageChanged();
        } catch (...) {
            proc.AutoUndo = autoUndo;
            QApplication::restoreOverrideCursor();
            throw;
        }
        proc.AutoUndo = autoUndo;
        QApplication::restoreOverrideCursor();
    });
}

// ---- hand-offs to the dialogs of other folders ----
// Each command runs its dialog's protocol (ChildDialogOpen, Busy, cursors re-registered after
// it) around a named hand-off.

namespace {

// The rectangle the context reports for the centre of the top-level window's frame; an empty QRect
// when the context has no MonitorAt.
QRect EditorMonitor(TimgFrame& f) {
    const EditorContext& ctx = f.Context();
    return ctx.MonitorAt ? ctx.MonitorAt(f.window()->frameGeometry().center()) : QRect();
}

// Adapts the context callbacks to the dialogs' signatures and drops their QWidget argument; a
// callback the context lacks leaves that service unset.
GeometryDialogServices DialogServices(TimgFrame& f) {
    GeometryDialogServices s;
    s.Monitor = EditorMonitor(f);
    if (const auto& inform = f.Context().Inform)
        s.Inform = [inform](QWidget*, const QString& text) { inform(text); };
    if (const auto& pick = f.Context().PickScreenColour)
        s.PickScreenColour = [pick](QWidget*) { return pick(); };
    return s;
}

} // namespace

namespace handoff {
void ShowEmailWindow(TimgFrame& f) {
    const QImage picture = f.PictureToSend();
    if (picture.isNull())
        return;
    const EditorContext& ctx = f.Context();
    // A context EmailPicture callback replaces the built-in e-mail window entirely.
    if (ctx.EmailPicture) {
        ctx.EmailPicture(picture, f.window());
        return;
    }
    // Dots per metre become dots per inch: 3780 × 0.0254 = 96.012, which rounds to 96.
    zc::ShowEmailWindow(f.window(), f.Settings(), picture, std::round(picture.dotsPerMeterX() * 0.0254),
                        std::round(picture.dotsPerMeterY() * 0.0254), ctx.DataFolder, EditorMonitor(f));
}
void ShowResizeDialog(TimgFrame& f) {
    ShowResizeImage(f.window(), *f.ImageEn, DialogServices(f));
}
void ShowCanvasDialog(TimgFrame& f, bool expandMode) {
    ShowExpandCanvas(f.window(), *f.ImageEn, f.Settings(), expandMode, DialogServices(f));
}
void ShowSelectionSizeDialog(TimgFrame& f) {
    ShowSelectionSize(f.window(), *f.ImageEn, f.Settings(), DialogServices(f));
}
void ShowColorDialog(TimgFrame& f, const char* which) {
    const QLatin1String w(which);
    // Any name other than "BCG", "HSL" or "RGB", including "SB", selects SharpenBlur.
    const AdjustKind kind = w == QLatin1String("BCG")   ? AdjustKind::BCG
                            : w == QLatin1String("HSL") ? AdjustKind::HSL
                            : w == QLatin1String("RGB") ? AdjustKind::RGB
                                                        : AdjustKind::SharpenBlur;
    ShowAdjustColor(f.window(), kind, *f.ImageEn, f.Settings(), EditorMonitor(f));
}
} // namespace handoff

namespace {

void ShowBoardAndMerge(TimgFrame& f) {
    // Must run before the board opens, because BoardSettings is dereferenced in the
    // ShowDrawingBoard call.
    f.LoadBoardSettings();
    const EditorContext& ctx = f.Context();
    BoardServices services;
    services.Monitor = EditorMonitor(f);
    // Returns an empty path when the context has no OpenDialog.
    services.ChooseImageFile = [&ctx](QWidget*) {
        OpenDialogRequest r;
        r.Title = QStringLiteral("打开");
        r.Filter = codecs::WatermarkOpenDialogFilter();
        return ctx.OpenDialog ? ctx.OpenDialog(r) : QString();
    };
    services.LoadCursors = ctx.LoadCursors;
    QImage picture = f.ImageEn->Bitmap();
    // Objects kept from the last OK on this very picture open editable over the picture as it
    // was before them.
    std::vector<VectorObject> objects;
    // The board starts from the earlier picture, with copies of the kept objects, only when the
    // current picture matches a recorded state and Before returns a non-null image; otherwise it
    // starts from the current picture with no objects.
    if (const EditableState* kept = f.Annotations.Find(picture)) {
        QImage before = f.Annotations.Before(*kept, picture);
        if (!before.isNull()) {
            picture = std::move(before);
            objects = EditableAnnotations::CloneObjects(kept->Objects);
        }
    }
    // The image the board starts from is kept, so Record can link it to the merged result together
    // with the objects.
    const QImage before = picture;
    // The board works on a copy; its render comes back as one undo step.
    if (ShowDrawingBoard(f.window(), picture, *f.BoardSettings, services, &objects)) {
        f.ImageEn->Proc().SaveUndo();
        f.ImageEn->MutableBitmap() = std::move(picture);
        f.ImageEn->ImageChanged();
        f.Annotations.Record(before, f.ImageEn->Bitmap(), objects);
    }
}

void ShowEdgeDialogAndApply(TimgFrame& f) {
    TProgramSettings& s = f.Settings();
    const EditorContext& ctx = f.Context();
    // When the settings dialog returns false, the command stops before any undo step is recorded.
    if (!ShowEdgeSettings(f.window(), s, true, EditorMonitor(f), ctx.ProgramFolder))
        return;
    f.ImageEn->Proc().SaveUndo();
    const QSize size = f.ImageEn->Bitmap().size();
    // Unlike MenuTBClick, each context callback is checked for null here; the shape is used only
    // when the capture matches this bitmap's size, and otherwise an empty region is passed.
    const QRegion shape =
        ctx.ShapedCaptureMatches && ctx.ShapedCaptureMatches(size) && ctx.ShapedCaptureRegion
            ? ctx.ShapedCaptureRegion()
            : QRegion();
    // The predicate lets the effects test whether a path names an existing file.
    ApplyEditorEdgeEffects(f.ImageEn->MutableBitmap(), s, shape,
                           [](const QString& path) { return QFileInfo(path).isFile(); });
    f.ImageEn->ImageChanged();
}

} // namespace

void TimgFrame::BntEmailClick() {
    Command([&] { WithChildDialog([&] { handoff::ShowEmailWindow(*this); }); });
    // Placed outside Command, so it runs even when the e-mail command failed.
    Guarded([&] { ctx_.LoadCursors(); });
}

QImage TimgFrame::PictureToSend() {
    if (!HasImage())
        return {};
    if (!ImageEn->Selected())
        return ImageEn->Bitmap();
    // A selection goes alone, the area outside its shape white like paper.
    ImageEn->Proc().Background = Qt::white;
    QImage part = ImageEn->Proc().CopySelection();
    if (!part.isNull()) {
        // The cut-out keeps the full picture's resolution, so the print and e-mail sizes match the
        // source.
        part.setDotsPerMeterX(ImageEn->Bitmap().dotsPerMeterX());
        part.setDotsPerMeterY(ImageEn->Bitmap().dotsPerMeterY());
    }
    return part;
}

void TimgFrame::BntPrintClick() {
    // Uses WithBusy rather than Command, so failures are not handled the way Command handles them.
    WithBusy([&] {
        const QImage picture = PictureToSend();
        if (picture.isNull())
            return;
        WithChildDialog([&] {
            if (ctx_.PrintPicture)
                ctx_.PrintPicture(picture, window());
            else
                ShowPrintWindow(picture, *settings_, false, window());
        });
    });
    Guarded([&] { ctx_.LoadCursors(); });
}

void TimgFrame::MenuResizeClick() {
    Command([&] {
        if (HasImage())
            WithChildDialog([&] { handoff::ShowResizeDialog(*this); });
    });
    Guarded([&] { ctx_.LoadCursors(); });
}

void TimgFrame::MenuCanvasSizeClick(int tag) {
    Command([&] {
        if (HasImage())
            handoff::ShowCanvasDialog(*this, tag == 1);
    });
    Guarded([&] { ctx_.LoadCursors(); });
}

void TimgFrame::MenuSelectSizeClick() {
    Command([&] {
        if (HasImage())
            handoff::ShowSelectionSizeDialog(*this);
    });
    Guarded([&] { ctx_.LoadCursors(); });
}

// Takes WithChildDialog as a callable, so the four colour menus share a single body.
static void ColorDialog(TimgFrame& frame, bool hasImage, const char* which,
                        const std::function<void(const std::function<void()>&)>& withChild) {
    if (hasImage)
        withChild([&] { handoff::ShowColorDialog(frame, which); });
}

void TimgFrame::MenuBGCClick() {
    Command([&] { ColorDialog(*this, HasImage(), "BCG", [&](auto f) { WithChildDialog(f); }); });
    Guarded([&] { ctx_.LoadCursors(); });
}
void TimgFrame::MenuHSLClick() {
    Command([&] { ColorDialog(*this, HasImage(), "HSL", [&](auto f) { WithChildDialog(f); }); });
    Guarded([&] { ctx_.LoadCursors(); });
}
void TimgFrame::MenuRGBClick() {
    Command([&] { ColorDialog(*this, HasImage(), "RGB", [&](auto f) { WithChildDialog(f); }); });
    Guarded([&] { ctx_.LoadCursors(); });
}
void TimgFrame::MenuSBClick() {
    Command([&] { ColorDialog(*this, HasImage(), "SB", [&](auto f) { WithChildDialog(f); }); });
    Guarded([&] { ctx_.LoadCursors(); });
}

void TimgFrame::MenuDrawClick() {
    Command([&] {
        if (HasImage())
            WithChildDialog([&] { ShowBoardAndMerge(*this); });
    });
    Guarded([&] { ctx_.LoadCursors(); });
}

void TimgFrame::MenuCaptureClick() {
    Command([&] {
        if (!HasImage())
            return;
        // An empty caption after the question ends the command before SaveUndo, so no undo step is
        // recorded.
        WithChildDialog([&] { ctx_.AskCaptionText(); });
        if (ctx_.CaptionText().isEmpty())
            return;
        ImageEn->Proc().SaveUndo();
        ctx_.ApplyCaption(ImageEn->MutableBitmap());
        ImageEn->ImageChanged();
    });
    Guarded([&] { ctx_.LoadCursors(); });
}

void TimgFrame::MenuEdgeClick() {
    Command([&] {
        if (HasImage())
            WithChildDialog([&] { ShowEdgeDialogAndApply(*this); });
    });
    Guarded([&] { ctx_.LoadCursors(); });
}

// ---- the capture panel's commands ----
// While one of their windows is up, a click on the editor hands the focus back to it.

void TimgFrame::SettingsMenuClick() {
    // The context's callbacks are passed straight to WithChildDialog; the tutorial alone runs
    // without it.
    Guarded([&] { WithChildDialog(ctx_.ShowSettings); });
}
void TimgFrame::HelpMenuClick() {
    Guarded([&] { WithChildDialog(ctx_.ShowHelp); });
}
void TimgFrame::TutorialMenuClick() {
    Guarded([&] { ctx_.ShowTutorial(); });
}
void TimgFrame::BntAboutClick() {
    Guarded([&] { WithChildDialog(ctx_.ShowAbout); });
}

} // namespace zc

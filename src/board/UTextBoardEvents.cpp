// The drawing board's behaviour: tools and their next-object defaults, and the style
// controls acting on the selected object or on the next one.
#include "board/UShadowSettings.h"
#include "board/UTextBoard.h"

#include "codecs/ImageCodecs.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"
#include "view/Cursors.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace zc {

namespace {

// round(position / 100 × 255), halves to even: 50 gives 128.
int OpacityToTransparency(int position) {
    // Maps the opacity bar (0 to 100) to the objects' transparency (0 to 255); out-of-range
    // positions are clamped first, so -5 gives 0 and 120 gives 255.
    return int(std::nearbyint(std::clamp(position, 0, 100) * 255.0 / 100.0));
}

// The inverse mapping, rounded to the nearest bar position: transparency 200 gives 78.43, so 78,
// and the 128 from position 50 comes back as 50.
int TransparencyToOpacity(int transparency) {
    return int(std::nearbyint(std::clamp(transparency, 0, 255) * 100.0 / 255.0));
}

} // namespace

// Wires the fixed buttons, the object menu, the timer and the view's signals; each handler runs
// inside Guarded. The tools' own controls are wired row by row in ConnectTool.
void TTextBoard::ConnectControls() {
    connect(BntSelect, &QToolButton::clicked, this, [this] { Guarded([&] { BntSelectClick(); }); });
    connect(BntDelete, &QToolButton::clicked, this, [this] { Guarded([&] { BntDeleteClick(); }); });
    connect(Delete1, &QAction::triggered, this, [this] { Guarded([&] { BntDeleteClick(); }); });
    connect(BringFront1, &QAction::triggered, this, [this] { Guarded([&] { BringFront1Click(); }); });
    connect(SendBack1, &QAction::triggered, this, [this] { Guarded([&] { SendBack1Click(); }); });
    connect(BntOriginalSize, &QToolButton::clicked, this,
            [this] { Guarded([&] { BntOriginalSizeClick(); }); });
    connect(BntFit, &QToolButton::clicked, this, [this] { Guarded([&] { BntFitClick(); }); });
    connect(BntOK, &QPushButton::clicked, this, [this] { Guarded([&] { BntOKClick(); }); });
    connect(BntCancel, &QPushButton::clicked, this, [this] { Guarded([&] { reject(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([&] { SyncPage(); }); });

    // Needs ToolButton, Trans, Shadow, ShadowButton and controls_ to be filled for every tool's
    // page already, since ConnectTool indexes them by page.
    for (const BoardToolRow& row : tools_)
        ConnectTool(row);

    connect(ImageEnV, &VectorView::NewObject, this,
            [this](int id) { Guarded([&] { NewObjectCreated(id); }); });
    connect(ImageEnV, &VectorView::ObjectSelected, this, [this] { Guarded([&] { ObjectSelected(); }); });
    connect(ImageEnV, &VectorView::TextEditStarted, this, [this] { Guarded([&] { TextEditStarted(); }); });
    connect(ImageEnV, &VectorView::TextEditEnded, this, [this] { Guarded([&] { TextEditEnded(); }); });
    connect(ImageEnV, &VectorView::CaretMoved, this,
            [this] { Guarded([&] { TextOptions->TextToControls(); }); });
    connect(ImageEnV, &VectorView::EditKeyPressed, this, [this] {
        // The key has not reached the text yet; read the format once it has.
        QTimer::singleShot(0, this, [this] { Guarded([&] { TextOptions->TextToControls(); }); });
    });
    connect(ImageEnV, &ImageView::ViewKeyDown, this,
            [this](QKeyEvent* e) { Guarded([&] { ViewKeyDown(e); }); });
    // Each wheel step scrolls the view by 100 vertically, up for a positive delta and down
    // otherwise; modifiers and position are ignored.
    connect(ImageEnV, &ImageView::ViewWheel, this, [this](int delta, Qt::KeyboardModifiers, QPoint) {
        Guarded([&] { ImageEnV->SetViewY(ImageEnV->ViewY() + (delta > 0 ? -100 : 100)); });
    });
    connect(ImageEnV, &ImageView::ViewMouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint pos) {
                Guarded([&] { ViewMouseDown(b, pos); });
            });
    connect(ImageEnV, &ImageView::ViewMouseMove, this,
            [this](Qt::MouseButtons b, Qt::KeyboardModifiers, QPoint pos) {
                Guarded([&] { ViewMouseMove(b, pos); });
            });
    connect(ImageEnV, &ImageView::ViewMouseUp, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint pos) {
                Guarded([&] { ViewMouseUp(b, pos); });
            });
}

// The lambdas keep pointers to the row and its controls inside tools_, so those rows must stay
// alive as long as the board does.
void TTextBoard::ConnectTool(const BoardToolRow& row) {
    const BoardToolRow* t = &row;
    const int page = row.Page();
    QToolButton* button = ToolButton[size_t(page)];
    connect(button, &QToolButton::clicked, this, [this, button] { Guarded([&] { BntToolClick(button); }); });

    // controls_[page] matches the row's Controls index for index, so the binding of control i
    // decides which of the three casts of widget i is used.
    for (size_t i = 0; i < row.Controls.size(); ++i) {
        const BoardControl* c = &row.Controls[i];
        QWidget* w = controls_[size_t(page)][i];
        auto* panel = qobject_cast<QToolButton*>(w);
        auto* box = qobject_cast<QCheckBox*>(w);
        auto* edit = qobject_cast<QSpinBox*>(w);
        // Helper that connects a button's click to a handler run inside Guarded; it is used only
        // while this loop runs.
        auto clicked = [&](QAbstractButton* b, auto handler) {
            connect(b, &QAbstractButton::clicked, this, [handler] { Guarded(handler); });
        };
        switch (c->Binding) {
        case BoardBinding::None:
            break;
        case BoardBinding::PenColour:
        // Pen and line colours share one handler, which receives the control so that PutOnObject
        // writes the field that binding names.
        case BoardBinding::LineColour:
            clicked(panel, [this, t, c, panel] { PenColourClick(*t, *c, panel); });
            break;
        case BoardBinding::BrushColour:
            clicked(panel, [this, t, panel] { BrushColourClick(*t, panel); });
            break;
        case BoardBinding::BorderColour:
            clicked(panel, [this, t, panel] { BorderColourClick(*t, panel); });
            break;
        case BoardBinding::PenWidth:
        case BoardBinding::PenWidthOrNone:
        case BoardBinding::BorderWidth:
            connect(edit, &QSpinBox::valueChanged, this,
                    [this, t, c, edit] { Guarded([&] { WeightChange(*t, *c, edit); }); });
            break;
        case BoardBinding::LineSpacing:
            connect(edit, &QSpinBox::valueChanged, this,
                    [this, t, edit] { Guarded([&] { LineSpacingChange(*t, edit); }); });
            break;
        case BoardBinding::RoundCorner:
            clicked(box, [this, t, box] { RoundCornerClick(*t, box); });
            break;
        case BoardBinding::Arrow:
            clicked(box, [this, t, box] { ArrowClick(*t, box); });
            break;
        case BoardBinding::TextBackground:
            clicked(box, [this, t, box] { TextBackgroundClick(*t, box); });
            break;
        case BoardBinding::PictureBackground:
            clicked(box, [this, t, box] { PictureBackgroundClick(*t, box); });
            break;
        }
    }
    // Every tool page also gets an opacity bar, a shadow check box and a shadow button, wired by
    // page number rather than by control.
    connect(Trans[size_t(page)], &QSlider::valueChanged, this,
            [this, page] { Guarded([&] { TransChange(page); }); });
    connect(Shadow[size_t(page)], &QCheckBox::clicked, this,
            [this, page] { Guarded([&] { ShadowClick(page); }); });
    connect(ShadowButton[size_t(page)], &QToolButton::clicked, this,
            [this, page] { Guarded([&] { ShadowButtonClick(page); }); });
}

// ---- tools ----

void TTextBoard::ApplyShadowTo(VectorShadow& shadow, int page) const {
    // Copies only radius, offsets and intensity; Enabled is left to the caller, which takes it
    // from the page's check box or keeps the object's own.
    const TShadowSpec& s = ShadowSpec[size_t(page)];
    shadow.Radius = s.Radius;
    shadow.OffsetX = s.OffsetX;
    shadow.OffsetY = s.OffsetY;
    shadow.Intensity = s.Intensity;
}

int TTextBoard::TransparencyOfPage(int page) const {
    return OpacityToTransparency(Trans[size_t(page)]->value());
}

// Prepares the view's next object for the tool of `page`. For page 0, or a page past the last
// tool, it only clears Highlight and returns.
void TTextBoard::ApplyToolDefaults(int page) {
    VectorObject& n = ImageEnV->NextObject();
    const BoardToolRow* tool = ToolOfPage(page);
    if (!tool) {
        n.Highlight = false;
        return;
    }
    ApplyFixedFields(*tool, n);
    // The bound controls are written after the row's fixed fields, so wherever both touch the same
    // field the control's value wins.
    for (size_t i = 0; i < tool->Controls.size(); ++i) {
        const BoardBinding b = tool->Controls[i].Binding;
        if (b != BoardBinding::None)
            PutOnObject(b, ControlValue(page, i), n);
    }
    // Text tools take their font, colour and alignment from the text options window; the sample
    // label shows the font, and new text boxes start at 200 by 80.
    if (tool->TextStyle) {
        n.TextFont = TextOptions->ControlsFont();
        SampleFont->setFont(n.TextFont);
        n.TextColor = TextOptions->ControlsColor();
        n.TextAlign = TextOptions->ControlsAlignment();
        ImageEnV->NextTextSize = QSize(200, 80);
    }
    n.Transparency = TransparencyOfPage(page);
    ApplyShadowTo(n.Shadow, page);
    n.Shadow.Enabled = Shadow[size_t(page)]->isChecked();
}

void TTextBoard::BntSelectClick() {
    BntSelect->setChecked(true);
    ImageEnV->SetCreation(VectorView::CreationMode::Select);
    ImageEnV->SetViewCursor(kCursorDefault);
    SyncPage();
}

// Finds the tool whose button was clicked; a button that belongs to no row does nothing.
void TTextBoard::BntToolClick(QToolButton* button) {
    using M = VectorView::CreationMode;
    for (const BoardToolRow& t : tools_) {
        if (ToolButton[size_t(t.Page())] != button)
            continue;
        // The picture tool is handed off before any mode change, because it needs a file first and
        // may fall back to another mode.
        if (t.Shape.Kind == VectorKind::Picture) {
            BntWatermarkClick(t); // asks for the picture first
            return;
        }
        M mode = M::Select;
        switch (t.Shape.Kind) {
        case VectorKind::TextBox:
            mode = M::PutText;
            break;
        case VectorKind::Polyline:
            mode = M::PutPolyline;
            break;
        case VectorKind::Line:
            mode = M::PutLine;
            break;
        case VectorKind::Box:
            mode = M::PutBox;
            break;
        case VectorKind::Ellipse:
            mode = M::PutEllipse;
            break;
        case VectorKind::Picture:
            mode = M::PutPicture;
            break;
        }
        // Ending text editing and clearing the selection first means TargetObject finds nothing
        // afterwards, so the style controls act only on the next object until something is
        // selected again.
        ImageEnV->EndTextEdit();
        ImageEnV->UnselectAll();
        ImageEnV->SetCreation(mode);
        button->setChecked(true);
        // Freehand strokes get the pen cursor; every other shape gets the cross.
        ImageEnV->SetViewCursor(t.Shape.Kind == VectorKind::Polyline ? int(crPen) : int(crCross));
        ApplyToolDefaults(t.Page());
        SyncPage();
        return;
    }
}

// Only a picture that has no alpha channel, with the background box unchecked, is passed to
// MakeCornerColorTransparent; otherwise it is left as read.
void TTextBoard::PrepareWatermark(QImage& picture) const {
    if (!WatermarkBackground->isChecked() && !picture.hasAlphaChannel())
        MakeCornerColorTransparent(picture);
}

void TTextBoard::BntWatermarkClick(const BoardToolRow& tool) {
    // The path comes from the caller's service when one is given, otherwise from the standard open
    // dialog.
    const QString path =
        services_.ChooseImageFile
            ? services_.ChooseImageFile(this)
            : QFileDialog::getOpenFileName(
                  this, QString(), QString(),
                  QStringLiteral(
                      "图象 (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.psd *.tga *.pcx *.ppm *.jp2)"));
    // Run on every exit: it refreshes the page and, when the service exists, re-registers the
    // cursors after the dialog.
    auto finish = [this] {
        SyncPage();
        if (services_.LoadCursors)
            services_.LoadCursors();
    };
    // An empty path means the choice was cancelled, so the board goes back to selecting.
    if (path.isEmpty()) {
        BntSelectClick();
        finish();
        return;
    }
    QImage picture = codecs::ReadImage(path);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        // The previous tool stays; the click had already pressed this button.
        if (const BoardToolRow* previous = ToolOfCreation())
            ToolButton[size_t(previous->Page())]->setChecked(true);
        else
            BntSelect->setChecked(true);
        finish();
        return;
    }
    // From here on it mirrors BntToolClick for the picture tool, and then attaches the file to the
    // next object.
    ImageEnV->EndTextEdit();
    ImageEnV->UnselectAll();
    ImageEnV->SetCreation(VectorView::CreationMode::PutPicture);
    ToolButton[size_t(tool.Page())]->setChecked(true);
    ApplyToolDefaults(tool.Page());
    VectorObject& n = ImageEnV->NextObject();
    // The absolute path is kept in Name so that PictureBackgroundClick can read the file again
    // later.
    n.Name = QFileInfo(path).absoluteFilePath();
    // The size comes from the picture as read, before any corner transparency is applied; a side
    // under 3 pixels becomes 50, so a 2×400 picture is placed at 50×400.
    ImageEnV->NextPictureSize =
        QSize(picture.width() < 3 ? 50 : picture.width(), picture.height() < 3 ? 50 : picture.height());
    PrepareWatermark(picture);
    n.Picture = picture;
    ImageEnV->SetViewCursor(crCross);
    finish();
}

// After any object other than a freehand stroke, the board returns to select mode. A stroke
// re-runs the tool click, which ends editing, clears the selection and reapplies the defaults for
// the next stroke.
void TTextBoard::NewObjectCreated(int) {
    if (ImageEnV->Creation() == VectorView::CreationMode::PutPolyline) {
        // Strokes follow one another without a new click on the tool.
        BntToolClick(BntPolyline);
        return;
    }
    ImageEnV->SetCreation(VectorView::CreationMode::Select);
    ImageEnV->SetViewCursor(kCursorDefault);
    BntSelect->setChecked(true);
}

void TTextBoard::BntDeleteClick() {
    ImageEnV->EndTextEdit();
    // Walks the selection from the last index down to 0, so that if a removal drops the object
    // from the selection, the indexes still to visit remain valid.
    for (int n = ImageEnV->SelectedCount() - 1; n >= 0; --n)
        ImageEnV->RemoveObject(ImageEnV->SelectedId(n));
    SyncPage();
}

// Acts on SelectedObjectId only; a negative id means no selection and nothing happens.
void TTextBoard::BringFront1Click() {
    const int id = SelectedObjectId();
    if (id >= 0)
        ImageEnV->BringToFront(id);
}

void TTextBoard::SendBack1Click() {
    const int id = SelectedObjectId();
    if (id >= 0)
        ImageEnV->SendToBack(id);
}

// ---- selection and the page's controls ----

void TTextBoard::ObjectSelected() {
    // Objects that belong to no tool leave the page's controls as they are.
    const int id = SelectedObjectId();
    const VectorObject* o = id >= 0 ? ImageEnV->Object(id) : nullptr;
    if (o && ObjectPage(*o) != 0)
        LoadPageFromObject(id);
}

// Shows an object's style on its tool's page: the bound controls, the shadow spec and check box,
// and the opacity bar.
void TTextBoard::LoadPageFromObject(int id) {
    const VectorObject* o = ImageEnV->Object(id);
    if (!o)
        return;
    const BoardToolRow* tool = ToolOfObject(tools_, *o);
    // While Loading is set, the change handlers return early, so filling the controls does not
    // write back into the object or the next object.
    Loading = true;
    // Loading is cleared after the Guarded block, so it is reset on the early return for an object
    // with no tool too.
    Guarded([&] {
        if (!tool)
            return;
        const int page = tool->Page();
        for (size_t i = 0; i < tool->Controls.size(); ++i) {
            // TakeFromObject may return nothing for a binding; those controls keep their current
            // value.
            if (const auto v = TakeFromObject(tool->Controls[i].Binding, *o))
                SetControlValue(page, i, *v);
        }
        // For a text box the border controls are refreshed after the background box has been set
        // from the object.
        if (tool->Shape.Kind == VectorKind::TextBox)
            UpdateTextBorderControls();
        // The page's shadow spec is overwritten with the object's, so the shadow dialog and the
        // next object start from it. A radius of 2.5 is stored as 3, since lround rounds halves
        // away from zero.
        TShadowSpec& s = ShadowSpec[size_t(page)];
        s.OffsetX = o->Shadow.OffsetX;
        s.OffsetY = o->Shadow.OffsetY;
        s.Radius = int(std::lround(o->Shadow.Radius));
        s.Intensity = o->Shadow.Intensity;
        Shadow[size_t(page)]->setChecked(o->Shadow.Enabled);
        // Transparency 128 shows as 50 on the bar; its tooltip is set here as well, because
        // TransChange does not get past the Loading check.
        const int opacity = TransparencyToOpacity(o->Transparency);
        Trans[size_t(page)]->setValue(opacity);
        Trans[size_t(page)]->setToolTip(QString::number(opacity));
    });
    Loading = false;
}

// Any selected object that belongs to some tool qualifies. `tool` only decides whether text
// editing ends first, which is asked for by the handlers that pass true.
VectorObject* TTextBoard::TargetObject(const BoardToolRow* tool, bool endTextEditing) {
    VectorObject* o = SelectedObject();
    if (!o || ObjectPage(*o) == 0)
        return nullptr;
    if (endTextEditing && tool && tool->Shape.Kind == VectorKind::TextBox)
        ImageEnV->EndTextEdit();
    return o;
}

// Tells the view that the selected object has changed so it is redrawn; nothing happens when
// nothing is selected.
void TTextBoard::TargetChanged() {
    const int id = SelectedObjectId();
    if (id >= 0)
        ImageEnV->ObjectChanged(id);
}

// ---- the style controls ----

bool TTextBoard::ChooseColour(QToolButton* panel) {
    // The dialog opens on the panel's current colour. On cancel, the invalid colour from
    // QColorDialog or the service's false leaves the panel unchanged and stops the caller.
    QColor c(PanelColour(panel));
    bool ok = false;
    if (services_.ChooseColor) {
        ok = services_.ChooseColor(this, c);
    } else {
        const QColor got = QColorDialog::getColor(c, this);
        ok = got.isValid();
        c = got;
    }
    if (ok)
        SetPanelColour(panel, c.rgb());
    return ok;
}

void TTextBoard::PenColourClick(const BoardToolRow& tool, const BoardControl& control, QToolButton* panel) {
    if (!ChooseColour(panel))
        return;
    const QRgb c = PanelColour(panel);
    // The colour goes to the selected object and also to the next object, so shapes drawn later
    // keep it.
    if (VectorObject* o = TargetObject(&tool, false)) {
        PutOnObject(control.Binding, c, *o);
        TargetChanged();
    }
    PutOnObject(control.Binding, c, ImageEnV->NextObject());
}

void TTextBoard::BrushColourClick(const BoardToolRow& tool, QToolButton* panel) {
    if (!ChooseColour(panel))
        return;
    const QRgb c = PanelColour(panel);
    // On a text box, the brush is solid only when the text background box is checked; on other
    // shapes, choosing a fill colour always makes the fill solid.
    const bool text = tool.Shape.Kind == VectorKind::TextBox;
    if (VectorObject* o = TargetObject(&tool, false)) {
        o->BrushColor = c;
        o->BrushSolid = text ? ChkTextBackground->isChecked() : true;
        TargetChanged();
    } else {
        ImageEnV->NextObject().BrushColor = c;
        ImageEnV->NextObject().BrushSolid = true;
    }
}

void TTextBoard::BorderColourClick(const BoardToolRow& tool, QToolButton* panel) {
    if (!ChooseColour(panel))
        return;
    const QRgb c = PanelColour(panel);
    if (VectorObject* o = TargetObject(&tool, false)) {
        o->BorderColor = c;
        TargetChanged();
    } else {
        ImageEnV->NextObject().BorderColor = c;
    }
}

void TTextBoard::WeightChange(const BoardToolRow& tool, const BoardControl& control, QSpinBox* edit) {
    if (Loading)
        return;
    // Spin boxes signal on every step, so typing 12 writes 1 first and then 12 to both objects.
    const int w = edit->value();
    if (VectorObject* o = TargetObject(&tool, true)) {
        PutOnObject(control.Binding, w, *o);
        TargetChanged();
    }
    PutOnObject(control.Binding, w, ImageEnV->NextObject());
}

void TTextBoard::TransChange(int page) {
    QSlider* bar = Trans[size_t(page)];
    // The tooltip is refreshed before the Loading check, and the live tip appears only while the
    // board is shown, which leaves the first fill of the controls silent.
    bar->setToolTip(QString::number(bar->value()));
    if (Loading)
        return;
    if (isVisible())
        QToolTip::showText(QCursor::pos(), bar->toolTip(), bar);
    // Bar value 40 gives transparency 102; it is written to the target, if any, and always to the
    // next object.
    const int t = OpacityToTransparency(bar->value());
    if (VectorObject* o = TargetObject(ToolOfPage(page), true)) {
        o->Transparency = t;
        TargetChanged();
    }
    ImageEnV->NextObject().Transparency = t;
}

void TTextBoard::ShadowClick(int page) {
    if (Loading)
        return;
    const bool on = Shadow[size_t(page)]->isChecked();
    if (VectorObject* o = TargetObject(ToolOfPage(page), true)) {
        o->Shadow.Enabled = on;
        TargetChanged();
    }
    // The next object's shadow gets fixed offsets of 3,3 and radius 4 here, not the page's spec;
    // intensity is left as it was.
    VectorShadow& n = ImageEnV->NextObject().Shadow;
    n.OffsetX = 3;
    n.OffsetY = 3;
    n.Radius = 4;
    n.Enabled = on;
}

void TTextBoard::ShadowButtonClick(int page) {
    TShadowSettings dialog(this);
    dialog.Monitor = services_.Monitor;
    dialog.SetSpec(ShadowSpec[size_t(page)]);
    dialog.exec();
    // Focus goes back to the view whether or not the dialog was accepted; a cancelled dialog
    // leaves the page's spec as it was.
    ImageEnV->setFocus();
    if (!dialog.Accepted)
        return;
    ShadowSpec[size_t(page)] = dialog.GetSpec();
    if (VectorObject* o = TargetObject(ToolOfPage(page), true)) {
        // The selected object takes the new geometry but keeps its own on/off state.
        const bool on = o->Shadow.Enabled;
        ApplyShadowTo(o->Shadow, page);
        o->Shadow.Enabled = on;
        TargetChanged();
    }
    ApplyShadowTo(ImageEnV->NextObject().Shadow, page);
}

void TTextBoard::RoundCornerClick(const BoardToolRow& tool, QCheckBox* box) {
    if (Loading)
        return;
    // Either the selected object or the next object gets the flag, never both.
    if (VectorObject* o = TargetObject(&tool, true)) {
        PutOnObject(BoardBinding::RoundCorner, box->isChecked(), *o);
        TargetChanged();
    } else {
        PutOnObject(BoardBinding::RoundCorner, box->isChecked(), ImageEnV->NextObject());
    }
}

void TTextBoard::ArrowClick(const BoardToolRow& tool, QCheckBox* box) {
    if (Loading)
        return;
    VectorObject* o = TargetObject(&tool, false);
    // The flag is put only on a selected object of the tool's own kind, while the next object
    // always gets it.
    if (o && o->Kind == tool.Shape.Kind) {
        PutOnObject(BoardBinding::Arrow, box->isChecked(), *o);
        TargetChanged();
    }
    PutOnObject(BoardBinding::Arrow, box->isChecked(), ImageEnV->NextObject());
}

void TTextBoard::TextBackgroundClick(const BoardToolRow& tool, QCheckBox* box) {
    if (Loading)
        return;
    const bool on = box->isChecked();
    // The text background toggles the brush's solidity, not its colour.
    if (VectorObject* o = TargetObject(&tool, true)) {
        o->BrushSolid = on;
        TargetChanged();
    } else {
        ImageEnV->NextObject().BrushSolid = on;
    }
    // Runs in both branches so that the border controls follow the box whichever object received
    // the change.
    UpdateTextBorderControls();
}

void TTextBoard::LineSpacingChange(const BoardToolRow& tool, QSpinBox* edit) {
    if (Loading)
        return;
    // A selected object goes through SetLineSpacing, while the next object only gets its field
    // set.
    if (VectorObject* o = TargetObject(&tool, false)) {
        o->SetLineSpacing(edit->value());
        TargetChanged();
    } else {
        ImageEnV->NextObject().LineSpacing = edit->value();
    }
}

void TTextBoard::PictureBackgroundClick(const BoardToolRow& tool, QCheckBox* box) {
    if (Loading)
        return;
    // Acts only on a selected object; with nothing selected, the box's state is read again on the
    // next picture through PrepareWatermark.
    VectorObject* o = TargetObject(&tool, false);
    if (!o)
        return;
    // A picture whose file has gone keeps what it shows.
    if (o->Kind == VectorKind::Picture && QFileInfo::exists(o->Name)) {
        // The picture is re-read from its file so that PrepareWatermark can apply the box's new
        // state to the untouched pixels; a read that fails keeps the current picture.
        QImage picture = codecs::ReadImage(o->Name);
        if (!picture.isNull()) {
            PrepareWatermark(picture);
            o->Picture = picture;
        }
    }
    // BrushSolid follows the box even when the object is not a picture or its file is gone.
    o->BrushSolid = box->isChecked();
    TargetChanged();
}

// ---- text editing ----

void TTextBoard::TextEditStarted() {
    // The controls are filled from the text before the options window appears, and focus then goes
    // to the editor so typing continues there.
    TextOptions->TextToControls();
    TextOptions->show();
    if (ImageEnV->TextEditor())
        ImageEnV->TextEditor()->setFocus();
}

void TTextBoard::TextEditEnded() {
    TextOptions->hide();
}

} // namespace zc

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
    return int(std::nearbyint(std::clamp(position, 0, 100) * 255.0 / 100.0));
}

int TransparencyToOpacity(int transparency) {
    return int(std::nearbyint(std::clamp(transparency, 0, 255) * 100.0 / 255.0));
}

} // namespace

void TTextBoard::ConnectControls() {
    connect(BntSelect, &QToolButton::clicked, this, [this] { Guarded([&] { BntSelectClick(); }); });
    for (QToolButton* b :
         {BntText, BntPolyline, BntLine, BntRectangle1, BntRectangle2, BntEllipse1, BntEllipse2, BntMarker})
        connect(b, &QToolButton::clicked, this, [this, b] { Guarded([&] { BntToolClick(b); }); });
    connect(BntWatermark, &QToolButton::clicked, this, [this] { Guarded([&] { BntWatermarkClick(); }); });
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

    for (QToolButton* b : {FreeHandColor, SLineColor, RectColor, Rect2FColor, EllipseColor, Ellipse2FColor})
        connect(b, &QToolButton::clicked, this, [this, b] { Guarded([&] { PenColourClick(b); }); });
    for (QToolButton* b : {TextBackgroundColor, Rect2BColor, Ellipse2BColor, MarkerColor})
        connect(b, &QToolButton::clicked, this, [this, b] { Guarded([&] { BrushColourClick(b); }); });
    connect(TextBorderColor, &QToolButton::clicked, this,
            [this] { Guarded([&] { TextBorderColorClick(); }); });
    for (QSpinBox* s :
         {TextWeight, FreeHandWeight, SLineWeight, RectWeight, Rect2Weight, EllipseWeight, Ellipse2Weight})
        connect(s, &QSpinBox::valueChanged, this, [this, s] { Guarded([&] { WeightChange(s); }); });
    for (int page = 1; page <= 9; ++page) {
        connect(Trans[size_t(page)], &QSlider::valueChanged, this,
                [this, page] { Guarded([&] { TransChange(page); }); });
        connect(Shadow[size_t(page)], &QCheckBox::clicked, this,
                [this, page] { Guarded([&] { ShadowClick(page); }); });
        connect(ShadowButton[size_t(page)], &QToolButton::clicked, this,
                [this, page] { Guarded([&] { ShadowButtonClick(page); }); });
    }
    for (QCheckBox* c : {TextRoundCorner, RectRoundCorner, Rect2RoundCorner})
        connect(c, &QCheckBox::clicked, this, [this, c] { Guarded([&] { RoundCornerClick(c); }); });
    connect(SLineArrow, &QCheckBox::clicked, this, [this] { Guarded([&] { SLineArrowClick(); }); });
    connect(ChkTextBackground, &QCheckBox::clicked, this,
            [this] { Guarded([&] { ChkTextBackgroundClick(); }); });
    connect(TextSpace, &QSpinBox::valueChanged, this, [this] { Guarded([&] { TextSpaceChange(); }); });
    connect(WatermarkBackground, &QCheckBox::clicked, this,
            [this] { Guarded([&] { WatermarkBackgroundClick(); }); });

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

// ---- tools ----

void TTextBoard::ApplyShadowTo(VectorShadow& shadow, int page) const {
    const TShadowSpec& s = ShadowSpec[size_t(page)];
    shadow.Radius = s.Radius;
    shadow.OffsetX = s.OffsetX;
    shadow.OffsetY = s.OffsetY;
    shadow.Intensity = s.Intensity;
}

int TTextBoard::TransparencyOfPage(int page) const {
    return OpacityToTransparency(Trans[size_t(page)]->value());
}

void TTextBoard::ApplyToolDefaults(int page) {
    VectorObject& n = ImageEnV->NextObject();
    n.Highlight = false;
    switch (page) {
    case 1: {
        n.BorderColor = PanelColour(TextBorderColor);
        n.BrushColor = PanelColour(TextBackgroundColor);
        n.BrushSolid = ChkTextBackground->isChecked();
        n.PenWidth = n.BorderWidth = TextWeight->value();
        n.BorderSolid = TextWeight->value() != 0;
        n.Name = TextRoundCorner->isChecked() ? kRoundName : QString();
        n.TextFont = TextOptions->ControlsFont();
        SampleFont->setFont(n.TextFont);
        n.TextColor = TextOptions->ControlsColor();
        n.TextAlign = TextOptions->ControlsAlignment();
        n.LineSpacing = TextSpace->value();
        ImageEnV->NextTextSize = QSize(200, 80);
        break;
    }
    case 2:
        n.PenColor = PanelColour(FreeHandColor);
        n.PenWidth = FreeHandWeight->value();
        n.PenSolid = true;
        break;
    case 3:
        n.PenColor = PanelColour(SLineColor);
        n.PenWidth = SLineWeight->value();
        n.PenSolid = true;
        n.BrushSolid = true;
        n.BrushColor = n.PenColor;
        n.End = SLineArrow->isChecked() ? VectorEnd::Arrow : VectorEnd::None;
        break;
    case 4:
        n.PenColor = PanelColour(RectColor);
        n.PenWidth = RectWeight->value();
        n.PenSolid = true;
        n.BrushSolid = false;
        n.Name = RectRoundCorner->isChecked() ? kRoundName : QString();
        break;
    case 5:
        n.PenColor = PanelColour(Rect2FColor);
        n.PenWidth = Rect2Weight->value();
        n.PenSolid = n.PenWidth != 0;
        n.BrushColor = PanelColour(Rect2BColor);
        n.BrushSolid = true;
        n.Name = Rect2RoundCorner->isChecked() ? kRoundName : QString();
        break;
    case 6:
        n.PenColor = PanelColour(EllipseColor);
        n.PenWidth = EllipseWeight->value();
        n.PenSolid = true;
        n.BrushSolid = false;
        break;
    case 7:
        n.PenColor = PanelColour(Ellipse2FColor);
        n.PenWidth = Ellipse2Weight->value();
        n.PenSolid = n.PenWidth != 0;
        n.BrushColor = PanelColour(Ellipse2BColor);
        n.BrushSolid = true;
        break;
    case 8:
        n.Highlight = true;
        n.BrushColor = PanelColour(MarkerColor);
        n.BrushSolid = true;
        n.PenWidth = 3;
        n.PenColor = qRgb(255, 0, 0);
        n.PenSolid = true;
        break;
    default:
        break;
    }
    if (page >= 1 && page <= 9) {
        n.Transparency = TransparencyOfPage(page);
        ApplyShadowTo(n.Shadow, page);
        n.Shadow.Enabled = Shadow[size_t(page)]->isChecked();
    }
}

void TTextBoard::BntSelectClick() {
    BntSelect->setChecked(true);
    ImageEnV->SetCreation(VectorView::CreationMode::Select);
    ImageEnV->SetViewCursor(kCursorDefault);
    SyncPage();
}

void TTextBoard::BntToolClick(QToolButton* button) {
    using M = VectorView::CreationMode;
    struct Row {
        QToolButton* button;
        M mode;
        int cursor;
        int page;
    };
    const Row rows[] = {
        {BntText, M::PutText, crCross, 1},        {BntPolyline, M::PutPolyline, crPen, 2},
        {BntLine, M::PutLine, crCross, 3},        {BntRectangle1, M::PutBox, crCross, 4},
        {BntRectangle2, M::PutBox, crCross, 5},   {BntEllipse1, M::PutEllipse, crCross, 6},
        {BntEllipse2, M::PutEllipse, crCross, 7}, {BntMarker, M::PutBox, crCross, 8},
    };
    for (const Row& r : rows) {
        if (r.button != button)
            continue;
        ImageEnV->EndTextEdit();
        ImageEnV->UnselectAll();
        ImageEnV->SetCreation(r.mode);
        r.button->setChecked(true);
        ImageEnV->SetViewCursor(r.cursor);
        ApplyToolDefaults(r.page);
        SyncPage();
        return;
    }
}

void TTextBoard::PrepareWatermark(QImage& picture) const {
    if (!WatermarkBackground->isChecked() && !picture.hasAlphaChannel())
        MakeCornerColorTransparent(picture);
}

void TTextBoard::BntWatermarkClick() {
    const QString path =
        services_.ChooseImageFile
            ? services_.ChooseImageFile(this)
            : QFileDialog::getOpenFileName(
                  this, QString(), QString(),
                  QStringLiteral(
                      "图象 (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.psd *.tga *.pcx *.ppm *.jp2)"));
    auto finish = [this] {
        SyncPage();
        if (services_.LoadCursors)
            services_.LoadCursors();
    };
    if (path.isEmpty()) {
        BntSelectClick();
        finish();
        return;
    }
    QImage picture = codecs::ReadImage(path);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        // The previous tool stays; the click had already pressed this button.
        using M = VectorView::CreationMode;
        const VectorObject& n = ImageEnV->NextObject();
        switch (ImageEnV->Creation()) {
        case M::Select:
            BntSelect->setChecked(true);
            break;
        case M::PutText:
            BntText->setChecked(true);
            break;
        case M::PutPolyline:
            BntPolyline->setChecked(true);
            break;
        case M::PutLine:
            BntLine->setChecked(true);
            break;
        case M::PutBox:
            (n.Highlight ? BntMarker : n.BrushSolid ? BntRectangle2 : BntRectangle1)->setChecked(true);
            break;
        case M::PutEllipse:
            (n.BrushSolid ? BntEllipse2 : BntEllipse1)->setChecked(true);
            break;
        case M::PutPicture:
            BntWatermark->setChecked(true);
            break;
        }
        finish();
        return;
    }
    ImageEnV->EndTextEdit();
    ImageEnV->UnselectAll();
    ImageEnV->SetCreation(VectorView::CreationMode::PutPicture);
    BntWatermark->setChecked(true);
    VectorObject& n = ImageEnV->NextObject();
    n.Name = QFileInfo(path).absoluteFilePath();
    n.Transparency = TransparencyOfPage(9);
    ApplyShadowTo(n.Shadow, 9);
    n.Shadow.Enabled = Shadow[9]->isChecked();
    ImageEnV->NextPictureSize =
        QSize(picture.width() < 3 ? 50 : picture.width(), picture.height() < 3 ? 50 : picture.height());
    PrepareWatermark(picture);
    n.Picture = picture;
    n.Highlight = false;
    n.BrushSolid = WatermarkBackground->isChecked();
    ImageEnV->SetViewCursor(crCross);
    finish();
}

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
    for (int n = ImageEnV->SelectedCount() - 1; n >= 0; --n)
        ImageEnV->RemoveObject(ImageEnV->SelectedId(n));
    SyncPage();
}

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
    const int id = SelectedObjectId();
    const VectorObject* o = id >= 0 ? ImageEnV->Object(id) : nullptr;
    if (o && ObjectPage(*o) != 0)
        LoadPageFromObject(id);
}

void TTextBoard::LoadPageFromObject(int id) {
    const VectorObject* o = ImageEnV->Object(id);
    if (!o)
        return;
    const int page = ObjectPage(*o);
    Loading = true;
    Guarded([&] {
        auto loadShadow = [&](int p) {
            TShadowSpec& s = ShadowSpec[size_t(p)];
            s.OffsetX = o->Shadow.OffsetX;
            s.OffsetY = o->Shadow.OffsetY;
            s.Radius = int(std::lround(o->Shadow.Radius));
            s.Intensity = o->Shadow.Intensity;
            Shadow[size_t(p)]->setChecked(o->Shadow.Enabled);
            const int opacity = TransparencyToOpacity(o->Transparency);
            Trans[size_t(p)]->setValue(opacity);
            Trans[size_t(p)]->setToolTip(QString::number(opacity));
        };
        switch (page) {
        case 1:
            ChkTextBackground->setChecked(o->BrushSolid);
            UpdateTextBorderControls();
            SetPanelColour(TextBorderColor, o->BorderColor);
            SetPanelColour(TextBackgroundColor, o->BrushColor);
            TextWeight->setValue(o->BorderSolid ? o->BorderWidth : 0);
            TextRoundCorner->setChecked(o->Name == kRoundName);
            TextSpace->setValue(o->LineSpacing);
            break;
        case 2:
            SetPanelColour(FreeHandColor, o->PenColor);
            FreeHandWeight->setValue(o->PenWidth);
            break;
        case 3:
            SetPanelColour(SLineColor, o->PenColor);
            SLineWeight->setValue(o->PenWidth);
            SLineArrow->setChecked(o->End == VectorEnd::Arrow);
            break;
        case 4:
            SetPanelColour(RectColor, o->PenColor);
            RectWeight->setValue(o->PenWidth);
            RectRoundCorner->setChecked(o->Name == kRoundName);
            break;
        case 5:
            SetPanelColour(Rect2FColor, o->PenColor);
            SetPanelColour(Rect2BColor, o->BrushColor);
            Rect2Weight->setValue(o->PenSolid ? o->PenWidth : 0);
            Rect2RoundCorner->setChecked(o->Name == kRoundName);
            break;
        case 6:
            SetPanelColour(EllipseColor, o->PenColor);
            EllipseWeight->setValue(o->PenWidth);
            break;
        case 7:
            SetPanelColour(Ellipse2FColor, o->PenColor);
            SetPanelColour(Ellipse2BColor, o->BrushColor);
            Ellipse2Weight->setValue(o->PenSolid ? o->PenWidth : 0);
            break;
        case 8:
            SetPanelColour(MarkerColor, o->BrushColor);
            break;
        case 9:
            WatermarkBackground->setChecked(o->BrushSolid);
            break;
        default:
            return;
        }
        loadShadow(page);
    });
    Loading = false;
}

VectorObject* TTextBoard::TargetObject(int page, bool endTextEditing) {
    VectorObject* o = SelectedObject();
    if (!o || ObjectPage(*o) == 0)
        return nullptr;
    if (endTextEditing && page == 1)
        ImageEnV->EndTextEdit();
    return o;
}

void TTextBoard::TargetChanged() {
    const int id = SelectedObjectId();
    if (id >= 0)
        ImageEnV->ObjectChanged(id);
}

// ---- the style controls ----

bool TTextBoard::ChooseColour(QToolButton* panel) {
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

void TTextBoard::PenColourClick(QToolButton* panel) {
    if (!ChooseColour(panel))
        return;
    const QRgb c = PanelColour(panel);
    const bool line = panel == SLineColor;
    if (VectorObject* o = TargetObject(0, false)) {
        o->PenColor = c;
        if (line)
            o->BrushColor = c; // the arrow head
        TargetChanged();
    }
    ImageEnV->NextObject().PenColor = c;
    if (line)
        ImageEnV->NextObject().BrushColor = c;
}

void TTextBoard::BrushColourClick(QToolButton* panel) {
    if (!ChooseColour(panel))
        return;
    const QRgb c = PanelColour(panel);
    const bool text = panel == TextBackgroundColor;
    if (VectorObject* o = TargetObject(text ? 1 : 0, false)) {
        o->BrushColor = c;
        o->BrushSolid = text ? ChkTextBackground->isChecked() : true;
        TargetChanged();
    } else {
        ImageEnV->NextObject().BrushColor = c;
        ImageEnV->NextObject().BrushSolid = true;
    }
}

void TTextBoard::TextBorderColorClick() {
    if (!ChooseColour(TextBorderColor))
        return;
    const QRgb c = PanelColour(TextBorderColor);
    if (VectorObject* o = TargetObject(1, false)) {
        o->BorderColor = c;
        TargetChanged();
    } else {
        ImageEnV->NextObject().BorderColor = c;
    }
}

void TTextBoard::WeightChange(QSpinBox* edit) {
    if (Loading)
        return;
    const int w = edit->value();
    auto apply = [&](VectorObject& o) {
        o.PenWidth = w;
        if (edit == Rect2Weight || edit == Ellipse2Weight)
            o.PenSolid = w != 0;
        if (edit == TextWeight) {
            o.BorderWidth = w;
            o.BorderSolid = w != 0;
        }
    };
    if (VectorObject* o = TargetObject(edit == TextWeight ? 1 : 0, true)) {
        apply(*o);
        TargetChanged();
    }
    apply(ImageEnV->NextObject());
}

void TTextBoard::TransChange(int page) {
    QSlider* bar = Trans[size_t(page)];
    bar->setToolTip(QString::number(bar->value()));
    if (Loading)
        return;
    if (isVisible())
        QToolTip::showText(QCursor::pos(), bar->toolTip(), bar);
    const int t = OpacityToTransparency(bar->value());
    if (VectorObject* o = TargetObject(page, true)) {
        o->Transparency = t;
        TargetChanged();
    }
    ImageEnV->NextObject().Transparency = t;
}

void TTextBoard::ShadowClick(int page) {
    if (Loading)
        return;
    const bool on = Shadow[size_t(page)]->isChecked();
    if (VectorObject* o = TargetObject(page, true)) {
        o->Shadow.Enabled = on;
        TargetChanged();
    }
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
    ImageEnV->setFocus();
    if (!dialog.Accepted)
        return;
    ShadowSpec[size_t(page)] = dialog.GetSpec();
    if (VectorObject* o = TargetObject(page, true)) {
        const bool on = o->Shadow.Enabled;
        ApplyShadowTo(o->Shadow, page);
        o->Shadow.Enabled = on;
        TargetChanged();
    }
    ApplyShadowTo(ImageEnV->NextObject().Shadow, page);
}

void TTextBoard::RoundCornerClick(QCheckBox* box) {
    if (Loading)
        return;
    const QString name = box->isChecked() ? kRoundName : QString();
    if (VectorObject* o = TargetObject(box == TextRoundCorner ? 1 : 0, true)) {
        o->Name = name;
        TargetChanged();
    } else {
        ImageEnV->NextObject().Name = name;
    }
}

void TTextBoard::SLineArrowClick() {
    if (Loading)
        return;
    const VectorEnd end = SLineArrow->isChecked() ? VectorEnd::Arrow : VectorEnd::None;
    VectorObject* o = TargetObject(3, false);
    if (o && o->Kind == VectorKind::Line) {
        o->End = end;
        TargetChanged();
    }
    ImageEnV->NextObject().End = end;
}

void TTextBoard::ChkTextBackgroundClick() {
    if (Loading)
        return;
    const bool on = ChkTextBackground->isChecked();
    if (VectorObject* o = TargetObject(1, true)) {
        o->BrushSolid = on;
        TargetChanged();
    } else {
        ImageEnV->NextObject().BrushSolid = on;
    }
    UpdateTextBorderControls();
}

void TTextBoard::TextSpaceChange() {
    if (Loading)
        return;
    if (VectorObject* o = TargetObject(1, false)) {
        o->SetLineSpacing(TextSpace->value());
        TargetChanged();
    } else {
        ImageEnV->NextObject().LineSpacing = TextSpace->value();
    }
}

void TTextBoard::WatermarkBackgroundClick() {
    if (Loading)
        return;
    VectorObject* o = TargetObject(9, false);
    if (!o)
        return;
    // A picture whose file has gone keeps what it shows.
    if (o->Kind == VectorKind::Picture && QFileInfo::exists(o->Name)) {
        QImage picture = codecs::ReadImage(o->Name);
        if (!picture.isNull()) {
            PrepareWatermark(picture);
            o->Picture = picture;
        }
    }
    o->BrushSolid = WatermarkBackground->isChecked();
    TargetChanged();
}

// ---- text editing ----

void TTextBoard::TextEditStarted() {
    TextOptions->TextToControls();
    TextOptions->show();
    if (ImageEnV->TextEditor())
        ImageEnV->TextEditor()->setFocus();
}

void TTextBoard::TextEditEnded() {
    TextOptions->hide();
}

} // namespace zc

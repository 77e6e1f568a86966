/*
 * Runs the edge-effects dialog: switches and values for the shadow, the tear and the watermark,
 * with a live preview, and OK writes them into the program settings. Each change redraws the
 * preview through RefreshPreview. It runs DrawEdgeEffects on a grey sample and lays the watermark
 * over it as a separate, draggable layer whose drag becomes the stored offset. PreviewReady is the
 * shared gate: loading and resetting clear it so the controls' own change signals do not redraw
 * half-set values, and RefreshPreview sets it again. ShowEdgeSettings builds, configures and runs
 * the dialog modally.
 */
#include "effects/UEdgeSettings.h"

#include "codecs/ImageCodecs.h"
#include "effects/EffectsDialogParts.h"
#include "effects/EffectsDialogValues.h"
#include "effects/UEdgeEffects.h"
#include "effects/ULayerPreview.h"
#include "output/USaveImageDialog.h"
#include "util/Guarded.h"
#include "util/ProgramFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace zc {
namespace {

using effects_dialog::Button;
using effects_dialog::CheckBox;
using effects_dialog::FieldLabel;

constexpr int kWidth = 594, kHeight = 542;
// In apply mode the automatic switch is hidden and everything below it moves up.
constexpr int kApplyShift = 29;
constexpr int kGroup1Top = 33, kGroup2Top = 191, kButtonsTop = 506;
// The sizes and tops handed to the shared layout helpers in effects_dialog.
constexpr effects_dialog::Frame kFrame{kWidth, kHeight, kApplyShift, kGroup1Top, kGroup2Top, kButtonsTop};
const QString kPreviewCaption = QStringLiteral("预览");
// The group's caption while the watermark is on, telling the user the layer can be dragged.
const QString kPreviewDragCaption = QStringLiteral("预览 (提示: 水印图像可以用鼠标拖动)");

// Sets the value before any connect is made, so no handler runs for it.
QSpinBox* NumberEdit(const char* name, int lo, int hi, int value, QWidget* parent, QRect at) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setRange(lo, hi);
    edit->setValue(value);
    edit->setGeometry(at);
    return edit;
}

} // namespace

TEdgeSettings::TEdgeSettings(TProgramSettings& settings, QWidget* parent)
    : QDialog(parent), ProgramFolder(QCoreApplication::applicationDirPath() + QLatin1Char('/')),
      settings_(settings) {
    setObjectName(QStringLiteral("EdgeSettings"));
    setWindowTitle(QStringLiteral("边缘 / 水印"));
    setFixedSize(kWidth, kHeight);

    UseEffects = CheckBox("UseEffects", QStringLiteral("自动应用已选中的效果"), this, {12, 8, 400, 20});
    QFont bold = UseEffects->font();
    bold.setBold(true);
    UseEffects->setFont(bold);

    GroupBox1 = new QGroupBox(QStringLiteral("效果"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, kGroup1Top, 578, 152);
    QWidget* g = GroupBox1;

    UseDropShadow = CheckBox("UseDropShadow", QStringLiteral("阴影"), g, {12, 24, 112, 22});
    // Each of the three lists holds the labels and edits that one switch shows or hides.
    shadowControls_ << FieldLabel(QStringLiteral("深度 :"), g, {126, 24, 54, 22})
                    << (DropShadowSize = NumberEdit("DropShadowSize", 1, 10, 3, g, {182, 23, 56, 24}))
                    << FieldLabel(QStringLiteral("模糊 :"), g, {244, 24, 54, 22})
                    << (DropShadowBlur = NumberEdit("DropShadowBlur", 1, 10, 3, g, {300, 23, 56, 24}))
                    << FieldLabel(QStringLiteral("暗度 :"), g, {362, 24, 54, 22})
                    << (DropShadowDark = NumberEdit("DropShadowDark", 1, 10, 8, g, {418, 23, 56, 24}));

    UseTornEdge = CheckBox("UseTornEdge", QStringLiteral("撕裂边缘"), g, {12, 56, 112, 22});
    TornEdgeBorder = new QComboBox(g);
    TornEdgeBorder->setObjectName(QStringLiteral("TornEdgeBorder"));
    TornEdgeBorder->addItems({QStringLiteral("下"), QStringLiteral("右"), QStringLiteral("下右")});
    // Index 2 is bottom and right. The effects take index + 1 as the border number.
    TornEdgeBorder->setCurrentIndex(2);
    TornEdgeBorder->setGeometry(300, 55, 80, 24);
    tornControls_ << FieldLabel(QStringLiteral("大小 :"), g, {126, 56, 54, 22})
                  << (TornEdgeSize = NumberEdit("TornEdgeSize", 1, 30, 10, g, {182, 55, 56, 24}))
                  << FieldLabel(QStringLiteral("边缘 :"), g, {244, 56, 54, 22}) << TornEdgeBorder;

    UseWatermark = CheckBox("UseWatermark", QStringLiteral(" 水印图像"), g, {12, 88, 112, 22});
    WatermarkFile = new QLineEdit(g);
    WatermarkFile->setObjectName(QStringLiteral("WatermarkFile"));
    WatermarkFile->setReadOnly(true);
    WatermarkFile->setGeometry(130, 87, 400, 24);
    BntWatermark = Button("BntWatermark", QStringLiteral("..."), g, {536, 87, 30, 24});
    BntWatermark->setToolTip(QStringLiteral("选择图像文件"));
    WatermarkPos = new QComboBox(g);
    WatermarkPos->setObjectName(QStringLiteral("WatermarkPos"));
    WatermarkPos->addItems({QStringLiteral("上左"), QStringLiteral("上中"), QStringLiteral("上右"),
                            QStringLiteral("居中"), QStringLiteral("下左"), QStringLiteral("下中"),
                            QStringLiteral("下右")});
    // Index 6 is bottom right, in the anchor numbering of WatermarkOrigin.
    WatermarkPos->setCurrentIndex(6);
    WatermarkPos->setGeometry(182, 119, 80, 24);
    // Shows the watermark's offset from its anchor.
    Label34 = new QLabel(g);
    Label34->setObjectName(QStringLiteral("Label34"));
    Label34->setGeometry(272, 120, 150, 22);
    watermarkControls_ << WatermarkFile << BntWatermark
                       << FieldLabel(QStringLiteral("位置 :"), g, {126, 120, 54, 22}) << WatermarkPos
                       << Label34 << FieldLabel(QStringLiteral("不透明度 :"), g, {420, 120, 80, 22})
                       << (WatermarkTrans = NumberEdit("WatermarkTrans", 1, 10, 8, g, {502, 119, 56, 24}));

    GroupBox2 = new QGroupBox(kPreviewCaption, this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(8, kGroup2Top, 578, 307);
    ImageEn = new TLayerPreview(GroupBox2);
    ImageEn->setObjectName(QStringLiteral("ImageEn"));
    ImageEn->setGeometry(9, 18, 560, 283);

    BntReset = Button("BntReset", QStringLiteral("重置"), this, {8, kButtonsTop, 90, 28});
    BntOK = Button("BntOK", QStringLiteral("确定"), this, {400, kButtonsTop, 90, 28});
    BntCancel = Button("BntCancel", QStringLiteral("取消"), this, {496, kButtonsTop, 90, 28});

    // Turns a member handler into a slot that runs it under Guarded. The signal's own arguments
    // are dropped.
    auto on = [this](auto handler) { return [this, handler] { Guarded([&] { (this->*handler)(); }); }; };
    connect(UseEffects, &QCheckBox::clicked, this, on(&TEdgeSettings::UseEffectsClick));
    connect(UseDropShadow, &QCheckBox::clicked, this, on(&TEdgeSettings::UseDropShadowClick));
    connect(UseTornEdge, &QCheckBox::clicked, this, on(&TEdgeSettings::UseTornEdgeClick));
    connect(UseWatermark, &QCheckBox::clicked, this, on(&TEdgeSettings::UseWatermarkClick));
    for (QSpinBox* edit : {DropShadowSize, DropShadowBlur, DropShadowDark, TornEdgeSize, WatermarkTrans})
        connect(edit, &QSpinBox::valueChanged, this, on(&TEdgeSettings::NumberChange));
    // The border choice redraws the same way a number does.
    connect(TornEdgeBorder, &QComboBox::currentIndexChanged, this, on(&TEdgeSettings::NumberChange));
    connect(WatermarkPos, &QComboBox::currentIndexChanged, this, on(&TEdgeSettings::WatermarkPosChange));
    connect(BntWatermark, &QPushButton::clicked, this, on(&TEdgeSettings::BntWatermarkClick));
    connect(BntReset, &QPushButton::clicked, this, on(&TEdgeSettings::BntResetClick));
    connect(BntOK, &QPushButton::clicked, this, on(&TEdgeSettings::BntOKClick));
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too
    // Dragging the watermark layer records its new offset.
    connect(ImageEn, &TLayerPreview::LayerMoved, this,
            [this](QPoint pos) { Guarded([&] { PreviewLayerMoved(pos); }); });
}

void TEdgeSettings::showEvent(QShowEvent* event) {
    // Runs on every show, so each opening reloads the settings.
    QDialog::showEvent(event);
    Guarded([&] { FormShow(); });
}

void TEdgeSettings::FormShow() {
    // Cleared while the controls are filled, so their change signals neither redraw nor, for
    // WatermarkPos, reset the offsets.
    PreviewReady = false;
    BntOK->setText(ApplyMode ? QStringLiteral("应用") : QStringLiteral("确定"));
    effects_dialog::LayOut(*this, kFrame, ApplyMode, UseEffects, GroupBox1, GroupBox2,
                           {BntReset, BntOK, BntCancel}, Monitor);

    // The settings go through RepairEdgeSettings before any value is read from them.
    RepairEdgeSettings(settings_);
    const TProgramSettings& s = settings_;
    UseEffects->setChecked(s.UseEffects);
    UseDropShadow->setChecked(s.UseDropShadow);
    UseTornEdge->setChecked(s.UseTornEdge);
    UseWatermark->setChecked(s.UseWatermark);
    DropShadowSize->setValue(s.DropShadowSize);
    DropShadowBlur->setValue(s.DropShadowBlur);
    DropShadowDark->setValue(s.DropShadowDark);
    TornEdgeSize->setValue(s.TornEdgeSize);
    TornEdgeBorder->setCurrentIndex(s.TornEdgeBorder);
    WatermarkFile->setText(s.WatermarkFile);
    WatermarkPos->setCurrentIndex(s.WatermarkPos);
    WatermarkTrans->setValue(s.WatermarkTrans);
    WatermarkOffsetX = s.WatermarkX;
    WatermarkOffsetY = s.WatermarkY;
    ShowOffsets();

    // The order matters. The groups are laid out first, then RefreshPreview(true) loads the
    // watermark and sets PreviewReady, and then the three switch handlers set what is visible,
    // each redrawing once more.
    UseEffectsClick();
    RefreshPreview(true);
    UseDropShadowClick();
    UseTornEdgeClick();
    UseWatermarkClick();
}

void TEdgeSettings::ShowOffsets() {
    Label34->setText(WatermarkOffsetText(WatermarkOffsetX, WatermarkOffsetY));
}

void TEdgeSettings::UseEffectsClick() {
    // The switch is hidden in apply mode, so it has no say there.
    if (ApplyMode)
        return;
    effects_dialog::ShowGroups(*this, kFrame, UseEffects->isChecked(), UseEffects, GroupBox1, GroupBox2,
                               BntReset, {BntOK, BntCancel});
}

void TEdgeSettings::UseDropShadowClick() {
    // Shows or hides the shadow's values and redraws at once, without checking PreviewReady.
    for (QWidget* w : shadowControls_)
        w->setVisible(UseDropShadow->isChecked());
    RefreshPreview(false);
}

void TEdgeSettings::UseTornEdgeClick() {
    for (QWidget* w : tornControls_)
        w->setVisible(UseTornEdge->isChecked());
    RefreshPreview(false);
}

void TEdgeSettings::UseWatermarkClick() {
    const bool on = UseWatermark->isChecked();
    for (QWidget* w : watermarkControls_)
        w->setVisible(on);
    // Switching the watermark on with no file fills in the default watermark, if FindProgramFile
    // finds it in ProgramFolder.
    if (on && WatermarkFile->text().isEmpty()) {
        const QString logo = FindProgramFile(ProgramFolder, QLatin1String(kWatermarkFileName));
        if (!logo.isEmpty())
            WatermarkFile->setText(logo);
    }
    GroupBox2->setTitle(on ? kPreviewDragCaption : kPreviewCaption);
    // Reloads the file, since it may just have been filled in.
    if (PreviewReady)
        RefreshPreview(true);
}

void TEdgeSettings::NumberChange() {
    // The spin boxes and the border combo come here on every value step.
    if (PreviewReady)
        RefreshPreview(false);
}

void TEdgeSettings::WatermarkPosChange() {
    // Loading and resetting set the position themselves; only the user's choice moves the mark
    // back onto its anchor.
    if (!PreviewReady)
        return;
    // A new anchor starts with no offset.
    WatermarkOffsetX = WatermarkOffsetY = 0;
    ShowOffsets();
    RefreshPreview(false);
}

void TEdgeSettings::BntWatermarkClick() {
    QString chosen;
    // ChooseImageFile, when set, replaces the open dialog.
    if (ChooseImageFile) {
        chosen = ChooseImageFile(this);
    } else {
        OpenDialogRequest request;
        request.Title = QStringLiteral("选择图像文件");
        request.Filter = codecs::WatermarkOpenDialogFilter();
        // Starts in the folder of the current file, if there is one.
        if (!WatermarkFile->text().isEmpty())
            request.StartFolder = QFileInfo(WatermarkFile->text()).absolutePath();
        chosen = ShowOpenImageDialog(this, request);
    }
    // A choice that is not an existing file leaves the name as it was; the preview reloads either
    // way.
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
        WatermarkFile->setText(chosen);
    RefreshPreview(true);
}

void TEdgeSettings::BntResetClick() {
    // Clearing PreviewReady stops the setValue calls below from each redrawing, and stops
    // WatermarkPosChange from zeroing the offsets set here.
    PreviewReady = false;
    DropShadowSize->setValue(3);
    DropShadowBlur->setValue(3);
    DropShadowDark->setValue(7);
    TornEdgeSize->setValue(10);
    TornEdgeBorder->setCurrentIndex(2);
    WatermarkPos->setCurrentIndex(6);
    WatermarkTrans->setValue(8);
    // The switches and the watermark file keep their state; only the values and offsets are reset,
    // each offset to −35.
    WatermarkOffsetX = WatermarkOffsetY = -35;
    ShowOffsets();
    RefreshPreview(true);
}

void TEdgeSettings::BntOKClick() {
    TProgramSettings& s = settings_;
    s.UseEffects = UseEffects->isChecked();
    s.UseDropShadow = UseDropShadow->isChecked();
    s.UseTornEdge = UseTornEdge->isChecked();
    s.UseWatermark = UseWatermark->isChecked();
    // Each number is read back from its edit's text through ClampedNumber, with the same bounds as
    // the edit.
    s.DropShadowSize = ClampedNumber(DropShadowSize->cleanText(), 3, 1, 10);
    s.DropShadowBlur = ClampedNumber(DropShadowBlur->cleanText(), 3, 1, 10);
    s.DropShadowDark = ClampedNumber(DropShadowDark->cleanText(), 8, 1, 10);
    s.TornEdgeSize = ClampedNumber(TornEdgeSize->cleanText(), 10, 1, 30);
    s.TornEdgeBorder = TornEdgeBorder->currentIndex();
    s.WatermarkPos = WatermarkPos->currentIndex();
    s.WatermarkFile = WatermarkFile->text().trimmed();
    s.WatermarkX = WatermarkOffsetX;
    s.WatermarkY = WatermarkOffsetY;
    s.WatermarkTrans = ClampedNumber(WatermarkTrans->cleanText(), 8, 1, 10);
    // Pressing OK with every effect off gives false here, although the settings above were still
    // stored.
    EffectsChosen = s.UseDropShadow || s.UseTornEdge || s.UseWatermark;
    accept();
}

void TEdgeSettings::RefreshPreview(bool reloadWatermark) {
    try {
        // With no effect on, the preview is hidden, and PreviewReady keeps its value on this path.
        if (!UseDropShadow->isChecked() && !UseTornEdge->isChecked() && !UseWatermark->isChecked()) {
            ImageEn->hide();
            return;
        }
        ImageEn->show();
        const bool shadow = UseDropShadow->isChecked(), torn = UseTornEdge->isChecked();
        const int blur = ClampedNumber(DropShadowBlur->cleanText(), 3, 1, 10);
        const int size = ClampedNumber(DropShadowSize->cleanText(), 3, 1, 10);
        // The sample is smaller than the preview widget by the EdgePreviewMargin for these values
        // plus 10. For example, a margin of 20 on the 560 × 283 preview gives 530 × 253.
        const int m = EdgePreviewMargin(shadow, torn, size, blur);
        QImage sample(ImageEn->width() - m - 10, ImageEn->height() - m - 10, QImage::Format_RGB32);
        sample.fill(qRgb(240, 240, 240));
        // Cleared before the tear size is written back, so that write does not come back through
        // NumberChange into a second redraw.
        PreviewReady = false;
        const int tear = ClampedNumber(TornEdgeSize->cleanText(), 10, 1, 30);
        TornEdgeSize->setValue(tear);
        if (shadow || torn) {
            EdgeEffectsArgs a;
            a.ShadowSize = size;
            a.ShadowBlur = shadow ? blur : 0;
            a.ShadowDark = ClampedNumber(DropShadowDark->cleanText(), 8, 1, 10);
            a.TornSize = tear;
            a.TornBorder = torn ? TornEdgeBorder->currentIndex() + 1 : 0;
            // The same key colour as the EdgeEffectsArgs default. The light grey sample never
            // matches it.
            a.KeyColor = qRgb(17, 77, 177);
            a.FreshSeed = false; // the same tear on every redraw
            DrawEdgeEffects(sample, a);
        }
        ImageEn->SetImage(sample);
        // The old watermark layer is removed before a new one is set.
        ImageEn->RemoveLayers();
        if (UseWatermark->isChecked())
            ShowWatermarkLayer(reloadWatermark);
    } catch (...) {
        LogCaught();
    }
    // Set again whether the redraw finished or threw.
    PreviewReady = true;
}

void TEdgeSettings::ShowWatermarkLayer(bool reload) {
    const QString file = WatermarkFile->text();
    // With no file or a missing one there is no layer, and the image loaded last stays as it was.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    // Without reload, the image read last time is reused, so number changes do not reread the
    // file.
    if (reload) {
        WatermarkImage = codecs::ReadImage(file);
        if (!WatermarkImage.isNull())
            WatermarkImage = WatermarkImage.convertToFormat(QImage::Format_ARGB32);
    }
    if (WatermarkImage.isNull()) // unreadable: the preview simply shows none
        return;
    // The same opacity table as the saved effect; for example, 8 gives 204.
    const int opacity = WatermarkOpacity(ClampedNumber(WatermarkTrans->cleanText(), 8, 1, 10));
    // Placed at PreviewWatermarkOrigin for the preview widget's size, plus the offsets.
    const QPoint origin =
        PreviewWatermarkOrigin(ImageEn->size(), WatermarkImage.size(), WatermarkPos->currentIndex());
    ImageEn->SetLayer(WatermarkImage, origin + QPoint(WatermarkOffsetX, WatermarkOffsetY), opacity);
}

void TEdgeSettings::PreviewLayerMoved(QPoint pos) {
    if (WatermarkImage.isNull())
        return;
    // The offset is the dropped position minus the current anchor, so it is kept relative to the
    // anchor, as WatermarkX and WatermarkY are stored.
    const QPoint origin =
        PreviewWatermarkOrigin(ImageEn->size(), WatermarkImage.size(), WatermarkPos->currentIndex());
    // The stored offsets are kept within ±1000, as the settings repair them.
    WatermarkOffsetX = std::clamp(pos.x() - origin.x(), -1000, 1000);
    WatermarkOffsetY = std::clamp(pos.y() - origin.y(), -1000, 1000);
    ShowOffsets();
}

bool ShowEdgeSettings(QWidget* parent, TProgramSettings& settings, bool applyMode, const QRect& monitor,
                      const QString& programFolder) {
    TEdgeSettings dialog(settings, parent);
    dialog.ApplyMode = applyMode;
    // An empty folder keeps the application's own folder.
    if (!programFolder.isEmpty())
        dialog.ProgramFolder = programFolder;
    dialog.Monitor = monitor;
    dialog.exec();
    // Only OK writes EffectsChosen, so on Cancel or Esc it keeps its initial value.
    return dialog.EffectsChosen;
}

} // namespace zc

/*
 * Edits the caption-bar settings and shows a live preview of the bar. Each showing reloads the
 * widgets from the settings. Edits are kept only in the widgets: colours in a dynamic property on
 * flat buttons, and the font in the hidden SampleText label. The preview copies the settings,
 * writes the widget state into the copy with StoreLook, and draws through CaptionStyleFromSettings
 * and PaintCaptionPreview. OK writes the same fields back into the real settings; Cancel writes
 * nothing. PreviewReady stops redraws while many widgets are set at once.
 */
#include "effects/UCommentSettings.h"

#include "effects/EffectsDialogParts.h"
#include "effects/EffectsDialogValues.h"
#include "effects/UCaptionBar.h"
#include "effects/ULayerPreview.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"
#include "util/UPropertyStream.h"
#include "view/AppIcons.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace zc {
namespace {

using effects_dialog::Button;
using effects_dialog::CheckBox;
using effects_dialog::FieldLabel;

constexpr int kWidth = 549, kHeight = 502;
// In apply mode the prompt switch is hidden and everything below it moves up.
constexpr int kApplyShift = 28;
constexpr int kGroup1Top = 32, kGroup2Top = 188, kButtonsTop = 466;
// Passed to LayOut and ShowGroups, which position the groups and buttons from these offsets.
constexpr effects_dialog::Frame kFrame{kWidth, kHeight, kApplyShift, kGroup1Top, kGroup2Top, kButtonsTop};
const QString kSampleCaption = QStringLiteral("这里是题注示例");
// Name of the property holding a panel's colour. The stylesheet only displays it; PanelColor reads
// it back.
const char* const kPanelColour = "panelColour";

// Stored colours are 0x00BBGGRR.
QColor FromTColor(TColor c) {
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}
TColor ToTColor(const QColor& c) {
    // The inverse of FromTColor; alpha is dropped.
    return TColor((c.blue() << 16) | (c.green() << 8) | c.red());
}

void SetPanelColor(QPushButton* panel, const QColor& colour) {
    panel->setProperty(kPanelColour, colour);
    panel->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }")
                             .arg(colour.name()));
}

QFont FontFromSettings(const QString& name, int size, int styles) {
    QFont f(name.isEmpty() ? QStringLiteral("Arial") : name);
    // Point size here, unlike the pixel size used in the caption bar; both clamp to 1..400.
    f.setPointSize(std::clamp(size, 1, 400));
    f.setBold(styles & fsBold);
    f.setItalic(styles & fsItalic);
    f.setUnderline(styles & fsUnderline);
    f.setStrikeOut(styles & fsStrikeOut);
    return f;
}

// A font the font dialog sized in pixels has no point size; it is stored as 96 pixels per inch.
int PointSizeOf(const QFont& f) {
    if (f.pointSize() > 0)
        return f.pointSize();
    // Example: 20 px gives 15 pt; a font with no size at all is stored as 16.
    return f.pixelSize() > 0 ? std::max(1, int(std::lround(f.pixelSize() * 72.0 / 96.0))) : 16;
}

int StylesOf(const QFont& f) {
    return (f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0) |
           (f.strikeOut() ? fsStrikeOut : 0);
}

QPushButton* ColourPanel(const char* name, const QString& hint, const QColor& colour, QWidget* parent,
                         QRect at) {
    // A flat button filled with its colour; clicking it opens the colour chooser.
    QPushButton* panel = Button(name, QString(), parent, at);
    panel->setToolTip(hint);
    panel->setFlat(true);
    SetPanelColor(panel, colour);
    return panel;
}

QToolButton* AlignButton(const char* name, const char* icon, const QString& text, QWidget* parent, QRect at) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(AppIcon(icon));
    button->setText(text); // what accessibility tools read
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setGeometry(at);
    return button;
}

} // namespace

TCommentSettings::TCommentSettings(TProgramSettings& settings, QWidget* parent)
    : QDialog(parent), OpenedAt(QDateTime::currentDateTime()), settings_(settings) {
    setObjectName(QStringLiteral("CommentSettings"));
    setWindowTitle(QStringLiteral("题注"));
    setFixedSize(kWidth, kHeight);
    // Looked up once; every preview uses these values.
    ComputerName = GetComputerNameText();
    UserName = GetUserNameText();

    UseCaption = CheckBox("UseCaption", QStringLiteral("自动提示题注"), this, {12, 8, 300, 20});

    GroupBox1 = new QGroupBox(QStringLiteral("选项"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, kGroup1Top, 533, 150);
    QWidget* g = GroupBox1;
    FieldLabel(QStringLiteral("标题 :"), g, {8, 24, 60, 22});
    CaptionComputerName = CheckBox("CaptionComputerName", QStringLiteral("计算机名"), g, {74, 24, 110, 22});
    CaptionUsername = CheckBox("CaptionUsername", QStringLiteral("用户名"), g, {190, 24, 100, 22});
    CaptionDateTime = CheckBox("CaptionDateTime", QStringLiteral("日期时间"), g, {296, 24, 110, 22});
    FieldLabel(QStringLiteral("框架 :"), g, {8, 56, 60, 22});
    // These starting colours are replaced from the settings by FormShow.
    CaptionBorderColor =
        ColourPanel("CaptionBorderColor", QStringLiteral("边框颜色"), Qt::red, g, {74, 55, 40, 24});
    CaptionBKColor =
        ColourPanel("CaptionBKColor", QStringLiteral("背景颜色"), Qt::white, g, {120, 55, 40, 24});
    FieldLabel(QStringLiteral("边框大小 :"), g, {166, 56, 80, 22});
    CaptionBorderSize = new QSpinBox(g);
    CaptionBorderSize->setObjectName(QStringLiteral("CaptionBorderSize"));
    CaptionBorderSize->setRange(0, 10);
    CaptionBorderSize->setValue(3);
    CaptionBorderSize->setGeometry(250, 55, 56, 24);
    CaptionBottom = CheckBox("CaptionBottom", QStringLiteral("下"), g, {320, 56, 60, 22});
    BntFont = Button("BntFont", QStringLiteral("字体"), g, {74, 87, 80, 26});
    CaptionFontColor =
        ColourPanel("CaptionFontColor", QStringLiteral("字体颜色"), Qt::black, g, {160, 88, 40, 24});
    BntLeft = AlignButton("BntLeft", "format-justify-left", QStringLiteral("左"), g, {216, 87, 28, 26});
    BntCenter = AlignButton("BntCenter", "format-justify-center", QStringLiteral("中"), g, {246, 87, 28, 26});
    BntRight = AlignButton("BntRight", "format-justify-right", QStringLiteral("右"), g, {276, 87, 28, 26});
    // FontLabel describes the chosen font, and the hidden SampleText carries it for StoreLook and
    // the font dialog.
    FontLabel = new QLabel(g);
    FontLabel->setObjectName(QStringLiteral("FontLabel"));
    FontLabel->setGeometry(74, 120, 440, 22);
    SampleText = new QLabel(QStringLiteral("ABC"), g);
    SampleText->setObjectName(QStringLiteral("SampleText"));
    SampleText->hide();

    GroupBox2 = new QGroupBox(QStringLiteral("预览"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(8, kGroup2Top, 533, 250);
    ImageEn2 = new TLayerPreview(GroupBox2);
    ImageEn2->setObjectName(QStringLiteral("ImageEn2"));
    ImageEn2->setGeometry(9, 18, 514, 226);

    BntReset = Button("BntReset", QStringLiteral("重置"), this, {8, kButtonsTop, 90, 28});
    BntOK = Button("BntOK", QStringLiteral("确定"), this, {355, kButtonsTop, 90, 28});
    BntCancel = Button("BntCancel", QStringLiteral("取消"), this, {451, kButtonsTop, 90, 28});

    auto changed = [this] { Guarded([&] { Changed(); }); };
    connect(UseCaption, &QCheckBox::clicked, this, [this] { Guarded([&] { UseCaptionClick(); }); });
    // Connected to clicked, not toggled, so setChecked calls in FormShow and BntResetClick do not
    // trigger Changed.
    for (QCheckBox* box : {CaptionComputerName, CaptionUsername, CaptionDateTime, CaptionBottom})
        connect(box, &QCheckBox::clicked, this, changed);
    // valueChanged also fires on setValue from code; Changed ignores it because FormShow and
    // BntResetClick clear PreviewReady first.
    connect(CaptionBorderSize, &QSpinBox::valueChanged, this, changed);
    for (QPushButton* panel : {CaptionBorderColor, CaptionBKColor, CaptionFontColor})
        connect(panel, &QPushButton::clicked, this,
                [this, panel] { Guarded([&] { ColorPanelClick(panel); }); });
    for (QToolButton* button : {BntLeft, BntCenter, BntRight})
        connect(button, &QToolButton::clicked, this,
                [this, button] { Guarded([&] { AlignButtonClick(button); }); });
    connect(BntFont, &QPushButton::clicked, this, [this] { Guarded([&] { BntFontClick(); }); });
    connect(BntReset, &QPushButton::clicked, this, [this] { Guarded([&] { BntResetClick(); }); });
    connect(BntOK, &QPushButton::clicked, this, [this] { Guarded([&] { BntOKClick(); }); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too
}

QColor TCommentSettings::PanelColor(const QPushButton* panel) {
    return panel->property(kPanelColour).value<QColor>();
}

int TCommentSettings::Alignment() const {
    return CaptionAlignFromButtons(BntLeft->isChecked(), BntCenter->isChecked());
}

void TCommentSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every showing, so a reopened dialog drops unsaved edits and reloads from the
    // settings.
    Guarded([&] { FormShow(); });
}

void TCommentSettings::FormShow() {
    // Keeps the setters below from redrawing; RefreshPreview sets it again at the end.
    PreviewReady = false;
    effects_dialog::LayOut(*this, kFrame, ApplyMode, UseCaption, GroupBox1, GroupBox2,
                           {BntReset, BntOK, BntCancel}, Monitor);

    const TProgramSettings& s = settings_;
    UseCaption->setChecked(s.UseCaption);
    CaptionComputerName->setChecked(s.CaptionComputerName);
    CaptionUsername->setChecked(s.CaptionUsername);
    CaptionDateTime->setChecked(s.CaptionDateTime);
    SetPanelColor(CaptionBorderColor, FromTColor(s.CaptionBorderColor));
    SetPanelColor(CaptionBKColor, FromTColor(s.CaptionBKColor));
    // A stored size outside 0..10 is shown as the default of 3.
    CaptionBorderSize->setValue(s.CaptionBorderSize < 0 || s.CaptionBorderSize > 10 ? 3
                                                                                    : s.CaptionBorderSize);
    CaptionBottom->setChecked(s.CaptionBottom);
    SetPanelColor(CaptionFontColor, FromTColor(s.CaptionFontColor));
    ShowFont(FontFromSettings(s.CaptionFontName, s.CaptionFontSize, s.CaptionFontStyle));
    BntLeft->setChecked(s.CaptionAlign == 0);
    BntCenter->setChecked(s.CaptionAlign == 1);
    BntRight->setChecked(s.CaptionAlign == 2);

    UseCaptionClick();
    RefreshPreview();
}

void TCommentSettings::ShowFont(const QFont& font) {
    SampleText->setFont(font);
    FontLabel->setText(FontDescription(font.family(), PointSizeOf(font), StylesOf(font)));
}

void TCommentSettings::UseCaptionClick() {
    if (ApplyMode)
        return;
    effects_dialog::ShowGroups(*this, kFrame, UseCaption->isChecked(), UseCaption, GroupBox1, GroupBox2,
                               BntReset, {BntOK, BntCancel});
}

void TCommentSettings::Changed() {
    if (PreviewReady)
        RefreshPreview();
}

void TCommentSettings::ColorPanelClick(QPushButton* panel) {
    std::optional<QColor> chosen;
    // When the ChooseColor hook is set, it replaces QColorDialog. A cancelled dialog returns an
    // invalid colour, and the panel is left unchanged.
    if (ChooseColor) {
        chosen = ChooseColor(this, PanelColor(panel));
    } else {
        const QColor c = QColorDialog::getColor(PanelColor(panel), this);
        if (c.isValid())
            chosen = c;
    }
    if (!chosen)
        return;
    SetPanelColor(panel, *chosen);
    Changed();
}

void TCommentSettings::AlignButtonClick(QToolButton* button) {
    // One group in which all buttons may be up: pressing one lets the others up.
    if (button->isChecked())
        for (QToolButton* other : {BntLeft, BntCenter, BntRight})
            if (other != button)
                other->setChecked(false);
    // Unchecking the pressed button leaves all three up; Alignment() then decides.
    Changed();
}

void TCommentSettings::BntFontClick() {
    std::optional<QFont> chosen;
    // The ChooseFont hook replaces QFontDialog when set; a cancelled dialog leaves the font as it
    // was.
    if (ChooseFont) {
        chosen = ChooseFont(this, SampleText->font());
    } else {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, SampleText->font(), this);
        if (ok)
            chosen = f;
    }
    if (!chosen)
        return;
    ShowFont(*chosen);
    Changed();
}

void TCommentSettings::BntResetClick() {
    // Resets only the look and the three info switches; UseCaption is untouched. Nothing reaches
    // the settings until OK. The font colour here is blue, unlike the black panel built in the
    // constructor.
    PreviewReady = false;
    CaptionComputerName->setChecked(false);
    CaptionUsername->setChecked(false);
    CaptionDateTime->setChecked(true);
    SetPanelColor(CaptionBorderColor, Qt::red);
    SetPanelColor(CaptionBKColor, Qt::white);
    CaptionBorderSize->setValue(3);
    CaptionBottom->setChecked(false);
    SetPanelColor(CaptionFontColor, Qt::blue);
    BntLeft->setChecked(true);
    BntCenter->setChecked(false);
    BntRight->setChecked(false);
    ShowFont(FontFromSettings(QStringLiteral("Arial"), 16, fsBold));
    RefreshPreview();
}

void TCommentSettings::StoreLook(TProgramSettings& s) const {
    // Used both by OK and by the preview, so the preview shows exactly what OK would store.
    s.CaptionBorderColor = ToTColor(PanelColor(CaptionBorderColor));
    s.CaptionBKColor = ToTColor(PanelColor(CaptionBKColor));
    // Reads the typed text, so a value still being edited counts; unparsable text falls back to 3,
    // and the result is kept within 0..10.
    s.CaptionBorderSize = ClampedNumber(CaptionBorderSize->cleanText(), 3, 0, 10);
    s.CaptionBottom = CaptionBottom->isChecked();
    const QFont f = SampleText->font();
    s.CaptionFontName = f.family();
    s.CaptionFontSize = PointSizeOf(f);
    s.CaptionFontStyle = StylesOf(f);
    s.CaptionFontColor = ToTColor(PanelColor(CaptionFontColor));
    s.CaptionAlign = Alignment();
}

void TCommentSettings::BntOKClick() {
    TProgramSettings& s = settings_;
    s.UseCaption = UseCaption->isChecked();
    s.CaptionComputerName = CaptionComputerName->isChecked();
    s.CaptionUsername = CaptionUsername->isChecked();
    s.CaptionDateTime = CaptionDateTime->isChecked();
    StoreLook(s);
    accept();
}

void TCommentSettings::RefreshPreview() {
    try {
        // The bar's look as OK would store it.
        TProgramSettings look = settings_;
        StoreLook(look);

        const QString info = CaptionInfoLine(CaptionComputerName->isChecked(), CaptionUsername->isChecked(),
                                             CaptionDateTime->isChecked(), ComputerName, UserName, OpenedAt);
        QImage sample(ImageEn2->width() - 10, ImageEn2->height() - 10, QImage::Format_RGB32);
        sample.fill(qRgb(240, 240, 240));
        PaintCaptionPreview(sample, info, kSampleCaption, CaptionStyleFromSettings(look));
        ImageEn2->SetImage(sample);
    } catch (...) {
        LogCaught();
    }
    // Set even after a failure, so later edits still try to redraw.
    PreviewReady = true;
}

bool ShowCommentSettings(QWidget* parent, TProgramSettings& settings, bool applyMode, const QRect& monitor) {
    TCommentSettings dialog(settings, parent);
    // Set before exec() so that FormShow, run on showing, lays out for the right mode and monitor.
    dialog.ApplyMode = applyMode;
    dialog.Monitor = monitor;
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zc

/*
 * Builds the colour picker's result dialog, placing each widget from the picker_show layout
 * rectangles, and sends every edit through one delayed path. The HSV box and the red, green and
 * blue boxes only call Note, which records the first source in PendingChange and starts the
 * single-shot Timer1. When the timer fires, Timer1Timer applies that source to CurrentColor and
 * redraws the other views. showEvent clears that state and shows OriginalColor, so OriginalColor
 * must be set before the dialog is shown. The copy buttons pass their text to the clipboard and
 * then accept the dialog.
 */
#include "tools/UColorPickerResult.h"

#include "capture/UColorPickerValues.h"
#include "effects/GeometryDialogParts.h"
#include "tools/UHSVBox.h"
#include "util/Guarded.h"
#include "view/Cursors.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace zc {

namespace {

// Delay of the single-shot Timer1 in milliseconds; edits that arrive within this span after the
// first one are folded into a single update.
constexpr int kCoalesceMs = 50;

// A colour swatch; `Clicked` runs on a left click.
class TSwatch : public QFrame {
  public:
    TSwatch(const char* name, QWidget* parent, QRect at) : QFrame(parent) {
        setObjectName(QLatin1String(name));
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        setAutoFillBackground(true);
        setGeometry(at);
    }
    std::function<void()> Clicked;

  protected:
    // Acts on release, not on press, and only when the release is still inside the swatch, so
    // pressing and dragging off it cancels the click. Clicked may be empty: the new-colour swatch
    // never sets it.
    void mouseReleaseEvent(QMouseEvent* e) override {
        Guarded([&] {
            if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && Clicked)
                Clicked();
        });
    }
};

// Sets the Window role, which the frame fills because TSwatch turns autoFillBackground on;
// update() schedules the repaint.
void Paint(QFrame* swatch, const QColor& colour) {
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, colour);
    swatch->setPalette(pal);
    swatch->update();
}

QLabel* Caption(const QString& text, QWidget* parent, QRect at) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    return l;
}

QLineEdit* ValueBox(const char* name, QWidget* parent, QRect at, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(at);
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

TColorPickerShow::TColorPickerShow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    using namespace picker_show;
    setObjectName(QStringLiteral("ColorPickerShow"));
    setWindowTitle(QStringLiteral("屏幕取色器"));
    setFixedSize(kClientSize);

    HSVBox1 = new THSVBox(this);
    HSVBox1->setGeometry(kHSVBox);
    HSVBox1->setCursor(CursorById(crSwallow));

    // The caption sits 20 pixels above the swatch and is 42 pixels shorter than it. Each caption
    // is derived from its box's rectangle, so changing a layout constant moves the caption with
    // the box.
    Caption(QStringLiteral("原始颜色"), this, kColorPanel1.translated(0, -20).adjusted(0, 0, 0, -42));
    auto* original = new TSwatch("ColorPanel1", this, kColorPanel1);
    original->setCursor(CursorById(crSwallow));
    original->setToolTip(QStringLiteral("点击恢复原始颜色"));
    original->Clicked = [this] { ColorPanel1Click(); };
    ColorPanel1 = original;
    Caption(QStringLiteral("新颜色"), this, kColorPanel2.translated(0, -20).adjusted(0, 0, 0, -42));
    ColorPanel2 = new TSwatch("ColorPanel2", this, kColorPanel2);

    Caption(QStringLiteral("红:"), this, kRedText.translated(-26, 0).adjusted(0, 0, -28, 0));
    RedText = ValueBox("RedText", this, kRedText, false);
    // The up-down sits one pixel right of the red box, is 16 pixels wide, and has the box's top
    // and height; the green and blue ones follow the same rule.
    UpDown1 =
        new TUpDown("UpDown1", this, QRect(kRedText.right() + 1, kRedText.top(), 16, kRedText.height()));
    Caption(QStringLiteral("绿:"), this, kGreenText.translated(-26, 0).adjusted(0, 0, -28, 0));
    GreenText = ValueBox("GreenText", this, kGreenText, false);
    UpDown2 = new TUpDown("UpDown2", this,
                          QRect(kGreenText.right() + 1, kGreenText.top(), 16, kGreenText.height()));
    Caption(QStringLiteral("蓝:"), this, kBlueText.translated(-26, 0).adjusted(0, 0, -28, 0));
    BlueText = ValueBox("BlueText", this, kBlueText, false);
    UpDown3 =
        new TUpDown("UpDown3", this, QRect(kBlueText.right() + 1, kBlueText.top(), 16, kBlueText.height()));
    // Each up-down is limited to 0..255 and bound to its box. The initial "0" is written before
    // the textChanged connections below exist, so it queues no change.
    for (auto [upDown, box] : {std::pair{UpDown1, RedText}, {UpDown2, GreenText}, {UpDown3, BlueText}}) {
        upDown->Min = 0;
        upDown->Max = 255;
        upDown->Associate(box);
        box->setText(QStringLiteral("0"));
    }

    Caption(QStringLiteral("Dec:"), this, QRect(10, kDecText.top(), 36, kDecText.height()));
    DecText = ValueBox("DecText", this, kDecText, true);
    Caption(QStringLiteral("Hex:"), this, QRect(10, kHexText.top(), 36, kHexText.height()));
    HexText = ValueBox("HexText", this, kHexText, true);
    BntPaste1 = new QPushButton(QStringLiteral("复制"), this);
    BntPaste1->setObjectName(QStringLiteral("BntPaste1"));
    BntPaste1->setGeometry(kBntPaste1);
    BntPaste1->setToolTip(QStringLiteral("复制到剪贴板"));
    // With autoDefault off, Enter in a value box cannot trigger a copy button, which would also
    // close the dialog.
    BntPaste1->setAutoDefault(false);
    BntPaste2 = new QPushButton(QStringLiteral("复制"), this);
    BntPaste2->setObjectName(QStringLiteral("BntPaste2"));
    BntPaste2->setGeometry(kBntPaste2);
    BntPaste2->setToolTip(QStringLiteral("复制到剪贴板"));
    BntPaste2->setAutoDefault(false);
    BntClose = new QPushButton(QStringLiteral("关闭"), this);
    BntClose->setObjectName(QStringLiteral("BntClose"));
    BntClose->setGeometry(kBntClose);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Single-shot, so it fires once per Note. Note starts it only when nothing is pending.
    Timer1->setSingleShot(true);
    Timer1->setInterval(kCoalesceMs);

    // Close maps to reject, so only the two copy buttons end the dialog as accepted.
    connect(HSVBox1, &THSVBox::Changed, this, [this] { Guarded([&] { HSVBox1Change(); }); });
    for (QLineEdit* box : {RedText, GreenText, BlueText})
        connect(box, &QLineEdit::textChanged, this, [this] { Guarded([&] { ValueTextChange(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([&] { Timer1Timer(); }); });
    connect(BntPaste1, &QPushButton::clicked, this, [this] { Guarded([&] { BntPaste1Click(); }); });
    connect(BntPaste2, &QPushButton::clicked, this, [this] { Guarded([&] { BntPaste2Click(); }); });
    connect(BntClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TColorPickerShow::showEvent(QShowEvent* e) {
    Guarded([&] {
        if (Center)
            Center(this);
        else
            PlaceDialog(*this, picker_show::kClientSize.width(), picker_show::kClientSize.height(), QRect());
        // A change left pending from an earlier showing is dropped here; otherwise it could
        // overwrite the colour that is reset just below.
        PendingChange.clear();
        Timer1->stop();
        Paint(ColorPanel1, OriginalColor);
        CurrentColor = OriginalColor;
        ShowCurrent();
        BntClose->setFocus();
    });
    QDialog::showEvent(e);
}

void TColorPickerShow::ShowCurrent() {
    Paint(ColorPanel2, CurrentColor);
    HSVBox1->SetColor(CurrentColor);
    ShowColorValues();
}

// First source wins. For example, an HSV drag followed by typing within 50 ms applies only the
// box's colour, and ShowColorValues then overwrites the typed text.
void TColorPickerShow::Note(const char* what) {
    // The first change names the update; the ones after it until then are part of it.
    if (!PendingChange.isEmpty())
        return;
    // The timer starts only on the first change, so a steady stream of edits is applied about
    // every 50 ms instead of being held back until the edits stop.
    PendingChange = QLatin1String(what);
    Timer1->start();
}

void TColorPickerShow::HSVBox1Change() {
    Note("HSV");
}

void TColorPickerShow::ValueTextChange() {
    Note("TEXT");
}

void TColorPickerShow::Timer1Timer() {
    // inTimer_ stops a nested call from applying the pending change a second time.
    if (inTimer_)
        return;
    inTimer_ = true;
    Timer1->stop();
    // On an exception, PendingChange and inTimer_ are still reset before the rethrow. Otherwise
    // Note would keep seeing a pending change and ignore every later edit.
    try {
        if (PendingChange == QLatin1String("HSV")) {
            // The box already shows this colour, so only the swatch and the texts are redrawn, not
            // the box itself.
            CurrentColor = HSVBox1->Color();
            Paint(ColorPanel2, CurrentColor);
            ShowColorValues();
        } else if (PendingChange == QLatin1String("TEXT")) {
            ColorFromTexts();
        }
    } catch (...) {
        PendingChange.clear();
        inTimer_ = false;
        throw;
    }
    PendingChange.clear();
    inTimer_ = false;
}

// Each channel is parsed by picker::ChannelFromText. ShowCurrent then rewrites the boxes with the
// parsed values, so each box shows the number that was actually used.
void TColorPickerShow::ColorFromTexts() {
    CurrentColor =
        QColor(picker::ChannelFromText(RedText->text()), picker::ChannelFromText(GreenText->text()),
               picker::ChannelFromText(BlueText->text()));
    ShowCurrent();
}

void TColorPickerShow::ShowColorValues() {
    // Our own rewriting of the boxes is not typing.
    const QSignalBlocker red(RedText), green(GreenText), blue(BlueText);
    RedText->setText(QString::number(CurrentColor.red()));
    GreenText->setText(QString::number(CurrentColor.green()));
    BlueText->setText(QString::number(CurrentColor.blue()));
    DecText->setText(picker::DecimalText(CurrentColor.rgb()));
    HexText->setText(picker::HexText(CurrentColor.rgb()));
}

// SetColor on the HSV box emits nothing, so restoring the original colour queues no further
// change.
void TColorPickerShow::ColorPanel1Click() {
    CurrentColor = OriginalColor;
    ShowCurrent();
}

// SetClipboardText replaces the system clipboard when set. accept() runs even when neither
// clipboard was available.
void TColorPickerShow::Copy(const QString& text) {
    if (SetClipboardText)
        SetClipboardText(text);
    else if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    accept();
}

void TColorPickerShow::BntPaste1Click() {
    Copy(DecText->text());
}

void TColorPickerShow::BntPaste2Click() {
    Copy(HexText->text());
}

} // namespace zc

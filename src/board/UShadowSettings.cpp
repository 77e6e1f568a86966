/*
 * Builds the fixed-size shadow dialog in code and keeps its darkness slider and spin box in step.
 * SetSpec fills the controls from a TShadowSpec, and GetSpec reads them back, taking darkness from
 * the slider. showEvent centres the dialog, clears Accepted and only then turns on SyncReady, so
 * the two valueChanged handlers copy between slider and edit only after the first show. OK sets
 * Accepted before closing, and Cancel leaves it false.
 */
#include "board/UShadowSettings.h"

#include "util/Guarded.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>

namespace zc {

namespace {

// A 60 by 22 spin box at (x, y) with range lo..hi; the dialog owns it through the parent.
QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi, int x, int y) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setGeometry(x, y, 60, 22);
    return s;
}

// A caption at the left margin, 3 pixels below y, so it lines up with the spin box of the same
// row.
void Label(QWidget* parent, const QString& text, int y) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(12, y + 3, 80, 18);
}

} // namespace

TShadowSettings::TShadowSettings(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("阴影"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(254, 200);
    Label(this, QStringLiteral("水平深度 :"), 12);
    HDValue = Spin(this, "HDValue", -30, 30, 100, 12);
    Label(this, QStringLiteral("垂直深度 :"), 42);
    VDValue = Spin(this, "VDValue", -30, 30, 100, 42);
    Label(this, QStringLiteral("模糊 :"), 72);
    BValue = Spin(this, "BValue", 0, 30, 100, 72);
    Label(this, QStringLiteral("暗度 :"), 102);
    IntensityEdit = Spin(this, "IntensityEdit", 0, 100, 100, 102);
    IntensitySlider = new QSlider(Qt::Horizontal, this);
    IntensitySlider->setObjectName(QStringLiteral("IntensitySlider"));
    IntensitySlider->setRange(0, 100);
    IntensitySlider->setGeometry(12, 132, 230, 24);
    // Hover events and the event filter let the slider take focus when the pointer enters, and
    // they turn wheel steps into moves of 10.
    IntensitySlider->setAttribute(Qt::WA_Hover);
    IntensitySlider->installEventFilter(this);
    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntOK->setGeometry(86, 166, 75, 25);
    BntOK->setDefault(true);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    BntCancel->setGeometry(167, 166, 75, 25);
    connect(IntensitySlider, &QSlider::valueChanged, this,
            [this] { Guarded([&] { IntensitySliderChange(); }); });
    connect(IntensityEdit, &QSpinBox::valueChanged, this,
            [this] { Guarded([&] { IntensityEditChange(); }); });
    connect(BntOK, &QPushButton::clicked, this, [this] {
        Guarded([&] {
            // Accepted is set before accept(), so a caller that reads it after exec sees true only
            // for OK.
            Accepted = true;
            accept();
        });
    });
    connect(BntCancel, &QPushButton::clicked, this, [this] { Guarded([&] { reject(); }); });
}

void TShadowSettings::SetSpec(const TShadowSpec& spec) {
    HDValue->setValue(spec.OffsetX);
    VDValue->setValue(spec.OffsetY);
    BValue->setValue(spec.Radius);
    // Both darkness controls are set here because SyncReady may still be false before the first
    // show, and then the handlers would not copy one into the other.
    IntensitySlider->setValue(spec.Intensity);
    IntensityEdit->setValue(spec.Intensity);
}

TShadowSpec TShadowSettings::GetSpec() const {
    TShadowSpec s;
    s.OffsetX = HDValue->value();
    s.OffsetY = VDValue->value();
    s.Radius = BValue->value();
    // The slider is the source for darkness; the edit follows it only while SyncReady is on.
    s.Intensity = IntensitySlider->value();
    return s;
}

void TShadowSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Guarded([&] {
        // Monitor wins when it is set, and an empty rectangle falls back to the dialog's screen.
        // On a 1920 by 1080 monitor at the origin, a 260 by 230 frame lands at (830, 425).
        QRect monitor = Monitor;
        if (monitor.isEmpty() && screen())
            monitor = screen()->geometry();
        const QSize size = frameGeometry().size();
        move(monitor.left() + (monitor.width() - size.width()) / 2,
             monitor.top() + (monitor.height() - size.height()) / 2);
        // Accepted resets on every show, so a cancel after an earlier OK reads false.
        Accepted = false;
        SyncReady = true;
    });
}

void TShadowSettings::IntensitySliderChange() {
    // The inequality check stops the handlers from bouncing: setting the edit fires its handler,
    // which finds the two values equal and does nothing.
    if (SyncReady && IntensityEdit->value() != IntensitySlider->value())
        IntensityEdit->setValue(IntensitySlider->value());
}

void TShadowSettings::IntensityEditChange() {
    if (SyncReady && IntensitySlider->value() != IntensityEdit->value())
        IntensitySlider->setValue(IntensityEdit->value());
}

bool TShadowSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == IntensitySlider) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter) {
            IntensitySlider->setFocus();
        } else if (event->type() == QEvent::Wheel) {
            // Each wheel event moves by 10, whatever the delta's size: scrolling down (negative y)
            // raises darkness, and scrolling up lowers it. setValue clamps to 0..100, so 95 plus
            // 10 gives 100.
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            Guarded([&] {
                if (delta != 0)
                    IntensitySlider->setValue(IntensitySlider->value() + (delta < 0 ? 10 : -10));
            });
            // The wheel event is consumed even when delta is zero, so QSlider's own wheel handling
            // never runs.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zc

/*
 * Builds the geometry dialogs' shared widgets. It also falls back to Qt's own message box and
 * colour dialog when the caller supplies no service, and places a dialog at a fixed size.
 * BuildSizeControls creates the width and height edits, their up-downs, the standard-size list and
 * OK and Cancel at fixed positions. Only at the end does it bind each up-down to its edit, so the
 * arrows change the text the caller later reads with ReadTypedSize.
 */
#include "effects/GeometryDialogParts.h"

#include "effects/EffectsDialogValues.h"
#include "effects/GeometryDialogValues.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace zc {

void GeometryDialogServices::ShowInformation(QWidget* parent, const QString& text) const {
    // A caller-supplied Inform replaces the message box entirely, for example to keep it from
    // blocking.
    if (Inform)
        Inform(parent, text);
    else
        QMessageBox::information(parent, QStringLiteral("信息"), text);
}

std::optional<QColor> GeometryDialogServices::PickColour(QWidget* parent, const QColor& initial) const {
    if (ChooseColor)
        return ChooseColor(parent, initial);
    const QColor c = QColorDialog::getColor(initial, parent);
    // QColorDialog returns an invalid colour on cancel; that case becomes an empty result.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

void PlaceDialog(QDialog& dialog, int width, int height, QRect monitor) {
    dialog.setFixedSize(width, height);
    if (monitor.isEmpty() && dialog.screen())
        monitor = dialog.screen()->availableGeometry();
    if (!monitor.isEmpty())
        dialog.move(CentredOnMonitor(monitor, QSize(width, height)));
}

TUpDown::TUpDown(const char* name, QWidget* parent, QRect at) : QWidget(parent) {
    setObjectName(QLatin1String(name));
    setGeometry(at);
    // The down button takes the remainder, so an odd height is covered: 23 pixels split into 11
    // and 12.
    const int half = at.height() / 2;
    UpButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    UpButton->setGeometry(0, 0, at.width(), half);
    // With auto-repeat, holding an arrow keeps emitting clicked, so the number keeps moving.
    UpButton->setAutoRepeat(true);
    DownButton = new QToolButton(this);
    DownButton->setArrowType(Qt::DownArrow);
    DownButton->setGeometry(0, half, at.width(), at.height() - half);
    DownButton->setAutoRepeat(true);
    connect(UpButton, &QToolButton::clicked, this, [this] {
        if (Clicked)
            Clicked(1);
    });
    connect(DownButton, &QToolButton::clicked, this, [this] {
        if (Clicked)
            Clicked(-1);
    });
}

void TUpDown::Associate(QLineEdit* edit) {
    // This replaces any earlier Clicked handler. The edit is captured by pointer, so it must
    // outlive this up-down's buttons.
    Clicked = [this, edit](int direction) {
        const int now = ReadWholeNumber(edit->text()).value_or(Min);
        // The upper bound is raised to Min when Max is below it, because std::clamp needs lo ≤ hi.
        // With the defaults 0..10000, unreadable text and an up-click give 1.
        edit->setText(QString::number(std::clamp(now + direction, Min, std::max(Min, Max))));
    };
}

QLabel* DialogCaption(const QString& text, QWidget* parent, QRect at, const char* name) {
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    return l;
}

QLineEdit* NumberEdit(const char* name, QWidget* parent, QRect at) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(at);
    return e;
}

SizeDialogControls BuildSizeControls(QDialog& dialog, int width) {
    SizeDialogControls c{};
    DialogCaption(QStringLiteral("宽度 :"), &dialog, {16, 14, 60, 22});
    c.PixelWidth = NumberEdit("PixelWidth", &dialog, {80, 14, 80, 22});
    c.UpDown1 = new TUpDown("UpDown1", &dialog, {160, 14, 16, 22});
    DialogCaption(QStringLiteral("像素"), &dialog, {184, 14, 60, 22});
    DialogCaption(QStringLiteral("高度 :"), &dialog, {16, 44, 60, 22});
    c.PixelHeight = NumberEdit("PixelHeight", &dialog, {80, 44, 80, 22});
    c.UpDown2 = new TUpDown("UpDown2", &dialog, {160, 44, 16, 22});
    DialogCaption(QStringLiteral("像素"), &dialog, {184, 44, 60, 22});
    c.StandardSize = new QComboBox(&dialog);
    c.StandardSize->setObjectName(QStringLiteral("StandardSize"));
    c.StandardSize->addItems(StandardSizeItems());
    // The combo spans the client width less 16 pixels each side. Both buttons are right-aligned:
    // OK ends 102 pixels and Cancel 16 pixels from the right edge.
    c.StandardSize->setGeometry(16, 78, width - 32, 24);
    c.BntOK = new QPushButton(QStringLiteral("确定"), &dialog);
    c.BntOK->setObjectName(QStringLiteral("BntOK"));
    c.BntOK->setGeometry(width - 182, 118, 80, 26);
    // OK is the default button, so Enter in either edit confirms the dialog.
    c.BntOK->setDefault(true);
    c.BntCancel = new QPushButton(QStringLiteral("取消"), &dialog);
    c.BntCancel->setObjectName(QStringLiteral("BntCancel"));
    c.BntCancel->setGeometry(width - 96, 118, 80, 26);
    // Bound last, once both edits exist, so each up-down's Clicked changes its own edit.
    c.UpDown1->Associate(c.PixelWidth);
    c.UpDown2->Associate(c.PixelHeight);
    return c;
}

std::optional<QSize> ReadTypedSize(QWidget* dialog, QLineEdit* width, QLineEdit* height,
                                   const GeometryDialogServices& services) {
    const auto w = ReadWholeNumber(width->text());
    // Width is checked first, so when both values are bad only the width message appears. Zero and
    // negative values are rejected like unreadable text.
    if (!w || *w <= 0) {
        services.ShowInformation(dialog, QStringLiteral("无效的宽度!"));
        width->setFocus();
        return std::nullopt;
    }
    const auto h = ReadWholeNumber(height->text());
    if (!h || *h <= 0) {
        services.ShowInformation(dialog, QStringLiteral("无效的高度!"));
        height->setFocus();
        return std::nullopt;
    }
    return QSize(*w, *h);
}

} // namespace zc

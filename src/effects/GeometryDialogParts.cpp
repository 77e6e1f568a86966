#include "effects/GeometryDialogParts.h"

#include "effects/EffectsDialogValues.h"
#include "effects/GeometryDialogValues.h"

#include <QColorDialog>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace zc {

void GeometryDialogServices::ShowInformation(QWidget* parent, const QString& text) const {
    if (Inform)
        Inform(parent, text);
    else
        QMessageBox::information(parent, QStringLiteral("信息"), text);
}

std::optional<QColor> GeometryDialogServices::PickColour(QWidget* parent, const QColor& initial) const {
    if (ChooseColor)
        return ChooseColor(parent, initial);
    const QColor c = QColorDialog::getColor(initial, parent);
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
    const int half = at.height() / 2;
    UpButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    UpButton->setGeometry(0, 0, at.width(), half);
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
    Clicked = [this, edit](int direction) {
        const int now = ReadWholeNumber(edit->text()).value_or(Min);
        edit->setText(QString::number(std::clamp(now + direction, Min, std::max(Min, Max))));
    };
}

} // namespace zc

/*
 * Builds small labelled controls at fixed rectangles and sizes the effects dialogs. LayOut sets
 * the mode once. It hides the top switch in apply mode, lifts both groups and the buttons by the
 * frame's applyShift, and centres the dialog. ShowGroups then follows the switch in settings mode,
 * shrinking the dialog to just under the switch or restoring the frame's full height.
 */
#include "effects/EffectsDialogParts.h"

#include "effects/EffectsDialogValues.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace zc::effects_dialog {

QLabel* FieldLabel(const QString& text, QWidget* parent, QRect at) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(at);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QCheckBox* CheckBox(const char* name, const QString& text, QWidget* parent, QRect at) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(at);
    return box;
}

QPushButton* Button(const char* name, const QString& text, QWidget* parent, QRect at) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(at);
    button->setAutoDefault(false);
    return button;
}

void LayOut(QDialog& dialog, const Frame& frame, bool applyMode, QWidget* topSwitch, QWidget* group1,
            QWidget* group2, std::initializer_list<QPushButton*> buttons, QRect monitor) {
    // Every vertical position from the frame, and the height, loses the same shift, so spacing
    // below the switch is kept. Buttons keep their own x.
    const int shift = applyMode ? frame.applyShift : 0;
    topSwitch->setVisible(!applyMode);
    group1->move(8, frame.group1Top - shift);
    group2->move(8, frame.group2Top - shift);
    for (QPushButton* b : buttons)
        b->move(b->x(), frame.buttonsTop - shift);
    dialog.setFixedSize(frame.width, frame.height - shift);
    // An empty monitor falls back to the dialog's current screen. With no screen either, the
    // dialog is sized but not moved.
    if (monitor.isEmpty())
        if (const QScreen* s = dialog.screen())
            monitor = s->availableGeometry();
    if (!monitor.isEmpty())
        dialog.move(CentredOnMonitor(monitor, dialog.frameGeometry().size()));
}

void ShowGroups(QDialog& dialog, const Frame& frame, bool on, QWidget* topSwitch, QWidget* group1,
                QWidget* group2, QPushButton* reset, std::initializer_list<QPushButton*> buttons) {
    for (QWidget* w : {group1, group2, static_cast<QWidget*>(reset)})
        w->setVisible(on);
    // With the groups hidden, the buttons sit 14 pixels below the switch's last row. The dialog's
    // height then becomes the lowest button's last row plus 11.
    const int buttonsTop = on ? frame.buttonsTop : topSwitch->geometry().bottom() + 14;
    int bottom = 0;
    for (QPushButton* b : buttons) {
        b->move(b->x(), buttonsTop);
        bottom = std::max(bottom, b->geometry().bottom());
    }
    const int height = on ? frame.height : bottom + 11;
    // When the height already matches, nothing moves, so repeated calls do not shift the dialog.
    if (dialog.height() == height)
        return;
    // The middle is kept. For example, y 100 with height 400 gives a middle of 300, and a new
    // height of 120 then puts y at 240.
    const int middle = dialog.y() + dialog.height() / 2;
    dialog.setFixedSize(frame.width, height);
    if (dialog.isVisible())
        dialog.move(dialog.x(), middle - height / 2);
}

} // namespace zc::effects_dialog

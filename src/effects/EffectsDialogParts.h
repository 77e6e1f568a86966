#pragma once
// What the two effects dialogs (edge effects and caption bar) share: their small control
// builders and their frame — two groups above three buttons, the switch at the top hidden
// in apply mode with everything below it moved up, the dialog centred on its monitor.
#include <QRect>
#include <QString>

#include <initializer_list>

class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace zc::effects_dialog {

QLabel* FieldLabel(const QString& text, QWidget* parent, QRect at);
QCheckBox* CheckBox(const char* name, const QString& text, QWidget* parent, QRect at);
// Never the default button: Enter belongs to OK.
QPushButton* Button(const char* name, const QString& text, QWidget* parent, QRect at);

struct Frame {
    int width, height;
    int applyShift; // how far everything below the top switch moves up in apply mode
    int group1Top, group2Top, buttonsTop;
};

// Lays the dialog out for its mode and centres it on `monitor` (its own screen's work area
// when empty).
void LayOut(QDialog& dialog, const Frame& frame, bool applyMode, QWidget* topSwitch, QWidget* group1,
            QWidget* group2, std::initializer_list<QPushButton*> buttons, QRect monitor);

// Settings mode: the groups and the reset button show only while the top switch is on;
// while it is off the buttons stand right under the switch and the dialog is only as high
// as that, its middle kept where it was.
void ShowGroups(QDialog& dialog, const Frame& frame, bool on, QWidget* topSwitch, QWidget* group1,
                QWidget* group2, QPushButton* reset, std::initializer_list<QPushButton*> buttons);

} // namespace zc::effects_dialog

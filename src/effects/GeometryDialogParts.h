#pragma once
// What the resize, canvas-size, selection-size and colour dialogs share: the up-down beside a
// number (two small arrow buttons), the services a dialog asks of its caller (message box,
// colour dialog, monitor), and the dialog's placement.
#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zc {

struct GeometryDialogServices {
    // The editor window's monitor; the dialog's own screen when empty.
    QRect Monitor;
    // An information box (QMessageBox::information when unset).
    std::function<void(QWidget* parent, const QString& text)> Inform;
    // The colour dialog (QColorDialog when unset); nothing when cancelled.
    std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> ChooseColor;
    // The screen colour picker over a copy of the desktop; nothing when closed without a
    // pick. Empty: the program has no picker to offer (the canvas dialog's button is off).
    std::function<std::optional<QColor>(QWidget* parent)> PickScreenColour;

    void ShowInformation(QWidget* parent, const QString& text) const;
    std::optional<QColor> PickColour(QWidget* parent, const QColor& initial) const;
};

// A caption at a fixed place, named when `name` is given.
QLabel* DialogCaption(const QString& text, QWidget* parent, QRect at, const char* name = nullptr);
// A number edit whose text the dialog reads by its own rules (not a spin box).
QLineEdit* NumberEdit(const char* name, QWidget* parent, QRect at);

// Gives `dialog` a fixed client size and centres it on `monitor`.
void PlaceDialog(QDialog& dialog, int width, int height, QRect monitor);

// The up-down of a number edit or a slider: each click of an arrow calls Clicked with +1 or −1.
class TUpDown : public QWidget {
    Q_OBJECT
  public:
    TUpDown(const char* name, QWidget* parent, QRect at);
    std::function<void(int direction)> Clicked;
    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;
    // Bound to an edit: the number in it moves by one within Min..Max; unreadable text counts as
    // Min.
    void Associate(QLineEdit* edit);
    int Min = 0, Max = 10000;
};

// What the resize and selection-size dialogs share: the width and height edits with their
// up-downs, the standard sizes, and OK and Cancel, laid out for a client `width` wide.
struct SizeDialogControls {
    QLineEdit* PixelWidth;
    QLineEdit* PixelHeight;
    TUpDown* UpDown1;
    TUpDown* UpDown2;
    QComboBox* StandardSize;
    QPushButton* BntOK;
    QPushButton* BntCancel;
};
SizeDialogControls BuildSizeControls(QDialog& dialog, int width);
// The typed width and height, both whole and above 0; otherwise "无效的宽度!" or "无效的高度!"
// is shown, the focus goes to the edit at fault, and nothing is returned.
std::optional<QSize> ReadTypedSize(QWidget* dialog, QLineEdit* width, QLineEdit* height,
                                   const GeometryDialogServices& services);

} // namespace zc

#pragma once
// "选择大小": makes a selection of an exact size, keeping the current selection's top-left
// corner (sliding back onto the image where needed) or centred when there is none.
#include "effects/GeometryDialogParts.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zc {

class ImageView;
class TProgramSettings;

class TSelectionSize : public QDialog {
    Q_OBJECT
  public:
    TSelectionSize(ImageView& editor, TProgramSettings& settings, GeometryDialogServices services,
                   QWidget* parent = nullptr);

    QLineEdit* PixelWidth = nullptr;
    QLineEdit* PixelHeight = nullptr;
    TUpDown* UpDown1 = nullptr;
    TUpDown* UpDown2 = nullptr;
    QComboBox* StandardSize = nullptr;
    QPushButton* BntOK = nullptr;
    QPushButton* BntCancel = nullptr;

    void StandardSizeChange(int index);
    void BntOKClick();

  private:
    ImageView& editor_;
    TProgramSettings& settings_;
    GeometryDialogServices services_;
};

// Shows the dialog over `parent`; true when a selection was made.
bool ShowSelectionSize(QWidget* parent, ImageView& editor, TProgramSettings& settings,
                       const GeometryDialogServices& services);

} // namespace zc

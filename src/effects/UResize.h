#pragma once
// "调整大小": scales the editor image, always keeping its aspect ratio. The typed width and
// height form a bounding box the result fits in; a standard size fills both edits at once.
#include "effects/GeometryDialogParts.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zc {

class ImageView;

class TResizeImage : public QDialog {
    Q_OBJECT
  public:
    TResizeImage(ImageView& editor, GeometryDialogServices services, QWidget* parent = nullptr);

    QLineEdit* PixelWidth = nullptr;
    QLineEdit* PixelHeight = nullptr;
    TUpDown* UpDown1 = nullptr;
    TUpDown* UpDown2 = nullptr;
    QComboBox* StandardSize = nullptr;
    QPushButton* BntOK = nullptr;
    QPushButton* BntCancel = nullptr;

    int SourceWidth = 0, SourceHeight = 0;
    // Which control is writing the edits, so the other edit's change handler stays out of it.
    QString EditSource;

    void PixelWidthChange();
    void PixelHeightChange();
    void StandardSizeChange(int index);
    void BntOKClick();

  private:
    ImageView& editor_;
    GeometryDialogServices services_;
};

// Shows the dialog over `parent`; true when the image was scaled.
bool ShowResizeImage(QWidget* parent, ImageView& editor, const GeometryDialogServices& services);

} // namespace zc

#pragma once
// "扩大画布" adds a margin of a chosen colour around the editor image; "画布大小" sets an
// absolute canvas size (a smaller one crops). In both the image is anchored in a 3 × 3 grid.
#include "effects/GeometryDialogParts.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zc {

class ImageView;
class TProgramSettings;

class TExpandCanvas : public QDialog {
    Q_OBJECT
  public:
    TExpandCanvas(ImageView& editor, TProgramSettings& settings, bool expandMode,
                  GeometryDialogServices services, QWidget* parent = nullptr);

    const bool ExpandMode;
    QLabel* Label1 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* SizeLabel = nullptr;
    QLineEdit* PixelWidth = nullptr;
    QLineEdit* PixelHeight = nullptr;
    TUpDown* UpDown1 = nullptr;
    TUpDown* UpDown2 = nullptr;
    std::array<QToolButton*, 9> SpeedButtons{}; // SpeedButton1..SpeedButton9
    QPushButton* CanvasBK = nullptr;
    // The screen colour picker's button (off when the caller offers no picker).
    QToolButton* SpeedButton10 = nullptr;
    QPushButton* BntOK = nullptr;
    QPushButton* BntCancel = nullptr;

    QColor CanvasColour() const { return colour_; }
    void SetCanvasColour(const QColor& c);
    // The number (1..9) of the anchor button that is down.
    int AnchorDown() const;

    void UpdateSizeLabel();
    void CanvasBKClick();
    void SpeedButton10Click();
    void BntOKClick();

  private:
    ImageView& editor_;
    TProgramSettings& settings_;
    GeometryDialogServices services_;
    QButtonGroup* anchors_ = nullptr;
    QColor colour_;
    int imageW_ = 0, imageH_ = 0;
};

// Shows the dialog over `parent`; true when OK closed it.
bool ShowExpandCanvas(QWidget* parent, ImageView& editor, TProgramSettings& settings, bool expandMode,
                      const GeometryDialogServices& services);

} // namespace zc

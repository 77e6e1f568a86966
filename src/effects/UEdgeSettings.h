#pragma once
// The edge-effects dialog: the settings of the drop shadow, the torn edge and the watermark,
// with a live preview in which the watermark can be dragged into place. In settings mode
// (the capture panel's menu) it also switches the automatic effects on or off; in apply mode
// (the editor's edge command) its OK button reads "应用" and the editor applies the effects.
// OK stores the settings in both modes; Cancel and Esc store nothing.
#include "settings/UProgramSettings.h"

#include <QDialog>
#include <QImage>
#include <QRect>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zc {

class TLayerPreview;

class TEdgeSettings : public QDialog {
    Q_OBJECT
  public:
    TEdgeSettings(TProgramSettings& settings, QWidget* parent = nullptr);

    // Set by the creator before the dialog is shown.
    bool ApplyMode = false;
    // The program's folder (trailing "/"), where the search for the default watermark
    // "ZBLogo.png" starts (then the installed data folder); the executable's folder unless
    // the creator says otherwise.
    QString ProgramFolder;
    // The monitor to centre on (the editor's when it is open, else the capture panel's);
    // empty: the screen the dialog is on.
    QRect Monitor;
    // The image-file open dialog; returns the chosen path, empty on Cancel.
    std::function<QString(QWidget* parent)> ChooseImageFile;

    // The result, read after the dialog closed: OK with at least one effect switched on.
    bool EffectsChosen = false;
    // While false, changes of the controls do not redraw the preview.
    bool PreviewReady = false;
    int WatermarkOffsetX = 0, WatermarkOffsetY = 0; // working copies of WatermarkX/Y
    QImage WatermarkImage;

    QCheckBox* UseEffects = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    QCheckBox *UseDropShadow = nullptr, *UseTornEdge = nullptr, *UseWatermark = nullptr;
    // Each edit with its up-down arrows is one spin box.
    QSpinBox *DropShadowSize = nullptr, *DropShadowBlur = nullptr, *DropShadowDark = nullptr;
    QSpinBox *TornEdgeSize = nullptr, *WatermarkTrans = nullptr;
    QComboBox *TornEdgeBorder = nullptr, *WatermarkPos = nullptr;
    QLineEdit* WatermarkFile = nullptr;
    QPushButton* BntWatermark = nullptr;
    QLabel* Label34 = nullptr;
    TLayerPreview* ImageEn = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr, *BntReset = nullptr;

    void RefreshPreview(bool reloadWatermark);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    void UseEffectsClick();
    void UseDropShadowClick();
    void UseTornEdgeClick();
    void UseWatermarkClick();
    void NumberChange();
    void WatermarkPosChange();
    void BntWatermarkClick();
    void BntResetClick();
    void BntOKClick();
    void PreviewLayerMoved(QPoint pos);
    void ShowWatermarkLayer(bool reload);
    void ShowOffsets();

    TProgramSettings& settings_;
    QList<QWidget*> shadowControls_, tornControls_, watermarkControls_;
};

// Shows the dialog modally. OK stores the settings; the result is true when OK was pressed
// with at least one effect switched on (the editor then applies them).
bool ShowEdgeSettings(QWidget* parent, TProgramSettings& settings, bool applyMode, const QRect& monitor,
                      const QString& programFolder = QString());

} // namespace zc

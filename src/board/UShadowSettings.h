#pragma once
// The shadow dialog of a drawing tool: offsets, blur and darkness. The darkness has a slider
// and an edit that follow each other.
#include "settings/UTextBoardSettings.h"

#include <QDialog>
#include <QRect>

class QSlider;
class QSpinBox;
class QPushButton;

namespace zc {

class TShadowSettings : public QDialog {
    Q_OBJECT
  public:
    explicit TShadowSettings(QWidget* parent = nullptr);

    // The monitor to centre on; empty: the screen the dialog is on.
    QRect Monitor;
    bool Accepted = false;
    bool SyncReady = false;

    QSpinBox *HDValue = nullptr, *VDValue = nullptr, *BValue = nullptr, *IntensityEdit = nullptr;
    QSlider* IntensitySlider = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr;

    void SetSpec(const TShadowSpec& spec);
    TShadowSpec GetSpec() const;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void IntensitySliderChange();
    void IntensityEditChange();
};

} // namespace zc

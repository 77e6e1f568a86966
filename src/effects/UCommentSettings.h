#pragma once
// The caption settings dialog: what the information line holds, the bar's frame, background,
// side and font, the text's alignment, and a preview of the bar over a sample. In settings
// mode (the capture panel's menu) it also switches the caption prompt on or off; in apply
// mode (the caption prompt's "选项" button) that switch is hidden. OK stores the settings;
// Cancel and Esc store nothing.
#include "settings/UProgramSettings.h"

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QFont>
#include <QRect>

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace zc {

class TLayerPreview;

class TCommentSettings : public QDialog {
    Q_OBJECT
  public:
    TCommentSettings(TProgramSettings& settings, QWidget* parent = nullptr);

    // Set by the creator before the dialog is shown.
    bool ApplyMode = false;
    // The monitor to centre on; empty: the screen the dialog is on.
    QRect Monitor;
    // The colour and font dialogs; nullopt on Cancel.
    std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> ChooseColor;
    std::function<std::optional<QFont>(QWidget* parent, const QFont& initial)> ChooseFont;
    // What the preview's information line shows.
    QString ComputerName, UserName;
    QDateTime OpenedAt;
    // While false, changes of the controls do not redraw the preview.
    bool PreviewReady = false;

    QCheckBox* UseCaption = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    QCheckBox *CaptionComputerName = nullptr, *CaptionUsername = nullptr, *CaptionDateTime = nullptr;
    // Colour panels: a click opens the colour dialog.
    QPushButton *CaptionBorderColor = nullptr, *CaptionBKColor = nullptr, *CaptionFontColor = nullptr;
    QSpinBox* CaptionBorderSize = nullptr; // the edit with its up-down arrows
    QCheckBox* CaptionBottom = nullptr;
    QPushButton* BntFont = nullptr;
    QToolButton *BntLeft = nullptr, *BntCenter = nullptr, *BntRight = nullptr;
    QLabel* FontLabel = nullptr;
    QLabel* SampleText = nullptr; // hidden; holds the chosen font
    TLayerPreview* ImageEn2 = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr, *BntReset = nullptr;

    // The colour a panel shows.
    static QColor PanelColor(const QPushButton* panel);
    // The alignment the three buttons give: 0 left, 1 centred, 2 right.
    int Alignment() const;
    // The bar's look as the controls show it (colours, border, place, font, alignment).
    void StoreLook(TProgramSettings& s) const;
    void RefreshPreview();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    void UseCaptionClick();
    void ColorPanelClick(QPushButton* panel);
    void AlignButtonClick(QToolButton* button);
    void BntFontClick();
    void BntResetClick();
    void BntOKClick();
    void ShowFont(const QFont& font);
    void Changed();

    TProgramSettings& settings_;
};

// Shows the dialog modally; true on OK (the settings then hold the new values).
bool ShowCommentSettings(QWidget* parent, TProgramSettings& settings, bool applyMode, const QRect& monitor);

} // namespace zc

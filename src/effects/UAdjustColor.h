#pragma once
// The colour dialogs — brightness/contrast/gamma, hue/saturation/lightness, RGB levels and
// sharpen/blur — built from one row of the table each. They work on the editor image (only
// the selection when there is one): a small before/after sample follows the sliders, the
// preview button shows the result on the whole image while it is held, and OK leaves exactly
// one undo step (none when the values are neutral) while Cancel leaves image and undo list as
// they were.
//
// On the undo list, the dialog's first showing saves a trial snapshot of the image; previews
// restore from it, Cancel restores and drops it, and OK drops it and saves the user's step.
#include "effects/AdjustColorTable.h"
#include "effects/GeometryDialogParts.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;

namespace zc {

class ImageView;

class TAdjustColor : public QDialog {
    Q_OBJECT
  public:
    TAdjustColor(AdjustKind kind, ImageView& editor, TProgramSettings& settings, QRect monitor,
                 QWidget* parent = nullptr);
    ~TAdjustColor() override;

    const AdjustDialogRow& Row;
    // BrightSlide, ContrastSlide, GammaSlide (the last two only where the row has them), with
    // their value panels BrightText… and up-downs BrightUD…
    std::array<QSlider*, 3> Slides{};
    std::array<QLabel*, 3> Texts{};
    std::array<TUpDown*, 3> UpDowns{};
    QLabel* ImageEn1 = nullptr; // "之前"
    QLabel* ImageEn2 = nullptr; // "之后"
    QProgressBar* PBar = nullptr;
    QLabel* ProcessingLabel = nullptr;
    QTimer SliderTimer;
    QCheckBox* ChkKeepSettings = nullptr;
    QPushButton* BntPreview = nullptr;
    QPushButton* BntOK = nullptr;
    QPushButton* BntCancel = nullptr;
    QPushButton* BntReset = nullptr;

    // The full-size result of the last preview, kept for later presses and OK while the
    // sliders stay where they were.
    QImage ImagePreview;
    bool ResultCached = false;
    AdjustValues CachedValues{};
    bool Applied = false;
    bool ShownOnce = false;
    // Told every value the progress bar shows (for observers such as tests).
    std::function<void(int)> ProgressShown;

    AdjustValues Values() const;
    void SetValues(const AdjustValues& v);
    // The "before" sample as built, and the "after" sample as last drawn.
    const QImage& SampleBefore() const { return sample_; }
    const QImage& SampleAfter() const { return after_; }

    void PrepareAdjustPreview();
    void SliderChange(int slider);
    void SliderTimerTimer();
    void BntPreviewPress();
    void BntPreviewRelease();
    void BntOKClick();
    void BntResetClick();
    void done(int r) override;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FirstShow();
    void RedrawAfter();
    // Produces the result on the editor image: from the cache when it matches, else computed.
    void ProduceResult();
    void ShowProgress(bool on);
    void SetProgress(int percent);
    // Puts the image back as it was when the dialog opened and forgets the trial snapshot.
    void RestoreAndDropTrial();

    ImageView& editor_;
    TProgramSettings& settings_;
    QRect monitor_;
    QImage sample_, after_;
    bool trialSaved_ = false;
    bool previousAutoUndo_ = true;
    bool previewDown_ = false;
    int previousCursor_ = 0;
};

class TAdjustColorBCG : public TAdjustColor {
    Q_OBJECT
  public:
    TAdjustColorBCG(ImageView& e, TProgramSettings& s, QRect m, QWidget* p = nullptr)
        : TAdjustColor(AdjustKind::BCG, e, s, m, p) {}
};
class TAdjustColorHSL : public TAdjustColor {
    Q_OBJECT
  public:
    TAdjustColorHSL(ImageView& e, TProgramSettings& s, QRect m, QWidget* p = nullptr)
        : TAdjustColor(AdjustKind::HSL, e, s, m, p) {}
};
class TAdjustColorRGB : public TAdjustColor {
    Q_OBJECT
  public:
    TAdjustColorRGB(ImageView& e, TProgramSettings& s, QRect m, QWidget* p = nullptr)
        : TAdjustColor(AdjustKind::RGB, e, s, m, p) {}
};
class TSharpenBlur : public TAdjustColor {
    Q_OBJECT
  public:
    TSharpenBlur(ImageView& e, TProgramSettings& s, QRect m, QWidget* p = nullptr)
        : TAdjustColor(AdjustKind::SharpenBlur, e, s, m, p) {}
};

// Shows the dialog of `kind` over `parent` until it closes; true when OK changed the image.
// The dialog is modal but not run by exec(): it hides itself while the preview is held.
bool ShowAdjustColor(QWidget* parent, AdjustKind kind, ImageView& editor, TProgramSettings& settings,
                     QRect monitor);

} // namespace zc

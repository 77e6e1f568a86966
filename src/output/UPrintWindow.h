#pragma once
// The print window: margins, position, size mode, gamma, units, orientation and the division
// of a long picture into pages, with a live miniature of the sheet. The page arithmetic lives
// in UPrintLayout; this form reads its controls, drives the printer and keeps the settings.
#include "output/PrintOutcome.h"
#include "output/UPrintLayout.h"
#include "settings/UProgramSettings.h"

#include <QDialog>
#include <QImage>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace zc {

// Dialogs the window opens, replaceable by tests: the printer setup (true when confirmed)
// and an error box.
struct PrintWindowServices {
    std::function<bool(QWidget* parent, QPrinter& printer)> PrintSetup;
    std::function<void(QWidget* parent, const QString& text)> ShowError;
};

class TPrintWindow : public QDialog {
    Q_OBJECT
  public:
    // `image` is shared, not copied; its resolution is the one in `dpiX`, `dpiY`. The
    // printer stays the caller's and must outlive the window.
    TPrintWindow(QWidget* parent, TProgramSettings& settings, QPrinter& printer, const QImage& image,
                 double dpiX, double dpiY, PrintWindowServices services = {});
    ~TPrintWindow() override;

    PrintOutcome Outcome() const { return outcome_; }

    // ---- controls, by their form names ----
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr,
              *Edit4 = nullptr;                   // top, left, right, bottom
    QLineEdit *Edit5 = nullptr, *Edit6 = nullptr; // specified width, height
    QLineEdit* Edit7 = nullptr;                   // gamma
    QToolButton* SpeedButton[9] = {};             // positions 1..9
    QComboBox* ComboBox1 = nullptr;               // size mode
    QComboBox* ComboBox2 = nullptr;               // unit
    QComboBox* DividedbyScreenSize = nullptr;     // `Print_DividedbyScreenSize`
    QCheckBox* ChkAspectRatio = nullptr;
    QRadioButton *RadPortrait = nullptr, *RadLandscape = nullptr;
    QLabel* Label12 = nullptr; // "页:"
    QComboBox* PageList = nullptr;
    QPushButton *BntPrevious = nullptr, *BntNext = nullptr;
    QCheckBox* ChkCurrentPage = nullptr;
    QLabel* ImageEnView1 = nullptr; // the preview
    QPushButton *BntPrint = nullptr, *ButtonCancel = nullptr, *BntSetup = nullptr, *BntReset = nullptr;
    QGroupBox* MarginGroup = nullptr;
    QLabel *Label7 = nullptr, *Label8 = nullptr; // unit of the specified size
    QTimer* CheckerTimer = nullptr;

    // ---- state ----
    int UnitCode = 2; // 2 inches, 3 centimetres
    bool PreviewReady = false;
    bool SystemDialogOpen = false;
    bool WasActive = false;

    // ---- handlers ----
    void FormActivate(); // loads the settings the first time
    void printpreview();
    void FillPageList();
    void StepEdit(QLineEdit* edit, int direction);
    void ComboBox2Change();
    void ComboBox1Change();
    void BntPrintClick();
    void BntSetupClick();
    void BntResetClick();
    void BntPreviousClick();
    void BntNextClick();
    void CheckerTimerTimer();
    void PrintNow();
    void StoreSettings();

    // What the controls say, as the page arithmetic takes it (inches).
    PrintLayout ReadLayout() const;
    PrintDivision Division() const;
    PrinterPage Page() const;
    int PageNumber() const; // the page shown, 1-based
    // The last miniature drawn.
    const QImage& PreviewImage() const { return preview_; }

  protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void BuildForm();
    void ShowUnitCaptions();
    void SetOrientation();
    int PositionDown() const;

    TProgramSettings& settings_;
    QPrinter& printer_;
    PrintWindowServices services_;
    PrintPreviewRenderer renderer_;
    QImage preview_;
    PrintOutcome outcome_ = PrintOutcome::Cancelled;
    bool filling_ = false; // the page list is being refilled
    bool stored_ = false;
};

// Whether the system offers a printer to print on.
bool PrinterAvailable();

} // namespace zc

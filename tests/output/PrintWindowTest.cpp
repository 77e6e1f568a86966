// The print window on a PDF printer: settings in and out, units and steps, the page list,
// printing whole and divided pictures, and a printer that fails.
#include "output/UPrintWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// 3780 dots per metre is about 96 dpi (3780 × 0.0254 ≈ 96.01), the same as the resolution passed
// to the window.
QImage Picture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(200, 30, 30));
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
}

// Prints to a PDF file in a temporary directory. The services stubs record each error text and
// count setup dialogs, answering with setupAnswer.
struct PrintWindowTest : testing::Test {
    QTemporaryDir dir;
    TProgramSettings settings{96};
    QPrinter printer{QPrinter::HighResolution};
    QStringList errors;
    int setups = 0;
    bool setupAnswer = true;
    std::unique_ptr<TPrintWindow> window;

    void SetUp() override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("out.pdf"));
        printer.setPageSize(QPageSize(QPageSize::Letter));
        settings.ShowPrintSetup = false;
    }
    // settings and printer belong to the fixture, so a second Open in the same test sees what the
    // previous window stored. Replacing window destroys the previous window.
    TPrintWindow& Open(const QImage& image) {
        PrintWindowServices sv;
        sv.ShowError = [this](QWidget*, const QString& t) { errors << t; };
        sv.PrintSetup = [this](QWidget*, QPrinter&) {
            ++setups;
            return setupAnswer;
        };
        window = std::make_unique<TPrintWindow>(nullptr, settings, printer, image, 96, 96, sv);
        window->show();
        return *window;
    }
    QToolButton* Button(const char* name) { return window->findChild<QToolButton*>(name); }
    // Pages in the PDF written (each page object, not the page tree).
    int PdfPages() {
        QFile f(printer.outputFileName());
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        // The lookahead skips "/Type /Pages", the page-tree node. Only single page objects are
        // counted.
        return int(QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page(?!s)")));
    }
};

TEST_F(PrintWindowTest, ShowingLoadsTheSettingsAndCancelStoresThem) {
    // Stored lengths are thousandths of a unit: 2540 shows as "2.54" and gamma 1500 as "1.50".
    // Unit 1 selects centimetres.
    settings.Print_Unit = 1;
    settings.Print_Top = 2540;
    settings.Print_GammaCorrection = 1500;
    settings.Print_Position = 0; // shows the form's centre
    settings.Print_Size = 7;     // no such item: "标准"
    settings.Print_DividedbyScreenSize = 1;
    settings.Print_Orientation = 0;
    settings.Print_AspectRatio = true;
    TPrintWindow& w = Open(Picture(100, 400));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("打印"));
    EXPECT_EQ(w.Edit1->text(), "2.54");
    EXPECT_EQ(w.Edit7->text(), "1.50");
    EXPECT_EQ(w.UnitCode, 3);
    EXPECT_EQ(w.MarginGroup->title(), QStringLiteral(" 页边距 (cm) "));
    EXPECT_EQ(w.Label7->text(), "cm");
    // Position 0 checks the fifth of the nine buttons, the centre one.
    EXPECT_TRUE(w.SpeedButton[4]->isChecked());
    // Size 7 is not an item in the combo, so the first item is shown.
    EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
    EXPECT_FALSE(w.Edit5->isVisible()) << "specified size only for 指定大小";
    EXPECT_TRUE(w.RadPortrait->isChecked());
    // Division 1 with portrait paper on a 100 × 400 picture is enough to show the page list.
    EXPECT_TRUE(w.PageList->isVisible());
    EXPECT_FALSE(w.PreviewImage().isNull());

    // Whatever the user typed, Cancel keeps it (unreadable margins as 0).
    w.Edit2->setText("abc");
    w.Edit3->setText("0.5");
    QTest::mouseClick(Button("SpeedButton1"), Qt::LeftButton);
    w.ComboBox1->setCurrentIndex(3);
    EXPECT_TRUE(w.Edit5->isVisible());
    QTest::mouseClick(w.ButtonCancel, Qt::LeftButton);
    EXPECT_EQ(w.Outcome(), PrintOutcome::Cancelled);
    // "abc" reads as 0 and "0.5" becomes 500 thousandths. Unit, orientation and division keep what
    // was loaded.
    EXPECT_EQ(settings.Print_Left, 0);
    EXPECT_EQ(settings.Print_Right, 500);
    EXPECT_EQ(settings.Print_Top, 2540);
    // SpeedButton1 stores position 1. Combo index 3 stores size 3, the choice that shows Edit5.
    EXPECT_EQ(settings.Print_Position, 1);
    EXPECT_EQ(settings.Print_Size, 3);
    EXPECT_EQ(settings.Print_Unit, 1);
    EXPECT_EQ(settings.Print_Orientation, 0);
    EXPECT_EQ(settings.Print_DividedbyScreenSize, 1);
}

TEST_F(PrintWindowTest, UnitsConvertTheLengthsAndStepsStayAtOrAboveZero) {
    TPrintWindow& w = Open(Picture(100, 100));
    EXPECT_EQ(w.MarginGroup->title(), QStringLiteral(" 页边距 (英寸) "));
    // Switching to centimetres multiplies each length by 2.54: 1.00 becomes 2.54 and 6.00 becomes
    // 15.24.
    w.ComboBox2->setCurrentIndex(1);
    EXPECT_EQ(w.Edit1->text(), "2.54");
    EXPECT_EQ(w.Edit5->text(), "15.24");
    EXPECT_EQ(w.Edit7->text(), "1.00") << "gamma has no unit";
    EXPECT_EQ(w.Label8->text(), "cm");
    w.ComboBox2->setCurrentIndex(0);
    EXPECT_EQ(w.Edit1->text(), "1.00");
    EXPECT_EQ(w.Label8->text(), QStringLiteral("英寸"));

    w.Edit4->setText("0.00");
    // A down step at 0.00 stays at 0.00. Lengths step by 0.01 and gamma by 0.1, so 1.00 goes to
    // 1.10.
    QTest::mouseClick(Button("UpDown4Down"), Qt::LeftButton);
    EXPECT_EQ(w.Edit4->text(), "0.00");
    QTest::mouseClick(Button("UpDown4Up"), Qt::LeftButton);
    EXPECT_EQ(w.Edit4->text(), "0.01");
    QTest::mouseClick(Button("UpDown7Up"), Qt::LeftButton);
    EXPECT_EQ(w.Edit7->text(), "1.10");
}

TEST_F(PrintWindowTest, TheDividedPictureHasAPageListToWalk) {
    TPrintWindow& w = Open(Picture(1000, 5000));
    // With the default settings nothing is divided, so the list and the current-page box are
    // hidden.
    EXPECT_FALSE(w.PageList->isVisible());
    EXPECT_FALSE(w.ChkCurrentPage->isVisible());
    w.RadPortrait->setChecked(true);
    w.DividedbyScreenSize->setCurrentIndex(1);
    ASSERT_TRUE(w.PageList->isVisible());
    const int n = w.PageList->count();
    ASSERT_GE(n, 3);
    // Items read "page / count", starting at "1 / n".
    EXPECT_EQ(w.PageList->itemText(0), QStringLiteral("1 / %1").arg(n));
    const QImage first = w.PreviewImage();
    QTest::mouseClick(w.BntNext, Qt::LeftButton);
    EXPECT_EQ(w.PageList->currentIndex(), 1);
    QTest::mouseClick(w.BntPrevious, Qt::LeftButton);
    QTest::mouseClick(w.BntPrevious, Qt::LeftButton);
    // Previous stops at 0 and Next stops at n - 1; neither wraps around.
    EXPECT_EQ(w.PageList->currentIndex(), 0) << "nothing before the first";
    w.PageList->setCurrentIndex(n - 1);
    QTest::mouseClick(w.BntNext, Qt::LeftButton);
    EXPECT_EQ(w.PageList->currentIndex(), n - 1);
    EXPECT_NE(w.PreviewImage(), first) << "the last strip is shorter";

    // Larger margins make more pages; the selection is kept within the new list.
    for (QLineEdit* e : {w.Edit1, w.Edit4})
        e->setText("3");
    // Margins of 3 inches shrink the box, so each strip holds fewer rows and the count grows.
    // Index n - 1 stays valid in the longer list.
    EXPECT_GT(w.PageList->count(), n);
    EXPECT_EQ(w.PageList->currentIndex(), n - 1);
}

TEST_F(PrintWindowTest, ResetRestoresTheFormsValues) {
    settings.Print_Unit = 1;
    settings.Print_Size = 3;
    settings.Print_Orientation = 0;
    settings.Print_DividedbyScreenSize = 2;
    settings.Print_CurrentPageOnly = true;
    TPrintWindow& w = Open(Picture(100, 100));
    // A typed margin and a corner position, both of which Reset must undo.
    w.Edit1->setText("7");
    QTest::mouseClick(Button("SpeedButton9"), Qt::LeftButton);
    QTest::mouseClick(w.BntReset, Qt::LeftButton);
    // Reset goes back to the form's own values, not to the loaded settings. Margins and gamma
    // become 1.00 and the size becomes 6 × 4 inches. The other fields go to inches, centre, fit,
    // no division, landscape and current page off.
    for (QLineEdit* e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4, w.Edit7})
        EXPECT_EQ(e->text(), "1.00");
    EXPECT_EQ(w.Edit5->text(), "6.00");
    EXPECT_EQ(w.Edit6->text(), "4.00");
    EXPECT_EQ(w.ComboBox2->currentIndex(), 0);
    EXPECT_EQ(w.UnitCode, 2);
    EXPECT_TRUE(w.SpeedButton[4]->isChecked());
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("适合页面"));
    EXPECT_EQ(w.DividedbyScreenSize->currentText(), QStringLiteral("(不分页)"));
    EXPECT_TRUE(w.RadLandscape->isChecked());
    EXPECT_FALSE(w.ChkCurrentPage->isChecked());
}

TEST_F(PrintWindowTest, PrintingWritesOnePagePerStripOrOnlyTheCurrentOne) {
    {
        TPrintWindow& w = Open(Picture(1000, 5000));
        w.RadPortrait->setChecked(true);
        w.DividedbyScreenSize->setCurrentIndex(1);
        const int n = w.PageList->count();
        QTest::mouseClick(w.BntPrint, Qt::LeftButton);
        EXPECT_EQ(w.Outcome(), PrintOutcome::Printed);
        EXPECT_FALSE(w.isVisible());
        // Each block reopens the window onto the same output file, so PdfPages reads the latest
        // job.
        EXPECT_EQ(PdfPages(), n);
        EXPECT_EQ(printer.docName(), QStringLiteral("Zembrite Capture 正在打印 ..."));
    }
    {
        TPrintWindow& w = Open(Picture(1000, 5000));
        // The previous print stored division index 1, and the new window loads it.
        EXPECT_EQ(w.DividedbyScreenSize->currentIndex(), 1) << "stored on print";
        w.PageList->setCurrentIndex(2);
        w.ChkCurrentPage->setChecked(true);
        QTest::mouseClick(w.BntPrint, Qt::LeftButton);
        EXPECT_EQ(PdfPages(), 1);
    }
    {
        settings.Print_DividedbyScreenSize = 0;
        TPrintWindow& w = Open(Picture(1000, 5000));
        QTest::mouseClick(w.BntPrint, Qt::LeftButton);
        // With division off, the 5000-row picture still prints on a single page.
        EXPECT_EQ(PdfPages(), 1);
    }
    // ShowPrintSetup is false, so no block opened the setup dialog.
    EXPECT_EQ(setups, 0);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PrintWindowTest, TheSetupDialogComesFirstWhenAskedFor) {
    settings.ShowPrintSetup = true;
    setupAnswer = false;
    TPrintWindow& w = Open(Picture(100, 100));
    QTest::mouseClick(w.BntPrint, Qt::LeftButton);
    EXPECT_EQ(setups, 1);
    // A declined setup stops before any output: the window stays open and no file exists.
    EXPECT_TRUE(w.isVisible()) << "declined: nothing printed";
    EXPECT_FALSE(QFile::exists(printer.outputFileName()));
    setupAnswer = true;
    // Stands for the user's choice in the setup dialog. The stored orientation follows the
    // printer, giving 0.
    printer.setPageOrientation(QPageLayout::Portrait); // as chosen there
    QTest::mouseClick(w.BntPrint, Qt::LeftButton);
    EXPECT_EQ(w.Outcome(), PrintOutcome::Printed);
    EXPECT_EQ(settings.Print_Orientation, 0);
    EXPECT_EQ(PdfPages(), 1);
}

TEST_F(PrintWindowTest, AFailedJobSaysSoAndLeavesOnlyCancel) {
    // The folder does not exist, so the PDF job cannot open its file and fails.
    printer.setOutputFileName(dir.filePath("missing/folder/out.pdf"));
    TPrintWindow& w = Open(Picture(100, 100));
    QTest::mouseClick(w.BntPrint, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{QStringLiteral("打印失败 !")});
    EXPECT_EQ(w.Outcome(), PrintOutcome::Failed);
    EXPECT_TRUE(w.isVisible());
    // After a failure only Cancel remains. Cancel closes the window but keeps the Failed outcome.
    EXPECT_FALSE(w.BntPrint->isEnabled());
    QTest::mouseClick(w.ButtonCancel, Qt::LeftButton);
    EXPECT_EQ(w.Outcome(), PrintOutcome::Failed) << "Cancel does not make it a choice";
}

} // namespace

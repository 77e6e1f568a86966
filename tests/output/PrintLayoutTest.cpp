// Page arithmetic of printing: the picture's rectangle for each size mode and position, the
// aspect rule, the division of a long picture, the preview miniature and the edit numbers.
#include "output/UPrintLayout.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

using namespace zc;

namespace {

// An 8 × 10 inch printable area at 300 dpi with margins that leave a 6 × 8 inch box at
// (1, 0.5).
const PrinterPage kPage{2400, 3000, 300, 300};
PrintLayout Margins() {
    PrintLayout l;
    l.left = 1;
    l.right = 1;
    l.top = 0.5;
    l.bottom = 1.5;
    return l;
}

void ExpectRect(const QRectF& r, double x, double y, double w, double h, const char* what) {
    EXPECT_NEAR(r.x(), x, 1e-9) << what;
    EXPECT_NEAR(r.y(), y, 1e-9) << what;
    EXPECT_NEAR(r.width(), w, 1e-9) << what;
    EXPECT_NEAR(r.height(), h, 1e-9) << what;
}

TEST(PrintLayout, EachSizeModeGivesItsSizeInTheCentre) {
    const PrintPicture picture{{300, 150}, 100, 100}; // 3 × 1.5 in at its own resolution
    const struct {
        PrintSizeMode mode;
        double w, h;
        const char* what;
    } cases[] = {
        {PrintSizeMode::Normal, 3, 1.5, "normal: pixels / own dpi"},
        // 1 × 0.5 in at the printer's dpi, grown by min(6 / 1, 8 / 0.5) = 6
        {PrintSizeMode::Fit, 6, 3, "fit"},
        {PrintSizeMode::Stretch, 6, 8, "stretch"},
        {PrintSizeMode::Specified, 2, 5, "specified"},
    };
    for (const auto& c : cases) {
        PrintLayout l = Margins();
        l.size = c.mode;
        l.width = 2;
        l.height = 5;
        ExpectRect(PrintImageRect(picture, kPage, l), 1 + (6 - c.w) / 2, 0.5 + (8 - c.h) / 2, c.w, c.h,
                   c.what);
    }
    // A picture without a usable resolution takes the printer's.
    PrintLayout l = Margins();
    l.size = PrintSizeMode::Normal;
    const QRectF r = PrintImageRect({{300, 150}, 1, 0}, kPage, l);
    EXPECT_DOUBLE_EQ(r.width(), 1);
    EXPECT_DOUBLE_EQ(r.height(), 0.5);
}

TEST(PrintLayout, TheNinePositionsAlignToTheMarginBox) {
    const PrintPicture picture{{300, 150}, 100, 100};
    const double xs[] = {1, 2.5, 4};    // left, centre, right of a 3 in wide picture in 6 in from 1
    const double ys[] = {0.5, 3.75, 7}; // top, centre, bottom of 1.5 in in 8 in from 0.5
    for (int button = 1; button <= 9; ++button) {
        PrintLayout l = Margins();
        l.size = PrintSizeMode::Normal;
        AlignmentOfPosition(button, &l.vertical, &l.horizontal);
        const QRectF r = PrintImageRect(picture, kPage, l);
        EXPECT_DOUBLE_EQ(r.x(), xs[(button - 1) % 3]) << button;
        EXPECT_DOUBLE_EQ(r.y(), ys[(button - 1) / 3]) << button;
    }
    PrintAlign v, h;
    AlignmentOfPosition(0, &v, &h); // a stored 0 shows the centre
    EXPECT_EQ(v, PrintAlign::Centre);
    EXPECT_EQ(h, PrintAlign::Centre);
}

TEST(PrintLayout, KeepingTheAspectFitsThePictureIntoTheBoxesLimitingSide) {
    const QSizeF square = FitBoxToAspect({400, 400}, {6, 4});
    EXPECT_DOUBLE_EQ(square.width(), 4);
    EXPECT_DOUBLE_EQ(square.height(), 4);
    const QSizeF wide = FitBoxToAspect({800, 200}, {6, 4});
    EXPECT_DOUBLE_EQ(wide.width(), 6);
    EXPECT_DOUBLE_EQ(wide.height(), 1.5);

    PrintLayout l;
    l.size = PrintSizeMode::Specified;
    EXPECT_DOUBLE_EQ(LayoutForPart(l, {400, 400}, true).width, 4);
    EXPECT_DOUBLE_EQ(LayoutForPart(l, {400, 400}, false).width, 6) << "aspect off";
    l.size = PrintSizeMode::Fit;
    EXPECT_DOUBLE_EQ(LayoutForPart(l, {400, 400}, true).width, 6) << "only the specified size";
}

TEST(PrintLayout, ALongPictureIsCutIntoStripsThatFillTheBox) {
    // Portrait Letter with a sixth of an inch the printer cannot reach on each side, at
    // 300 dpi, one-inch margins: the box is 1850 × 2600 printer pixels.
    const PrinterPage letter{2450, 3200, 300, 300};
    PrintLayout l;
    l.left = l.right = l.top = l.bottom = 1;
    l.size = PrintSizeMode::Fit;
    const PrintPicture picture{{1000, 5000}, 96, 96};
    const int rows = int(std::lround(2600.0 * 1000 / 1850)); // 1405
    EXPECT_EQ(PageCapacity(picture, letter, l).rows, rows);
    EXPECT_EQ(PageCount(picture, letter, l, PrintDivision::Vertical), (5000 + rows - 1) / rows);
    EXPECT_EQ(PageCount(picture, letter, l, PrintDivision::None), 1);
    EXPECT_EQ(PageCount(picture, letter, l, PrintDivision::Horizontal), 1);

    EXPECT_EQ(PreparePage(2, picture, letter, l, PrintDivision::Vertical), QRect(0, rows, 1000, rows));
    EXPECT_EQ(PreparePage(4, picture, letter, l, PrintDivision::Vertical),
              QRect(0, 3 * rows, 1000, 5000 - 3 * rows));
    EXPECT_EQ(PreparePage(5, picture, letter, l, PrintDivision::Vertical), QRect(0, 0, 1000, rows))
        << "out of range";
    EXPECT_EQ(PreparePage(0, picture, letter, l, PrintDivision::Vertical), QRect(0, 0, 1000, rows));

    // A full strip fills the box both ways (to a printer pixel).
    const QRectF r = PrintImageRect({{1000, rows}, 96, 96}, letter, l);
    EXPECT_NEAR(r.width() * 300, 1850, 1);
    EXPECT_NEAR(r.height() * 300, 2600, 1);

    // Horizontal: a wide picture in the specified-size box, 2 × 1 in = 600 × 300 pixels.
    l.size = PrintSizeMode::Specified;
    l.width = 2;
    l.height = 1;
    const PrintPicture wide{{9000, 300}, 96, 96};
    EXPECT_EQ(PageCapacity(wide, letter, l).columns, 600);
    EXPECT_EQ(PageCount(wide, letter, l, PrintDivision::Horizontal), 15);
    // A box typed as nothing falls back to the margin box rather than to endless pages.
    l.width = l.height = 0;
    EXPECT_EQ(PageCapacity(wide, letter, l).columns, int(std::lround(300.0 / 2600 * 1850)));
}

TEST(PrintLayout, UnreadablePrinterResolutionIs300) {
    EXPECT_EQ(GetPrinterDPI(0, 600), QSizeF(300, 300));
    EXPECT_EQ(GetPrinterDPI(-1, -1), QSizeF(300, 300));
    EXPECT_EQ(GetPrinterDPI(600, 1200), QSizeF(600, 1200));
}

TEST(PrintLayout, GammaRaisesEachChannelToOneOverGamma) {
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(64, 0, 255));
    img.setPixel(1, 0, qRgb(128, 200, 10));
    const QImage before = img;
    for (double none : {1.0, 0.0, -2.0}) {
        QImage same = img;
        ApplyGamma(same, none);
        EXPECT_EQ(same, before) << none;
    }
    ApplyGamma(img, 2);
    EXPECT_EQ(img.pixel(0, 0), qRgb(128, 0, 255)); // 255 × (64/255)^0.5 = 127.75
    EXPECT_EQ(img.pixel(1, 0), qRgb(181, 226, 50));
}

TEST(PrintLayout, ThePreviewIsAWhiteMiniatureWithTheMarginsInverted) {
    // 10 × 20 in at 100 dpi in at most 205 × 405: scale 0.2, a 200 × 400 page at 20 dpi.
    const PrinterPage page{1000, 2000, 100, 100};
    QImage grey(100, 100, QImage::Format_RGB32);
    grey.fill(qRgb(64, 64, 64));
    PrintPreviewRenderer renderer;
    renderer.SetImage(grey, 100, 100);
    PrintLayout l;
    l.left = l.right = l.top = l.bottom = 1;
    l.size = PrintSizeMode::Normal; // 1 × 1 in, centred: 20 × 20 pixels at (90, 190)
    l.gamma = 2;
    const QImage out = renderer.DrawPrintPreview(205, 405, page, l, grey.rect());
    ASSERT_EQ(out.size(), QSize(200, 400));
    EXPECT_EQ(out.pixel(100, 200), qRgb(128, 128, 128)) << "the picture, gamma-corrected";
    EXPECT_EQ(out.pixel(89, 200), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(110, 200), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(50, 50), qRgb(255, 255, 255)) << "paper";
    // The margin frame from (20, 20) to (179, 379): dashed, so about half its pixels dark.
    int dark = 0;
    for (int x = 20; x <= 179; ++x)
        dark += out.pixel(x, 20) == qRgb(0, 0, 0);
    EXPECT_NEAR(dark, 80, 2);
    EXPECT_EQ(out.pixel(19, 20), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(20, 19), qRgb(255, 255, 255));

    // A large picture comes from a reduced copy and still covers its rectangle.
    QImage big(3840, 2160, QImage::Format_RGB32);
    big.fill(qRgb(0, 0, 200));
    renderer.SetImage(big, 96, 96);
    l.size = PrintSizeMode::Fit;
    l.gamma = 1;
    const QImage fit = renderer.DrawPrintPreview(205, 405, page, l, big.rect());
    // 8 in wide at 20 dpi from x = 20: the picture spans 20..179.
    EXPECT_EQ(fit.pixel(21, 200), qRgb(0, 0, 200));
    EXPECT_EQ(fit.pixel(178, 200), qRgb(0, 0, 200));
}

TEST(PrintLayout, EditNumbersStepAndConvertWithTwoDecimals) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(StepDecimal("0.00", -0.01, 0), "0.00") << "never below 0";
    EXPECT_EQ(StepDecimal("0.004", -0.01, 0), "0.00");
    EXPECT_EQ(StepDecimal("1.00", 0.01, 0), "1.01");
    EXPECT_EQ(StepDecimal("1", 0.1, 1), "1.10");
    EXPECT_EQ(StepDecimal("abc", 0.01, 0), "0.01") << "an unreadable margin counts as 0";
    EXPECT_EQ(StepDecimal("", -0.1, 1), "0.90") << "an unreadable gamma counts as 1";

    EXPECT_EQ(ConvertLengthText("1.00", true), "2.54");
    EXPECT_EQ(ConvertLengthText("2.54", false), "1.00");
    EXPECT_EQ(ConvertLengthText("6.00", true), "15.24");
    EXPECT_EQ(ConvertLengthText("x", true), "x") << "left for the user to see";

    EXPECT_DOUBLE_EQ(ReadDecimal(" 2.5 ", 0), 2.5);
    EXPECT_DOUBLE_EQ(ReadDecimal("2.5cm", 7), 7);
    EXPECT_DOUBLE_EQ(ReadDecimal("nan", 7), 7);
    // The user's decimal separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(ReadDecimal("2,5", 0), 2.5);
    EXPECT_EQ(ConvertLengthText("1,00", true), "2,54");
    QLocale::setDefault(QLocale::c());
}

} // namespace

// The resize, canvas-size and selection-size dialogs driven as the user drives them, on small
// images in an image view; message boxes are recorded instead of shown.
#include "effects/GeometryDialogValues.h"
#include "effects/UExpandCanvas.h"
#include "effects/UResize.h"
#include "effects/USelectionSize.h"
#include "settings/UProgramSettings.h"
#include "view/ImageView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Blue by default and without alpha, so exact pixel comparisons hold.
QImage Plain(int w, int h, QRgb colour = qRgb(0, 0, 255)) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Gives each test its own image view and settings; Services records every message in informed
// instead of showing a box, and answers any colour request with red.
struct Fixture {
    ImageView view;
    TProgramSettings settings;
    QStringList informed;
    GeometryDialogServices Services() {
        GeometryDialogServices s;
        // A fixed 1920 × 1080 monitor keeps the dialog's placement independent of the machine
        // running the tests.
        s.Monitor = QRect(0, 0, 1920, 1080);
        s.Inform = [this](QWidget*, const QString& t) { informed << t; };
        s.ChooseColor = [](QWidget*, const QColor&) { return std::optional<QColor>(QColor(255, 0, 0)); };
        return s;
    }
};

// setCurrentIndex does not emit activated, which Qt emits only on a user's choice, so the signal
// is raised by hand to reach the dialog's handler; ASSERT_GE returns from this helper only.
void Choose(QComboBox* list, const QString& text) {
    const int i = list->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    list->setCurrentIndex(i);
    emit list->activated(i);
}

} // namespace

TEST(GeometryValues, StandardSizesFitsAndAnchors) {
    EXPECT_EQ(ParseStandardSize("640 x 480"), QSize(640, 480));
    // Text after the two numbers, such as a last-use note, is ignored.
    EXPECT_EQ(ParseStandardSize("640 x 480 (LAST use)"), QSize(640, 480));
    // A side that does not parse falls back on its own, to 800 for the width and 600 for the
    // height, as the next lines show.
    EXPECT_EQ(ParseStandardSize("<挑选一个标准尺寸>"), QSize(800, 600));
    EXPECT_EQ(ParseStandardSize("abc x 12345678901"), QSize(800, 123456789)); // ten characters only
    EXPECT_EQ(ParseStandardSize("640 x"), QSize(640, 600));
    // The 640 × 480 box is fitted to the 2:1 aspect of 1000 × 500; the width limits, giving 640 ×
    // 320.
    EXPECT_EQ(FitToAspect(640, 480, 1000, 500), QSize(640, 320));
    EXPECT_EQ(FitToAspect(1000, 1000, 1000, 500), QSize(1000, 500));
    // A 1 × 1 box at an aspect of 100:1 would give a height of 0.01, which is raised to 1.
    EXPECT_EQ(FitToAspect(1, 1, 1000, 10), QSize(1, 1)); // never a side of 0
    EXPECT_EQ(FitToAspect(100, 100, 1, 1), QSize(100, 100));
    // Anchor buttons count 1 to 9 row by row over a 3 × 3 grid, so 6 is right-middle and 8 is
    // bottom-centre; 0, meaning no button, centres.
    const std::pair<int, std::pair<imaging::HAlign, imaging::VAlign>> anchors[] = {
        {1, {imaging::HAlign::Left, imaging::VAlign::Top}},
        {6, {imaging::HAlign::Right, imaging::VAlign::Centre}},
        {8, {imaging::HAlign::Centre, imaging::VAlign::Bottom}},
        {0, {imaging::HAlign::Centre, imaging::VAlign::Centre}},
    };
    for (const auto& [button, want] : anchors)
        EXPECT_EQ(AnchorAlignment(button), want) << button;
}

TEST(GeometryValues, SelectionSlidesBackOrCentres) {
    // A 200-wide box at x = 950 would end at 1150, so it slides left to 1000 − 200 = 800 while y
    // stays; with no point the box is centred at (1000 − 200) / 2 = 400 and (800 − 100) / 2 = 350.
    EXPECT_EQ(PlaceSelection({1000, 800}, QPoint(950, 10), 200, 100), QRect(800, 10, 200, 100));
    EXPECT_EQ(PlaceSelection({1000, 800}, QPoint(10, 750), 200, 100), QRect(10, 700, 200, 100));
    EXPECT_EQ(PlaceSelection({1000, 800}, std::nullopt, 200, 100), QRect(400, 350, 200, 100));
}

TEST(ResizeImage, StandardSizeAndTypingKeepTheAspect) {
    Fixture f;
    f.view.SetImage(Plain(1000, 500));
    TResizeImage d(f.view, f.Services());
    // 640 × 480 fitted to the 1000 × 500 image gives 640 × 320, and the list then returns to its
    // first entry.
    Choose(d.StandardSize, "640 x 480");
    EXPECT_EQ(d.PixelWidth->text(), "640");
    EXPECT_EQ(d.PixelHeight->text(), "320");
    EXPECT_EQ(d.StandardSize->currentIndex(), 0);
    // Typing one side recomputes the other at the image's 2:1 ratio, so 300 high makes 600 wide.
    d.PixelHeight->setText("300");
    EXPECT_EQ(d.PixelWidth->text(), "600");
    d.PixelWidth->setText("640");
    QTest::mouseClick(d.BntOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(f.view.Bitmap().size(), QSize(640, 320));
    EXPECT_EQ(f.view.Proc().UndoCount(), 1);
}

TEST(ResizeImage, TypedBoxIsFittedToTheImage) {
    Fixture f;
    f.view.SetImage(Plain(1000, 500));
    TResizeImage d(f.view, f.Services());
    d.EditSource = "test"; // both edits typed independently
    d.PixelWidth->setText("1000");
    d.PixelHeight->setText("1000");
    d.EditSource.clear();
    // BntOKClick runs the OK handler directly; the typed 1000 × 1000 is fitted to 1000 × 500,
    // which is the current size.
    d.BntOKClick();
    EXPECT_EQ(f.view.Bitmap().size(), QSize(1000, 500));
    EXPECT_EQ(f.view.Proc().UndoCount(), 0); // nothing to scale
}

TEST(ResizeImage, BadNumbersAreRefusedWithTheirMessage) {
    struct Case {
        const char *w, *h, *message;
    };
    // An eleven-digit width exceeds int and is refused like letters, zero or a minus sign; a
    // decimal height is refused too.
    const Case cases[] = {{"abc", "10", "无效的宽度!"},       {"0", "10", "无效的宽度!"},
                          {"-5", "10", "无效的宽度!"},        {"10", "", "无效的高度!"},
                          {"10", "0", "无效的高度!"},         {"10", "1.5", "无效的高度!"},
                          {"99999999999", "5", "无效的宽度!"}};
    // A fresh fixture per case keeps only that case's message in informed; ASSERT_EQ stops the
    // test at the first wrong case.
    for (const Case& c : cases) {
        Fixture f;
        f.view.SetImage(Plain(100, 50));
        TResizeImage d(f.view, f.Services());
        d.EditSource = "test";
        d.PixelWidth->setText(c.w);
        d.PixelHeight->setText(c.h);
        d.EditSource.clear();
        d.BntOKClick();
        ASSERT_EQ(f.informed, QStringList{QString::fromUtf8(c.message)}) << c.w << " x " << c.h;
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(f.view.Bitmap().size(), QSize(100, 50));
        EXPECT_EQ(f.view.Proc().UndoCount(), 0);
    }
    // Too many pixels: a clear message, nothing changes.
    Fixture f;
    f.view.SetImage(Plain(100, 50));
    TResizeImage d(f.view, f.Services());
    d.PixelWidth->setText("99999"); // 99999 × 49999 after fitting
    d.BntOKClick();
    // The refusal uses the shared too-large text, and the image keeps its size.
    EXPECT_EQ(f.informed, QStringList{TooLargeMessage()});
    EXPECT_EQ(f.view.Bitmap().size(), QSize(100, 50));
}

TEST(ExpandCanvas, MarginAnchoredInTheCentreMakesEqualBands) {
    Fixture f;
    f.view.SetImage(Plain(100, 50));
    TExpandCanvas d(f.view, f.settings, true, f.Services());
    EXPECT_EQ(d.windowTitle(), "扩大画布");
    // A width margin of 20 and a height margin of 0 give (100 + 20) × 50, shown at once in the
    // size label.
    d.PixelWidth->setText("20");
    d.PixelHeight->setText("0");
    EXPECT_EQ(d.SizeLabel->text(), "120 x 50");
    // SpeedButtons[4] is the centre anchor, stored below as position 5, so the 20 pixels split
    // into 10-pixel bands on each side.
    QTest::mouseClick(d.SpeedButtons[4], Qt::LeftButton);
    d.CanvasBKClick(); // the colour dialog answers red
    // No PickScreenColour service was given, so the screen-picker button is disabled but still has
    // a tooltip.
    EXPECT_FALSE(d.SpeedButton10->isEnabled());
    EXPECT_FALSE(d.SpeedButton10->toolTip().isEmpty());
    QTest::mouseClick(d.BntOK, Qt::LeftButton);
    const QImage& out = f.view.Bitmap();
    ASSERT_EQ(out.size(), QSize(120, 50));
    // Columns 0–9 and 110–119 are the new red bands; columns 10 and 109 are the image's first and
    // last columns.
    for (int x : {0, 9, 110, 119})
        EXPECT_EQ(out.pixel(x, 25), qRgb(255, 0, 0)) << x;
    for (int x : {10, 109})
        EXPECT_EQ(out.pixel(x, 25), qRgb(0, 0, 255)) << x;
    EXPECT_EQ(f.settings.ExpandCanvasW, 20);
    EXPECT_EQ(f.settings.ExpandCanvasH, 0);
    EXPECT_EQ(f.settings.ExpandCanvasPos, 5);
    EXPECT_EQ(f.settings.ExpandCanvasColor, 0x0000FF);      // red as 0x00BBGGRR
    EXPECT_EQ(f.view.Proc().Background, QColor(Qt::white)); // restored after the operation
}

// The screen picker's button: off when the caller offers no picker; with one, a colour
// picked there becomes the canvas colour, and closing the picker without a pick keeps it.
TEST(ExpandCanvas, TheScreenPickerButtonTakesThePickedColour) {
    Fixture f;
    f.view.SetImage(Plain(100, 50));
    std::optional<QColor> answer = QColor(0, 0, 255);
    int asked = 0;
    QWidget* askedOver = nullptr;
    GeometryDialogServices services = f.Services();
    services.PickScreenColour = [&](QWidget* parent) {
        ++asked;
        askedOver = parent;
        return answer;
    };
    TExpandCanvas d(f.view, f.settings, true, services);
    // With a picker service supplied, the button is enabled.
    ASSERT_TRUE(d.SpeedButton10->isEnabled());
    EXPECT_EQ(d.SpeedButton10->toolTip(), "从屏幕上取色");
    const QColor before = d.CanvasColour();
    QTest::mouseClick(d.SpeedButton10, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    // The picker is opened with the dialog as its parent.
    EXPECT_EQ(askedOver, &d);
    EXPECT_EQ(d.CanvasColour(), QColor(0, 0, 255));
    EXPECT_NE(before, QColor(0, 0, 255));
    // An empty optional stands for a picker closed without a pick.
    answer.reset();
    QTest::mouseClick(d.SpeedButton10, Qt::LeftButton);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(d.CanvasColour(), QColor(0, 0, 255)) << "no pick: the colour stays";
    QTest::mouseClick(d.BntOK, Qt::LeftButton);
    EXPECT_EQ(f.settings.ExpandCanvasColor, 0xFF0000); // blue as 0x00BBGGRR
}

TEST(ExpandCanvas, CanvasSizeCropsAndZeroMarginOnlyStores) {
    Fixture f;
    // The top-left 50 × 50 quarter is green and the rest is blue.
    QImage quarters = Plain(100, 100);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            quarters.setPixel(x, y, qRgb(0, 255, 0));
    f.view.SetImage(quarters);
    {
        // false selects canvas-size mode, where the edits show the whole size and a smaller size
        // crops.
        TExpandCanvas d(f.view, f.settings, false, f.Services());
        EXPECT_EQ(d.windowTitle(), "画布大小");
        EXPECT_EQ(d.PixelWidth->text(), "100");
        d.PixelWidth->setText("50");
        d.PixelHeight->setText("50");
        // SpeedButtons[0] anchors top-left, so the 50 × 50 crop keeps exactly the green quarter.
        QTest::mouseClick(d.SpeedButtons[0], Qt::LeftButton);
        d.BntOKClick();
    }
    EXPECT_EQ(f.view.Bitmap(), Plain(50, 50, qRgb(0, 255, 0)));
    EXPECT_EQ(f.settings.ExpandCanvasPos, 1);
    EXPECT_EQ(f.settings.ExpandCanvasW, 0); // canvas-size mode keeps the margins

    f.settings.ExpandCanvasW = -3; // shown as 0
    TExpandCanvas d(f.view, f.settings, true, f.Services());
    EXPECT_EQ(d.PixelWidth->text(), "0");
    // SpeedButtons[8] is bottom-right, stored as position 9.
    QTest::mouseClick(d.SpeedButtons[8], Qt::LeftButton);
    // A zero margin is accepted but changes nothing: the undo count stays at the crop's one step,
    // while the margin and the position are still stored.
    d.BntOKClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(f.view.Bitmap().size(), QSize(50, 50));
    EXPECT_EQ(f.view.Proc().UndoCount(), 1); // only the crop
    EXPECT_EQ(f.settings.ExpandCanvasW, 0);
    EXPECT_EQ(f.settings.ExpandCanvasPos, 9);
}

TEST(ExpandCanvas, RefusesBadAndHugeSizes) {
    // Only plain integers are taken, so "1e3" is refused; a 70000 margin makes the canvas too
    // large.
    const std::tuple<const char*, const char*, QString> cases[] = {{"x", "1", "无效的宽度!"},
                                                                   {"-1", "1", "无效的宽度!"},
                                                                   {"1", "1e3", "无效的高度!"},
                                                                   {"70000", "0", TooLargeMessage()}};
    for (const auto& [w, h, message] : cases) {
        Fixture f;
        f.view.SetImage(Plain(10, 10));
        TExpandCanvas d(f.view, f.settings, true, f.Services());
        d.PixelWidth->setText(w);
        d.PixelHeight->setText(h);
        d.BntOKClick();
        EXPECT_EQ(f.informed, QStringList{message}) << w << " x " << h;
        EXPECT_EQ(f.view.Bitmap().size(), QSize(10, 10));
        // A refused size stores nothing in the settings.
        EXPECT_EQ(f.settings.ExpandCanvasW, 0);
    }
}

TEST(SelectionSize, SlidesBackOntoTheImageAndRemembersTheSize) {
    Fixture f;
    f.view.SetImage(Plain(1000, 800));
    // Select takes inclusive corners, so (950, 10)–(999, 50) is 50 × 41, as the edits show.
    f.view.Select(950, 10, 999, 50);
    {
        TSelectionSize d(f.view, f.settings, f.Services());
        EXPECT_EQ(d.PixelWidth->text(), "50");
        EXPECT_EQ(d.PixelHeight->text(), "41");
        d.PixelWidth->setText("200");
        d.PixelHeight->setText("100");
        // 200 × 100 from (950, 10) would overrun the 1000-wide image, so the selection slides back
        // to x = 800.
        QTest::mouseClick(d.BntOK, Qt::LeftButton);
    }
    EXPECT_EQ(f.view.SelectionBox(), QRect(QPoint(800, 10), QPoint(999, 109))); // (800,10)–(1000,110)
    EXPECT_EQ(f.settings.LastSelectionW, 200);
    EXPECT_EQ(f.settings.LastSelectionH, 100);

    f.view.Deselect();
    TSelectionSize d(f.view, f.settings, f.Services());
    // With no selection the edits show 0, and the list's second entry offers the size remembered
    // above.
    EXPECT_EQ(d.PixelWidth->text(), "0");
    EXPECT_EQ(d.StandardSize->itemText(1), "200 x 100 (Last Use)");
    Choose(d.StandardSize, "1600 x 1200"); // clamped to the image
    EXPECT_EQ(d.PixelWidth->text(), "1000");
    EXPECT_EQ(d.PixelHeight->text(), "800");
    Choose(d.StandardSize, "200 x 100 (Last Use)");
    EXPECT_EQ(d.PixelWidth->text(), "200");
    d.BntOKClick();
    EXPECT_EQ(f.view.SelectionBox(), QRect(400, 350, 200, 100)); // centred
}

TEST(SelectionSize, BadNumbersKeepTheSelection) {
    Fixture f;
    f.view.SetImage(Plain(10, 10));
    f.view.Select(1, 1, 3, 3);
    TSelectionSize d(f.view, f.settings, f.Services());
    // A width of 0, then an empty height, are each refused with their own message, in that order.
    d.PixelWidth->setText("0");
    d.BntOKClick();
    d.PixelWidth->setText("4");
    d.PixelHeight->setText("");
    d.BntOKClick();
    EXPECT_EQ(f.informed, (QStringList{"无效的宽度!", "无效的高度!"}));
    EXPECT_EQ(f.view.SelectionBox(), QRect(1, 1, 3, 3));
    d.PixelHeight->setText("2147483647"); // larger than the image: the whole height
    d.BntOKClick();
    // The height is clamped to the image's 10, so y slides to 0 while x = 1 and the width of 4
    // stay.
    EXPECT_EQ(f.view.SelectionBox(), QRect(1, 0, 4, 10));
}

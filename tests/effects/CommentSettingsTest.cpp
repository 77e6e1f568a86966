// The caption settings dialog driven as a user would: loading, the alignment buttons, the
// colour and font choices, reset, the apply-mode layout, the preview, and OK and Cancel.
#include "effects/UCommentSettings.h"
#include "effects/ULayerPreview.h"
#include "util/UPropertyStream.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Show: shows the dialog and waits until it is exposed, so visibility and geometry checks see the
// laid-out window; a failed ASSERT only returns from this helper.
void Show(TCommentSettings& d) {
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
}

// Captions: prompt on, only date and time, red 3 px frame on top, white background, Arial 16 bold
// in blue, alignment 1. Colours use 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue.
TProgramSettings Captions() {
    TProgramSettings s;
    s.UseCaption = true;
    s.CaptionComputerName = false;
    s.CaptionUsername = false;
    s.CaptionDateTime = true;
    s.CaptionBorderColor = 0x0000FF; // red, stored as 0x00BBGGRR
    s.CaptionBKColor = 0xFFFFFF;
    s.CaptionBorderSize = 3;
    s.CaptionBottom = false;
    s.CaptionFontName = "Arial";
    s.CaptionFontSize = 16;
    s.CaptionFontStyle = fsBold;
    s.CaptionFontColor = 0xFF0000; // blue
    s.CaptionAlign = 1;
    return s;
}

TEST(CommentSettings, LoadsTheSettingsAndDescribesTheFont) {
    TProgramSettings s = Captions();
    s.CaptionBorderSize = 11;
    s.CaptionFontStyle = fsBold | fsItalic;
    TCommentSettings d(s);
    Show(d);
    // 549 × 502 is the full dialog with the prompt on and apply mode off.
    EXPECT_EQ(d.size(), QSize(549, 502));
    EXPECT_TRUE(d.UseCaption->isVisible());
    EXPECT_TRUE(d.CaptionDateTime->isChecked());
    EXPECT_EQ(d.CaptionBorderSize->value(), 3) << "a stored size out of range shows as 3";
    EXPECT_EQ(TCommentSettings::PanelColor(d.CaptionBorderColor), QColor(Qt::red));
    EXPECT_EQ(TCommentSettings::PanelColor(d.CaptionFontColor), QColor(Qt::blue));
    // Family, size, then one word per style bit, all joined by " , ".
    EXPECT_EQ(d.FontLabel->text(), QStringLiteral(" Arial , 16 , 粗体 , 斜体"));
    EXPECT_FALSE(d.BntLeft->isChecked());
    EXPECT_TRUE(d.BntCenter->isChecked());
    EXPECT_FALSE(d.BntRight->isChecked());

    // The prompt switch governs the rest, and the window holds what it shows.
    d.UseCaption->click();
    // Switching the prompt off hides both group boxes and Reset, and shrinks the window below 100
    // px, with OK under the switch and Cancel at least 8 px inside the bottom.
    EXPECT_FALSE(d.GroupBox1->isVisible());
    EXPECT_FALSE(d.GroupBox2->isVisible());
    EXPECT_FALSE(d.BntReset->isVisible());
    EXPECT_LT(d.height(), 100);
    EXPECT_GT(d.BntOK->y(), d.UseCaption->geometry().bottom());
    EXPECT_LE(d.BntCancel->geometry().bottom(), d.height() - 8);
    d.UseCaption->click();
    // Switching it back restores the full 549 × 502 size.
    EXPECT_EQ(d.size(), QSize(549, 502));
    EXPECT_TRUE(d.GroupBox2->isVisible());
    EXPECT_GT(d.BntOK->y(), d.GroupBox2->geometry().bottom());
}

TEST(CommentSettings, ApplyModeHidesThePromptSwitch) {
    TProgramSettings s = Captions();
    s.UseCaption = false;
    TCommentSettings d(s);
    // Set before Show.
    d.ApplyMode = true;
    Show(d);
    // Without the prompt switch's row the dialog is 474 high, 28 less than 502, and the first
    // group box moves up from 32 to 4.
    EXPECT_EQ(d.size(), QSize(549, 474));
    EXPECT_FALSE(d.UseCaption->isVisible());
    EXPECT_TRUE(d.GroupBox1->isVisible());
    EXPECT_TRUE(d.GroupBox2->isVisible());
    EXPECT_EQ(d.GroupBox1->y(), 32 - 28);
    QTest::mouseClick(d.BntOK, Qt::LeftButton);
    // OK in apply mode leaves UseCaption false, as it was loaded.
    EXPECT_FALSE(s.UseCaption);
}

TEST(CommentSettings, AlignmentButtonsMayAllBeUp) {
    TProgramSettings s = Captions();
    TCommentSettings d(s);
    Show(d);
    QTest::mouseClick(d.BntLeft, Qt::LeftButton);
    EXPECT_TRUE(d.BntLeft->isChecked());
    EXPECT_FALSE(d.BntCenter->isChecked());
    EXPECT_EQ(d.Alignment(), 0);
    // The alignment buttons are not exclusive: a second click raises the left one and leaves all
    // three up.
    QTest::mouseClick(d.BntLeft, Qt::LeftButton); // up again: none down
    EXPECT_FALSE(d.BntLeft->isChecked());
    EXPECT_FALSE(d.BntCenter->isChecked());
    EXPECT_FALSE(d.BntRight->isChecked());
    QTest::mouseClick(d.BntOK, Qt::LeftButton);
    // With no button down, 2 is stored.
    EXPECT_EQ(s.CaptionAlign, 2) << "no button down reads as right-aligned";
}

TEST(CommentSettings, CancelKeepsTheFontAndOkStoresTheChoices) {
    TProgramSettings s = Captions();
    // The chosen font is 20 pt DejaVu Serif, italic and underlined but not bold; the injected
    // chooser returns it in place of a modal font dialog.
    QFont chosen("DejaVu Serif");
    chosen.setPointSize(20);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    {
        TCommentSettings d(s);
        d.ChooseFont = [&](QWidget*, const QFont&) { return std::optional<QFont>(chosen); };
        Show(d);
        QTest::mouseClick(d.BntFont, Qt::LeftButton);
        EXPECT_EQ(d.FontLabel->text(), QStringLiteral(" DejaVu Serif , 20 , 斜体 , 下划线"));
        // Cancel after choosing a font leaves the font fields in `s` unchanged.
        QTest::mouseClick(d.BntCancel, Qt::LeftButton);
    }
    EXPECT_EQ(s.CaptionFontName, QStringLiteral("Arial"));
    EXPECT_EQ(s.CaptionFontSize, 16);
    EXPECT_EQ(s.CaptionFontStyle, fsBold);

    TCommentSettings d(s);
    d.ChooseFont = [&](QWidget*, const QFont& initial) {
        // The chooser is handed the stored font, which confirms that Cancel kept Arial.
        EXPECT_EQ(initial.family(), QStringLiteral("Arial"));
        return std::optional<QFont>(chosen);
    };
    // Replies are used in click order: the background gets green and the frame gets nullopt, which
    // acts as a cancelled colour dialog.
    QList<std::optional<QColor>> colours{QColor(0, 128, 0), std::nullopt};
    d.ChooseColor = [&](QWidget*, const QColor&) { return colours.takeFirst(); };
    Show(d);
    QTest::mouseClick(d.BntFont, Qt::LeftButton);
    QTest::mouseClick(d.CaptionBKColor, Qt::LeftButton);
    QTest::mouseClick(d.CaptionBorderColor, Qt::LeftButton); // cancelled: stays red
    d.CaptionBorderSize->setValue(0);
    d.CaptionBottom->click();
    d.CaptionUsername->click();
    QTest::mouseClick(d.BntOK, Qt::LeftButton);
    EXPECT_EQ(s.CaptionFontName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(s.CaptionFontSize, 20);
    EXPECT_EQ(s.CaptionFontStyle, fsItalic | fsUnderline);
    // Green (0, 128, 0) has its byte in the middle, so it reads 0x008000 in either byte order.
    EXPECT_EQ(s.CaptionBKColor, 0x008000);
    EXPECT_EQ(s.CaptionBorderColor, 0x0000FF);
    EXPECT_EQ(s.CaptionBorderSize, 0);
    EXPECT_TRUE(s.CaptionBottom);
    // The click turns CaptionUsername from false to true.
    EXPECT_TRUE(s.CaptionUsername);
}

TEST(CommentSettings, ResetKeepsThePromptSwitch) {
    TProgramSettings s = Captions();
    s.CaptionComputerName = true;
    s.CaptionDateTime = false;
    s.CaptionBorderColor = 0x00FF00;
    s.CaptionBorderSize = 7;
    s.CaptionBottom = true;
    s.CaptionFontName = "DejaVu Sans";
    s.CaptionFontSize = 9;
    s.CaptionFontStyle = 0;
    s.CaptionAlign = 2;
    TCommentSettings d(s);
    Show(d);
    QTest::mouseClick(d.BntReset, Qt::LeftButton);
    // Reset leaves the prompt switch as it is and returns every other field to the defaults
    // checked below, including alignment 0 and Arial 16 bold in blue.
    EXPECT_TRUE(d.UseCaption->isChecked());
    EXPECT_FALSE(d.CaptionComputerName->isChecked());
    EXPECT_FALSE(d.CaptionUsername->isChecked());
    EXPECT_TRUE(d.CaptionDateTime->isChecked());
    EXPECT_EQ(TCommentSettings::PanelColor(d.CaptionBorderColor), QColor(Qt::red));
    EXPECT_EQ(TCommentSettings::PanelColor(d.CaptionBKColor), QColor(Qt::white));
    EXPECT_EQ(TCommentSettings::PanelColor(d.CaptionFontColor), QColor(Qt::blue));
    EXPECT_EQ(d.CaptionBorderSize->value(), 3);
    EXPECT_FALSE(d.CaptionBottom->isChecked());
    EXPECT_EQ(d.Alignment(), 0);
    EXPECT_EQ(d.FontLabel->text(), QStringLiteral(" Arial , 16 , 粗体"));
    // Reset leaves PreviewReady set.
    EXPECT_TRUE(d.PreviewReady);
    QTest::mouseClick(d.BntOK, Qt::LeftButton);
    EXPECT_EQ(s.CaptionFontName, QStringLiteral("Arial"));
    EXPECT_EQ(s.CaptionFontSize, 16);
    EXPECT_EQ(s.CaptionFontStyle, fsBold);
    // 0xFF0000 is blue in the stored order.
    EXPECT_EQ(s.CaptionFontColor, 0xFF0000);
}

TEST(CommentSettings, ThePreviewFollowsTheSideAndTheFrame) {
    TProgramSettings s = Captions();
    TCommentSettings d(s);
    Show(d);
    const QImage top = d.ImageEn2->Image();
    // 504 × 216 is the view's size less 10 in each direction.
    ASSERT_EQ(top.size(), QSize(504, 216)) << "the sample keeps the view's size less 10";
    // With the bar on top, the top-left pixel is the red frame and the bottom row is grey 240.
    EXPECT_EQ(top.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(top.pixel(0, top.height() - 1), qRgb(240, 240, 240));

    d.CaptionBottom->click();
    const QImage bottom = d.ImageEn2->Image();
    // Moving the bar to the bottom swaps the two: grey at the top, red frame at the bottom.
    EXPECT_EQ(bottom.pixel(0, 0), qRgb(240, 240, 240));
    EXPECT_EQ(bottom.pixel(0, bottom.height() - 1), qRgb(255, 0, 0));

    d.CaptionBorderSize->setValue(0); // no frame: the background reaches the edge
    // With the frame width at 0, the white background reaches the bottom edge.
    EXPECT_EQ(d.ImageEn2->Image().pixel(0, bottom.height() - 1), qRgb(255, 255, 255));
}

} // namespace

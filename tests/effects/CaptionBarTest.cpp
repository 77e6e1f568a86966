// The caption bar's layout: sizes, the image's place, the frame, and the texts' fitting.
#include "effects/UCaptionBar.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Solid: a one-colour RGB32 image, so pixel checks can tell the image apart from the bar.
QImage Solid(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Style: blue frame, yellow background, red 16 px DejaVu Sans text; only the frame width and the
// bar's side vary.
CaptionBarStyle Style(int border, bool bottom) {
    CaptionBarStyle s;
    s.Border = QColor(0, 0, 255);
    s.Background = QColor(255, 255, 0);
    s.BorderSize = border;
    s.Bottom = bottom;
    s.Font = QFont(QStringLiteral("DejaVu Sans"));
    s.Font.setPixelSize(16);
    s.FontColor = QColor(255, 0, 0);
    return s;
}

TEST(CaptionBar, NothingToSayAddsNothing) {
    QImage img = Solid(50, 40, qRgb(9, 9, 9));
    DrawCaptionBar(img, QString(), QString(), Style(3, false));
    // An empty information line and an empty text leave the image exactly as it was.
    EXPECT_EQ(img.size(), QSize(50, 40));
    // An empty prompt with the information off gives no texts at all.
    EXPECT_TRUE(CaptionInfoLine(false, false, false, "pc", "me", QDateTime::currentDateTime()).isEmpty());
}

TEST(CaptionBar, InformationLineOnlyAboveANarrowImage) {
    const int b = 2;
    QImage img = Solid(100, 40, qRgb(9, 9, 9));
    DrawCaptionBar(img, QStringLiteral("pc"), QString(), Style(b, false));
    const int infoH = QFontMetrics(CaptionInfoFont()).height();
    // Bar height is the frame plus 3 px padding on both sides, plus one line of the information
    // font: with b = 2 that is 10 + infoH.
    const int barH = 2 * (b + 3) + infoH;
    ASSERT_EQ(img.size(), QSize(200, 40 + barH)) << "never narrower than 200";
    // The image centred below the bar, white at its sides.
    EXPECT_EQ(img.pixel(50, barH), qRgb(9, 9, 9));
    EXPECT_EQ(img.pixel(149, barH + 39), qRgb(9, 9, 9));
    EXPECT_EQ(img.pixel(49, barH + 10), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(150, barH + 10), qRgb(255, 255, 255));
    // The frame, then the background.
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 255));
    // The frame still covers the bar's last row at column b − 1.
    EXPECT_EQ(img.pixel(b - 1, barH - 1), qRgb(0, 0, 255));
    // Just inside the right frame at row b the background starts.
    EXPECT_EQ(img.pixel(199 - b, b), qRgb(255, 255, 0));
}

TEST(CaptionBar, BelowWithoutFrameAndWithText) {
    QImage img = Solid(300, 40, qRgb(9, 9, 9));
    DrawCaptionBar(img, QString(), QStringLiteral("Hello"), Style(0, true));
    const int textH = QFontMetrics(Style(0, true).Font).height();
    // No frame: 2 × 3 padding, one text line and 10 more pixels.
    const int barH = 2 * 3 + textH + 10;
    ASSERT_EQ(img.size(), QSize(300, 40 + barH));
    EXPECT_EQ(img.pixel(0, 0), qRgb(9, 9, 9)) << "the image stays at the top";
    EXPECT_EQ(img.pixel(0, 40), qRgb(255, 255, 0)) << "no frame: the background reaches the edge";
    EXPECT_EQ(img.pixel(299, 40 + barH - 1), qRgb(255, 255, 0));
    bool red = false;
    // Scans the bar's left 60 columns for any strongly red pixel, because where the glyphs land
    // depends on the font.
    for (int y = 40; y < img.height(); ++y)
        for (int x = 0; x < 60; ++x)
            red |= qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 80;
    EXPECT_TRUE(red) << "the text is drawn in its colour";
}

TEST(CaptionBar, ALongInformationLineWidensTheImage) {
    const QString line(120, QLatin1Char('W'));
    QImage img = Solid(250, 20, qRgb(9, 9, 9));
    DrawCaptionBar(img, line, QString(), Style(4, false));
    // Width = the line's advance + 2 × (frame 4 + padding 3), more than the 250-wide image.
    EXPECT_EQ(img.width(), QFontMetrics(CaptionInfoFont()).horizontalAdvance(line) + 2 * (4 + 3));
}

TEST(CaptionBar, TextWrapsAndATooLongWordIsCut) {
    const CaptionBarStyle s = Style(1, true);
    const int lineH = QFontMetrics(s.Font).height();
    // A word wider than the bar stays on one line, cut; several words wrap.
    QImage one = Solid(200, 10, qRgb(9, 9, 9));
    DrawCaptionBar(one, QString(), QString(60, QLatin1Char('M')), s);
    // Frame 1 gives 2 × (1 + 3) = 8; the 60 M's take one line, cut at the bar's width.
    EXPECT_EQ(one.size(), QSize(200, 10 + 2 * 4 + lineH + 10));
    QImage many = Solid(200, 10, qRgb(9, 9, 9));
    DrawCaptionBar(many, QString(), QStringLiteral("one two three four five six seven eight nine ten eleven"),
                   s);
    // Eleven short words need at least two lines, while the width stays at the image's 200.
    EXPECT_GE(many.height(), 10 + 2 * 4 + 2 * lineH + 10) << "wrapped within the bar";
    EXPECT_EQ(many.width(), 200);
}

TEST(CaptionBar, TheInformationLine) {
    const QDateTime midnight(QDate(2026, 12, 13), QTime(0, 0));
    const QDateTime noon(QDate(2026, 12, 13), QTime(12, 34, 56));
    // Computer and user names are joined by "  ,  ".
    EXPECT_EQ(CaptionInfoLine(true, true, false, "pc", "me", noon), "pc  ,  me");
    EXPECT_EQ(CaptionInfoLine(false, true, false, "pc", "me", noon), "me");
    // A midnight time shows only the date.
    EXPECT_EQ(CaptionDateTimeText(midnight), "2026/12/13") << "no time at midnight";
    EXPECT_EQ(CaptionDateTimeText(noon), "2026/12/13 12:34:56");
    // With the date on, the date and time follow the same separator.
    EXPECT_TRUE(CaptionInfoLine(true, false, true, "pc", "me", noon).startsWith("pc  ,  "));
}

} // namespace

// Preparing a picture for the recogniser: which side is text, how tall it stands, how far it
// is scaled, and how much of a huge picture is read.
#include "ocr/OcrPrepare.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace zc::ocr;

namespace {

// Bars standing for lines of text: `lines` dark bars `height` rows tall on a light ground (or
// the reverse), with gaps of the same height.
QImage Bars(int lines, int height, bool lightOnDark, int width = 400) {
    QImage img(width, (2 * lines + 1) * height, QImage::Format_RGB32);
    img.fill(lightOnDark ? QColor(20, 30, 40) : QColor(250, 250, 245));
    QPainter p(&img);
    for (int i = 0; i < lines; ++i)
        p.fillRect(10, (2 * i + 1) * height, width / 2, height,
                   lightOnDark ? QColor(230, 230, 230) : Qt::black);
    return img;
}

} // namespace

TEST(OcrPrepare, OtsuSplitsTwoPeaksBetweenThem) {
    quint64 h[256] = {};
    h[30] = 1000, h[220] = 5000;
    const int t = OtsuThreshold(h);
    EXPECT_GT(t, 30);
    EXPECT_LE(t, 220);
    quint64 empty[256] = {};
    EXPECT_EQ(OtsuThreshold(empty), 128);
}

TEST(OcrPrepare, TextComesOutDarkOnLightAndScaledToTheTargetHeight) {
    for (bool lightOnDark : {false, true}) {
        const PreparedPicture p = PrepareForRecognition(Bars(5, 14, lightOnDark), 28);
        SCOPED_TRACE(lightOnDark);
        EXPECT_EQ(p.inverted, lightOnDark);
        EXPECT_EQ(p.textHeight, 14);
        EXPECT_DOUBLE_EQ(p.scale, 2.0);
        ASSERT_EQ(p.grey.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(p.grey.size(), QSize(800, 11 * 14 * 2));
        EXPECT_GT(qGray(p.grey.pixel(5, 5)), 200);            // the ground is light
        EXPECT_LT(qGray(p.grey.pixel(150, 14 * 2 + 14)), 60); // the first bar is dark
        EXPECT_DOUBLE_EQ(PrepareForRecognition(Bars(5, 14, lightOnDark), 0).scale, 1.0);
    }
}

TEST(OcrPrepare, LargeTextAndBlankPicturesAreNotScaled) {
    EXPECT_DOUBLE_EQ(PrepareForRecognition(Bars(3, 60, false)).scale, 1.0);
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const PreparedPicture p = PrepareForRecognition(blank);
    EXPECT_EQ(p.textHeight, 0);
    EXPECT_DOUBLE_EQ(p.scale, 1.0);
    EXPECT_EQ(p.grey.size(), blank.size());
}

TEST(OcrPrepare, AHugePictureIsReadFromTheTopWithinTheLimits) {
    QImage tall(4000, 8000, QImage::Format_RGB32); // 32 M pixels
    tall.fill(Qt::white);
    const PreparedPicture p = PrepareForRecognition(tall);
    EXPECT_EQ(p.rowsUsed, int(kMaxSourcePixels / 4000));
    EXPECT_LE(qint64(p.grey.width()) * p.grey.height(), kMaxPreparedPixels);
    // Small text in a big picture is scaled only as far as the limit allows.
    const PreparedPicture big = PrepareForRecognition(Bars(100, 10, false, 6000));
    EXPECT_GT(big.scale, 1.0);
    EXPECT_LT(big.scale, double(kTargetTextHeight) / 10);
    EXPECT_LE(qint64(big.grey.width()) * big.grey.height(), kMaxPreparedPixels);
}

TEST(OcrPrepare, EmptyAndOnePixelPicturesGiveNothingOrThemselves) {
    EXPECT_TRUE(PrepareForRecognition(QImage()).grey.isNull());
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::black);
    const PreparedPicture p = PrepareForRecognition(one);
    EXPECT_EQ(p.grey.size(), QSize(1, 1));
    EXPECT_EQ(p.rowsUsed, 1);
}

TEST(OcrPrepare, ALargePictureIsCutIntoBandsOnlyBetweenLines) {
    // Bars of 14 rows with gaps of 14: the cut falls in a gap, near the middle.
    const QImage grey = PrepareForRecognition(Bars(10, 14, false), 0).grey;
    const std::vector<int> cuts = SplitAtBlankRows(grey, 2);
    ASSERT_EQ(cuts.size(), 3u);
    EXPECT_EQ(cuts.front(), 0);
    EXPECT_EQ(cuts.back(), grey.height());
    EXPECT_EQ((cuts[1] / 14) % 2, 0) << cuts[1] << " lies in a bar";
    EXPECT_LE(std::abs(cuts[1] - grey.height() / 2), 14);
    // No blank row anywhere: one band.
    QImage dark(100, 100, QImage::Format_Grayscale8);
    dark.fill(0);
    EXPECT_EQ(SplitAtBlankRows(dark, 2), (std::vector<int>{0, 100}));
    EXPECT_EQ(SplitAtBlankRows(grey, 1), (std::vector<int>{0, grey.height()}));
}

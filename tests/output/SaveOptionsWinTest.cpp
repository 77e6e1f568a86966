// The save dialog's Qt filters and the options window's parameters per format.
#include "output/USaveImageDialog.h"
#include "output/USaveOptionsWin.h"

#include <QComboBox>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace zc;
using codecs::FileType;

namespace {

TEST(SaveDialog, QtFiltersKeepTheNamesAndSplitThePatterns) {
    const QStringList f = QtNameFilters(codecs::SaveDialogFilter());
    ASSERT_EQ(f.size(), 11);
    EXPECT_EQ(f[0], QStringLiteral("BMP 格式 (*.bmp)"));
    EXPECT_EQ(f[3], QStringLiteral("JPEG2000 (*.jp2)"));
    EXPECT_EQ(f[9], QStringLiteral("TIFF 格式 (*.tif *.tiff)"));
    EXPECT_EQ(
        QtNameFilters(codecs::OpenDialogFilter()).first(),
        QStringLiteral("所有格式 (*.jpg *.jpe *.jpeg *.bmp *.gif *.tif *.tiff *.cur *.ico *.png *.pcx *.jp2 "
                       "*.j2k *.tga *.ppm *.wmf)"));
}

TEST(SaveOptionsWin, ControlsPerFormatGiveTheParameters) {
    codecs::ImageParams in;
    in.jpegQuality = 80;
    in.samplesPerPixel = 1;
    in.bitsPerSample = 8;
    {
        TSaveOptionsWin w(nullptr, FileType::Jpeg, in, {});
        ASSERT_NE(w.JpegQuality, nullptr);
        EXPECT_EQ(w.JpegQuality->value(), 80);
        w.JpegQuality->setValue(15);
        EXPECT_EQ(w.Params().jpegQuality, 15);
        EXPECT_EQ(w.GifColors, nullptr);
    }
    {
        TSaveOptionsWin w(nullptr, FileType::Gif, in, {});
        ASSERT_NE(w.GifColors, nullptr);
        EXPECT_EQ(w.GifColors->currentText(), "256");
        w.GifColors->setCurrentIndex(0);
        EXPECT_EQ(w.Params().bitsPerSample, 2); // 4 colours
        EXPECT_EQ(w.Params().samplesPerPixel, 1);
    }
    {
        TSaveOptionsWin w(nullptr, FileType::Png, in, {});
        ASSERT_NE(w.PngDepth, nullptr);
        EXPECT_EQ(w.PngDepth->currentText(), "256");
        w.PngDepth->setCurrentIndex(1);
        EXPECT_EQ(w.Params().samplesPerPixel, 3);
    }
}

} // namespace

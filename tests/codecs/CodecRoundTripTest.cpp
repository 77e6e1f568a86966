// Writers against our readers and against independent decoders (Qt, ImageMagick,
// poppler): pixels, resolution, palettes, compression, atomic writes, PDF page size.
#include "CodecTestUtil.h"

#include <QDir>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <tiffio.h>

#include <set>

using namespace zc::codecs;
using namespace codectest;

namespace {

// One row per writer. keepsAlpha decides whether the transparent pass runs. keepsDpi decides
// whether the resolution must read back or come back as 0.
struct WriterCase {
    FileType type;
    const char* ext;
    int maxDiff;          // per channel; JPEG is checked by its mean instead
    const char* qtFormat; // independent decoder in Qt, or "" to use ImageMagick
    bool keepsAlpha;
    bool keepsDpi;
};

// JPEG's maxDiff of 255 is never compared, since JPEG is checked by its mean. An empty qtFormat
// sends the independent check through ImageMagick.
const WriterCase kWriters[] = {
    {FileType::Bmp, "bmp", 0, "bmp", false, true},     {FileType::Gif, "gif", 0, "gif", true, false},
    {FileType::Jpeg, "jpg", 255, "jpeg", false, true}, {FileType::Jp2, "jp2", 0, "", true, true},
    {FileType::J2k, "j2k", 0, "", true, false},        {FileType::Pcx, "pcx", 0, "", false, true},
    {FileType::Png, "png", 0, "png", true, true},      {FileType::Pnm, "ppm", 0, "ppm", false, false},
    {FileType::Tga, "tga", 0, "tga", true, false},     {FileType::Tiff, "tif", 0, "tiff", true, true},
};

// Each test below runs once per kWriters row.
class WriterTest : public ::testing::TestWithParam<WriterCase> {};

// An image the GIF writer keeps exactly (few colours); true colour for the others.
QImage SourceFor(FileType type, bool alpha) {
    // GIF gets a 5-colour band image so the palette reduction loses nothing. With alpha, its top
    // 10 rows become fully transparent (pixel value 0).
    if (type != FileType::Gif)
        return Screenshot(173, 91, alpha);
    QImage im = Bands(173, 91, 5);
    if (alpha) {
        im = im.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 173; ++x)
                im.setPixel(x, y, 0);
    }
    return im;
}

QImage DecodeIndependently(const WriterCase& c, const QString& path, const QTemporaryDir& dir) {
    // A named Qt format is read by Qt's own plugin. Otherwise `convert` turns the file into a PNG
    // in the temporary directory, and a failed run gives a null image.
    if (*c.qtFormat) {
        QImageReader reader(path, c.qtFormat);
        return reader.read();
    }
    const QString png = dir.filePath(QStringLiteral("independent.png"));
    if (RunTool(QStringLiteral("convert"), {path, png}).isNull())
        return {};
    QImage im(png);
    return im;
}

TEST_P(WriterTest, RoundTripsThroughOurReaderAndAnIndependentOne) {
    const WriterCase c = GetParam();
    QTemporaryDir dir;
    // The transparent pass is skipped for formats that drop alpha, so they are only checked
    // opaque.
    for (bool alpha : {false, true}) {
        if (alpha && !c.keepsAlpha)
            continue;
        SCOPED_TRACE(alpha ? "with transparency" : "opaque");
        const QImage src = SourceFor(c.type, alpha);
        ImageParams params;
        params.bitsPerSample = 8;
        params.samplesPerPixel = c.type == FileType::Gif ? 1 : 3;
        const QString path = dir.filePath(QStringLiteral("out.") + QLatin1String(c.ext));
        QString error;
        ASSERT_TRUE(WriteImage(src, path, c.type, params, &error)) << qPrintable(error);

        ImageParams got;
        const QImage back = ReadImage(path, &got, &error);
        ASSERT_FALSE(back.isNull()) << qPrintable(error);
        EXPECT_EQ(got.fileType, c.type == FileType::Pnm ? FileType::Pnm : c.type);
        // The alpha channel must appear exactly when the source had one.
        EXPECT_EQ(back.hasAlphaChannel(), alpha);
        // JPEG is lossy, so its mean per-channel difference must stay under 2. The others must
        // match within maxDiff, which is 0 for all of them.
        if (c.type == FileType::Jpeg)
            EXPECT_LT(MeanDiff(src, back), 2.0);
        else
            EXPECT_LE(MaxDiff(src, back), c.maxDiff);

        const QImage other = DecodeIndependently(c, path, dir);
        // A failed ImageMagick decode is excused only when `convert` is not installed. A Qt
        // decoder that refuses the file always fails the test.
        if (other.isNull() && !*c.qtFormat && !HaveTool("convert"))
            continue;
        ASSERT_FALSE(other.isNull()) << "the independent decoder rejects our " << c.ext;
        // Both decoders must agree with each other, exactly except for JPEG, which is allowed 3
        // levels.
        EXPECT_LE(MaxDiff(back, other), c.type == FileType::Jpeg ? 3 : 0);
    }
}

TEST_P(WriterTest, ResolutionIsKeptWhereTheFormatHoldsIt) {
    const WriterCase c = GetParam();
    ImageParams params;
    // Different values on the two axes would reveal swapped axes.
    params.dpiX = 150;
    params.dpiY = 300;
    params.samplesPerPixel = c.type == FileType::Gif ? 1 : 3;
    QByteArray bytes;
    ASSERT_TRUE(WriteImage(Screenshot(40, 30), &bytes, c.type, params));
    ImageParams got;
    ASSERT_FALSE(ReadImage(bytes, &got).isNull());
    EXPECT_EQ(got.dpiX, c.keepsDpi ? 150 : 0);
    EXPECT_EQ(got.dpiY, c.keepsDpi ? 300 : 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, WriterTest, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.ext); });

// Distinct ARGB values, after converting so that every format compares alike.
std::set<QRgb> Colours(const QImage& im) {
    std::set<QRgb> s;
    const QImage a = im.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            s.insert(a.pixel(x, y));
    return s;
}

TEST(GifWriter, PaletteHoldsTwoToTheKPlusTwoColours) {
    const QImage src = Screenshot(200, 120);
    // The source needs more than 256 colours, so every palette size below is filled.
    ASSERT_GT(Colours(src).size(), 256u);
    for (int k = 0; k <= 6; ++k) {
        SCOPED_TRACE(k);
        ImageParams params;
        params.samplesPerPixel = 1;
        // Bit depths of 2 to 8 give palettes of 4 to 256 entries.
        params.bitsPerSample = k + 2;
        QByteArray gif;
        ASSERT_TRUE(WriteImage(src, &gif, FileType::Gif, params));
        // Bit 7 of the packed byte flags a global table, and its low 3 bits n give 2^(n+1)
        // entries. For k = 0 that is 4 entries with n = 1.
        const int packed = uint8_t(gif[10]);
        ASSERT_TRUE(packed & 0x80) << "global colour table";
        EXPECT_EQ(1 << ((packed & 7) + 1), 1 << (k + 2));
        // The LZW stream's minimum code size follows the palette (at least 2).
        const int lzwCodeSize = uint8_t(gif[13 + 3 * (1 << (k + 2)) + 10]);
        EXPECT_EQ(lzwCodeSize, std::max(2, k + 2));
        const QImage back = ReadImage(gif);
        EXPECT_LE(Colours(back).size(), size_t(1) << (k + 2));
        // The lower bound of 2^(k+1) shows the palette is filled rather than merely sized.
        EXPECT_GE(Colours(back).size(), size_t(1) << (k + 1)) << "the palette is used, not just sized";
    }
}

TEST(PngWriter, PaletteModeWritesAn8BitPaletteOf256Colours) {
    ImageParams params;
    params.samplesPerPixel = 1;
    QByteArray png;
    ASSERT_TRUE(WriteImage(Screenshot(200, 120), &png, FileType::Png, params));
    // IHDR data begins at byte 16 after the signature, length and type, so bit depth is byte 24
    // and colour type byte 25.
    EXPECT_EQ(uint8_t(png[24]), 8) << "bit depth";
    EXPECT_EQ(uint8_t(png[25]), 3) << "colour type: palette";
    const int plte = png.indexOf("PLTE");
    ASSERT_GT(plte, 0);
    // The chunk length is the big-endian word just before "PLTE"; 256 entries of three bytes each
    // give 768.
    const uint32_t length = uint8_t(png[plte - 4]) << 24 | uint8_t(png[plte - 3]) << 16 |
                            uint8_t(png[plte - 2]) << 8 | uint8_t(png[plte - 1]);
    EXPECT_EQ(length, 256u * 3);
    // Few colours survive the reduction exactly, and Qt's decoder agrees.
    QByteArray few;
    // Ten colours fit a 256-entry palette, so both our reader and Qt's must give the bands back
    // exactly.
    ASSERT_TRUE(WriteImage(Bands(64, 16, 10), &few, FileType::Png, params));
    EXPECT_EQ(MaxDiff(ReadImage(few), Bands(64, 16, 10)), 0);
    EXPECT_EQ(MaxDiff(QImage::fromData(few, "PNG"), Bands(64, 16, 10)), 0);
}

TEST(TiffWriter, UsesLzw) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lzw.tif"));
    ASSERT_TRUE(WriteImage(Screenshot(50, 40), path, FileType::Tiff, ImageParams{}));
    // libtiff itself, not our reader, reports the compression tag.
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t compression = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tif);
    EXPECT_EQ(compression, COMPRESSION_LZW);
}

TEST(WriteImage, FileIsReplacedWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.png"));
    ASSERT_TRUE(WriteImage(Screenshot(30, 20), path, FileType::Png, ImageParams{}));
    const QByteArray before = ReadAll(path);

    QString error;
    // A null image and FileType::Unknown must both fail without touching the earlier file.
    EXPECT_FALSE(WriteImage(QImage(), path, FileType::Png, ImageParams{}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WriteImage(Screenshot(30, 20), path, FileType::Unknown, ImageParams{}, &error));
    EXPECT_EQ(ReadAll(path), before);

    // A path in a missing directory must fail with an error text.
    EXPECT_FALSE(WriteImage(Screenshot(30, 20), dir.filePath(QStringLiteral("missing/x.png")), FileType::Png,
                            ImageParams{}, &error));
    EXPECT_FALSE(error.isEmpty());

    ASSERT_TRUE(WriteImage(Screenshot(31, 20), path, FileType::Png, ImageParams{}));
    EXPECT_EQ(ReadImage(path).width(), 31);
    // After a successful replacement only the target file may remain in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.png")})
        << "no temporary left";
}

TEST(PdfWriter, PageHasTheImagesPhysicalSize) {
    if (!HaveTool("pdfinfo") || !HaveTool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils missing";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    ImageParams params;
    // 720 × 360 pixels at 96 dpi is 7.5 × 3.75 inches, which at 72 points per inch is 540 × 270
    // points.
    params.dpiX = params.dpiY = 96;
    params.jpegQuality = 90;
    const QImage src = Screenshot(720, 360);
    ASSERT_TRUE(WriteImage(src, path, FileType::Pdf, params));
    const QString info = QString::fromLatin1(RunTool(QStringLiteral("pdfinfo"), {path}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << qPrintable(info);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+540 x 270 pts"))))
        << qPrintable(info);

    // Rendered at 96 dpi the page gives the image back, upright (the renderer smooths
    // the fine strokes, so flat areas are compared); the data is a quality-90 JPEG.
    ASSERT_FALSE(
        RunTool(QStringLiteral("pdftoppm"), {"-r", "96", "-png", "-singlefile", path, dir.filePath("render")})
            .isNull());
    const QImage rendered(dir.filePath(QStringLiteral("render.png")));
    ASSERT_EQ(rendered.size(), src.size());
    // Patches lie in the white block and the top gradient band. Strokes appear only where x < w/2
    // and y > h/4 (90 here), so no patch holds one.
    for (const QPoint at : {QPoint(600, 300), QPoint(360, 20), QPoint(700, 20), QPoint(10, 50)})
        EXPECT_LE(MaxDiff(rendered.copy(QRect(at, QSize(4, 4))), src.copy(QRect(at, QSize(4, 4)))), 6)
            << at.x();
    const QByteArray pdf = ReadAll(path);
    EXPECT_TRUE(pdf.contains("/DCTDecode"));
    // The first SOI marker inside the PDF is the embedded JPEG, whose tables the estimate reads.
    const int soi = pdf.indexOf("\xFF\xD8\xFF");
    ASSERT_GT(soi, 0);
    EXPECT_EQ(EstimateJpegQuality(pdf.mid(soi)), 90);

    // The lossless variant renders the same page.
    params.pdfCompression = PdfCompression::Flate;
    ASSERT_TRUE(WriteImage(src, path, FileType::Pdf, params));
    EXPECT_TRUE(ReadAll(path).contains("/FlateDecode"));
    ASSERT_FALSE(
        RunTool(QStringLiteral("pdftoppm"), {"-r", "96", "-png", "-singlefile", path, dir.filePath("flate")})
            .isNull());
    const QImage flate(dir.filePath(QStringLiteral("flate.png")));
    ASSERT_EQ(flate.size(), src.size());
    EXPECT_LE(MaxDiff(flate.copy(QRect(600, 300, 4, 4)), src.copy(QRect(600, 300, 4, 4))), 2);

    // Explicit page sizes win over the resolution.
    params.pdfPageWidth = 612;
    params.pdfPageHeight = 792;
    ASSERT_TRUE(WriteImage(src, path, FileType::Pdf, params));
    EXPECT_TRUE(QString::fromLatin1(RunTool(QStringLiteral("pdfinfo"), {path}))
                    .contains(QStringLiteral("612 x 792 pts")));
}

// Noise at quality 100 takes far more room than the writer sets aside at first: the
// output grows on the way and the file is still whole: two decoders read the same picture.
TEST(JpegWriter, OutputLargerThanTheFirstGuessIsWhole) {
    QImage noise(400, 300, QImage::Format_RGB32);
    std::mt19937 rng(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
    ImageParams params;
    params.jpegQuality = 100;
    QByteArray jpeg;
    ASSERT_TRUE(WriteImage(noise, &jpeg, FileType::Jpeg, params));
    // The output must exceed 4 × 400 × 300 / 2 = 240,000 bytes, and the EOI marker at the end
    // shows it was not cut short.
    EXPECT_GT(jpeg.size(), 4 * 400 * 300 / 2);
    EXPECT_TRUE(jpeg.endsWith("\xFF\xD9"));
    const QImage back = ReadImage(jpeg);
    ASSERT_EQ(back.size(), noise.size());
    QImage qt;
    ASSERT_TRUE(qt.loadFromData(jpeg, "JPEG"));
    // Qt's decode must equal ours pixel for pixel.
    EXPECT_EQ(qt.convertToFormat(QImage::Format_RGB32), back);
}

TEST(JpegQuality, EstimateMatchesTheWritersQuality) {
    const QImage src = Screenshot(64, 48);
    // Every quality from 30 to 100 must be estimated within ±2.
    for (int q = 30; q <= 100; ++q) {
        ImageParams params;
        params.jpegQuality = q;
        QByteArray jpeg;
        ASSERT_TRUE(WriteImage(src, &jpeg, FileType::Jpeg, params));
        EXPECT_NEAR(EstimateJpegQuality(jpeg), q, 2) << "quality " << q;
    }
    QByteArray png;
    ASSERT_TRUE(WriteImage(src, &png, FileType::Png, ImageParams{}));
    // A non-JPEG and an unreadable path both give -1.
    EXPECT_EQ(EstimateJpegQuality(png), -1);
    EXPECT_EQ(EstimateJpegQuality(QStringLiteral("/nonexistent/file.jpg")), -1);
}

TEST(JpegQuality, EstimateForFilesOfAnotherWriter) {
    if (!HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick missing";
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src.png"));
    ASSERT_TRUE(Screenshot(64, 48).save(src));
    for (int q : {30, 47, 75, 88, 100}) {
        const QString path = dir.filePath(QStringLiteral("q%1.jpg").arg(q));
        ASSERT_FALSE(
            RunTool(QStringLiteral("convert"), {src, "-quality", QString::number(q), path}).isNull());
        EXPECT_NEAR(EstimateJpegQuality(path), q, 2);
    }
}

} // namespace

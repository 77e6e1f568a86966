// Reading variants our writers do not produce: ImageMagick makes each fixture at test
// time and decodes it again as the reference.
#include "CodecTestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zc::codecs;
using namespace codectest;

namespace {

// One fixture file that ImageMagick writes, together with what our reader must report when it
// reads that file back.
struct Fixture {
    const char* name;    // file name; its extension tells ImageMagick the format
    const char* options; // ImageMagick options, blank-separated, before the output name
    bool alphaSource;    // made from an image with transparent columns
    FileType type;
    double tolerance; // max per-channel difference, or mean difference when lossy
    bool lossy;
    int bitsPerSample; // as our reader reports it; 0 to skip the check
    int samplesPerPixel;
};

// A name may start with an ImageMagick coder prefix and a colon, which picks the exact variant to
// write. Only the text after the colon becomes the file name. A tolerance of 0 on a lossless entry
// means the pixels must match exactly.
const Fixture kFixtures[] = {
    {"BMP3:mono.bmp", "-monochrome", false, FileType::Bmp, 0, false, 1, 1},
    {"BMP3:four.bmp", "-colors 12 -type Palette", false, FileType::Bmp, 0, false, 4, 1},
    {"BMP3:eight.bmp", "-colors 200 -type Palette", false, FileType::Bmp, 0, false, 8, 1},
    {"BMP3:rle8.bmp", "-colors 200 -type Palette -compress RLE", false, FileType::Bmp, 0, false, 8, 1},
    {"BMP2:os2.bmp", "", false, FileType::Bmp, 0, false, 8, 3},
    {"BMP:alpha.bmp", "", true, FileType::Bmp, 0, false, 8, 4},
    {"BMP:rgb565.bmp", "-define bmp:subtype=RGB565", false, FileType::Bmp, 4, false, 8, 3},
    {"sizes.ico", "-define icon:auto-resize=48,32,16", true, FileType::Ico, 0, false, 0, 0},
    {"big.ico", "-define icon:auto-resize=256,16", true, FileType::Ico, 0, false, 0, 0},
    {"interlaced.gif", "-interlace GIF", false, FileType::Gif, 0, false, 8, 1},
    {"transparent.gif", "", true, FileType::Gif, 0, false, 0, 1},
    {"progressive.jpg", "-interlace JPEG -quality 85", false, FileType::Jpeg, 1.0, true, 8, 3},
    {"grey.jpg", "-colorspace Gray", false, FileType::Jpeg, 1.0, true, 8, 1},
    {"cmyk.jpg", "-colorspace CMYK", false, FileType::Jpeg, 3.0, true, 8, 4},
    {"magick.jp2", "", false, FileType::Jp2, 0, false, 8, 3},
    {"magick.j2k", "", true, FileType::J2k, 0, false, 8, 4},
    {"palette.pcx", "-colors 100 -type Palette", false, FileType::Pcx, 0, false, 8, 1},
    {"truecolour.pcx", "-type TrueColor", false, FileType::Pcx, 0, false, 8, 3},
    {"PNG48:deep.png", "", false, FileType::Png, 0, false, 16, 3},
    {"grey.png", "-colorspace Gray", false, FileType::Png, 0, false, 8, 1},
    {"interlaced.png", "-interlace PNG", true, FileType::Png, 0, false, 8, 4},
    {"PNG8:palette.png", "", true, FileType::Png, 0, false, 8, 1},
    {"text.pbm", "-compress none", false, FileType::Pnm, 0, false, 1, 1},
    {"text.pgm", "-compress none", false, FileType::Pnm, 0, false, 8, 1},
    {"text.ppm", "-compress none", false, FileType::Pnm, 0, false, 8, 3},
    {"raw.pbm", "", false, FileType::Pnm, 0, false, 1, 1},
    {"raw.pgm", "", false, FileType::Pnm, 0, false, 8, 1},
    {"deep.ppm", "-depth 16", false, FileType::Pnm, 0, false, 16, 3},
    {"rle.psd", "", false, FileType::Psd, 0, false, 8, 3},
    {"raw.psd", "-compress none", false, FileType::Psd, 0, false, 8, 3},
    {"grey.psd", "-colorspace Gray", false, FileType::Psd, 0, false, 8, 1},
    {"plain.tga", "", false, FileType::Tga, 0, false, 8, 3},
    {"rle.tga", "-compress RLE", true, FileType::Tga, 0, false, 8, 4},
    {"grey.tga", "-colorspace Gray", false, FileType::Tga, 0, false, 8, 1},
    {"mapped.tga", "-colors 50 -type Palette", false, FileType::Tga, 0, false, 8, 1},
    {"zip.tif", "-compress Zip", true, FileType::Tiff, 0, false, 8, 4},
    {"grey.tif", "-colorspace Gray", false, FileType::Tiff, 0, false, 8, 1},
    {"palette.tif", "-colors 60 -type Palette", false, FileType::Tiff, 1, false, 8, 1},
    {"tiled.tif", "-define tiff:tile-geometry=16x16", false, FileType::Tiff, 0, false, 8, 3},
    {"deep.tif", "-depth 16", false, FileType::Tiff, 0, false, 16, 3},
};

// Each entry of kFixtures becomes its own test instance.
class FixtureTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixtureTest, ReadsLikeImageMagick) {
    // The fixture is skipped, not failed, on machines without the convert tool.
    if (!HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick missing";
    const Fixture f = GetParam();
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.png"));
    // A temporary directory holds the source, the fixture and the reference, and it is removed
    // when dir goes out of scope.
    ASSERT_TRUE(Screenshot(61, 37, f.alphaSource).save(source));
    QString spec = QString::fromLatin1(f.name);
    // For "BMP3:mono.bmp", file is dir/mono.bmp and spec becomes "BMP3:dir/mono.bmp". For
    // "grey.png", which has no colon, section(-1) returns the whole name, so spec is just the
    // path.
    const QString file = dir.filePath(spec.section(QLatin1Char(':'), -1));
    if (spec.contains(QLatin1Char(':')))
        spec = spec.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':') + file;
    else
        spec = file;
    QStringList args{source};
    // Blank options are skipped because splitting an empty string gives one empty item, which
    // would reach convert as an empty argument.
    if (*f.options)
        args += QString::fromLatin1(f.options).split(QLatin1Char(' '));
    // The output spec goes last, after the options, as the Fixture field comment requires.
    args += spec;
    // A null result from RunTool fails the test here, and the full command line is printed so it
    // can be rerun by hand.
    ASSERT_FALSE(RunTool(QStringLiteral("convert"), args).isNull())
        << "convert " << qPrintable(args.join(' '));

    ImageParams p;
    QString error;
    // ReadImage works out the format from the file's bytes, so the expected fileType checks
    // detection as well as decoding.
    const QImage ours = ReadImage(file, &p, &error);
    ASSERT_FALSE(ours.isNull()) << qPrintable(error);
    EXPECT_EQ(p.fileType, f.type);
    // A zero bitsPerSample turns off both the depth check and the sample-count check; the icon
    // entries use this.
    if (f.bitsPerSample) {
        EXPECT_EQ(p.bitsPerSample, f.bitsPerSample);
        EXPECT_EQ(p.samplesPerPixel, f.samplesPerPixel);
    }
    // ImageMagick's own decoding of the fixture; for icons, the first (largest) entry.
    // ImageMagick keeps a TGA's stored row order and only tags its orientation, so
    // the reference is turned upright as any viewer shows it.
    const QString reference = dir.filePath(QStringLiteral("reference.png"));
    // The "[0]" suffix picks the first frame or entry. "-depth 8" writes the reference at 8 bits
    // per sample, so the 16-bit fixtures are checked against an 8-bit picture.
    ASSERT_FALSE(RunTool(QStringLiteral("convert"),
                         {file + QStringLiteral("[0]"), "-auto-orient", "-depth", "8", reference})
                     .isNull());
    const QImage theirs(reference);
    ASSERT_FALSE(theirs.isNull());
    // Lossy formats are checked by their mean difference; lossless ones by the largest per-channel
    // difference. For rgb565.bmp, a channel may differ by up to 4.
    if (f.lossy)
        EXPECT_LE(MeanDiff(ours, theirs), f.tolerance);
    else
        EXPECT_LE(MaxDiff(ours, theirs), int(f.tolerance));
}

// Test names may hold only letters, digits and underscores, so "BMP3:mono.bmp" becomes
// "BMP3_mono_bmp". Each name in this table maps to a different result.
INSTANTIATE_TEST_SUITE_P(Codecs, FixtureTest, ::testing::ValuesIn(kFixtures), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

} // namespace

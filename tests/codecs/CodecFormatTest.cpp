// Format detection, the dialog texts, and EXIF.
#include "CodecTestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zc::codecs;
using namespace codectest;

namespace {

TEST(Detection, FormatComesFromTheBytesNotTheName) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("really-a-png.jpg"));
    ASSERT_TRUE(WriteImage(Screenshot(20, 10), path, FileType::Png, ImageParams{}));
    ImageParams p;
    EXPECT_FALSE(ReadImage(path, &p).isNull());
    EXPECT_EQ(p.fileType, FileType::Png);
    EXPECT_EQ(p.formatName, QStringLiteral("PNG"));
    EXPECT_EQ(WriteTypeForExtension(QStringLiteral("a/b.TIFF")), FileType::Tiff);
    EXPECT_EQ(WriteTypeForExtension(QStringLiteral("b.jpe")), FileType::Jpeg);
    EXPECT_EQ(WriteTypeForExtension(QStringLiteral("b.psd")), FileType::Unknown);
}

TEST(Detection, UnreadableFilesGiveTheUnknownFormatText) {
    const QByteArray placeableWmf =
        QByteArray::fromHex("d7cdc69a0000000000002003a00200000000") + QByteArray(40, '\0');
    const QByteArray cases[] = {QByteArray(), QByteArray("hello world, this is text"), placeableWmf,
                                QByteArray("%PDF-1.4\n")};
    for (const QByteArray& bytes : cases) {
        QString error;
        EXPECT_TRUE(ReadImage(bytes, nullptr, &error).isNull());
        EXPECT_EQ(error, QString::fromUtf8("无法识别的格式!"));
    }
    QString error;
    EXPECT_TRUE(ReadImage(QStringLiteral("/nonexistent/x.png"), nullptr, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(DetectFormat(placeableWmf), FileType::Wmf);
}

TEST(DialogTexts, FiltersAndExtensions) {
    EXPECT_EQ(
        SaveDialogFilter(),
        QString::fromUtf8(
            "BMP 格式 (*.bmp)|*.bmp|GIF 格式 (*.gif)|*.gif|JPEG 格式 (*.jpg)|*.jpg|JPEG2000 (*.jp2)|*.jp2|"
            "JPEG2000 编码流 (*.j2k)|*.j2k|PCX 格式 (*.pcx)|*.pcx|PNG 格式 (*.png)|*.png|"
            "PPM 格式 (*.ppm)|*.ppm|TGA 格式 (*.tga)|*.tga|TIFF 格式 (*.tif;*.tiff)|*.tif;*.tiff|"
            "Adobe PDF 格式 (*.pdf)|*.pdf"));
    EXPECT_EQ(OpenDialogFilter(),
              QString::fromUtf8(
                  "所有格式|*.jpg;*.jpe;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.cur;*.ico;*.png;*.pcx;*.jp2;*.j2k;"
                  "*.tga;*.ppm;*.wmf|BMP 格式 (*.bmp)|*.bmp|CUR 格式 (*.cur)|*.cur|GIF 格式 (*.gif)|*.gif|"
                  "ICO 格式 (*.ico)|*.ico|JPEG 格式 (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|"
                  "JPEG2000 格式 (*.jp2;*.j2k)|*.jp2;*.j2k|PCX 格式 (*.pcx)|*.pcx|PNG 格式 (*.png)|*.png|"
                  "PPM 格式 (*.ppm)|*.ppm|TGA 格式 (*.tga)|*.tga|TIFF 格式 (*.tif;*.tiff)|*.tif;*.tiff|"
                  "WMF 格式 (*.wmf)|*.wmf"));
    EXPECT_TRUE(WatermarkOpenDialogFilter().contains(
        QString::fromUtf8("|PPM 格式 (*.ppm)|*.ppm|PSD 格式 (*.psd)|*.psd|TGA")));
    EXPECT_EQ(ImageExtensions(),
              (QStringList{".JPG", ".JPE", ".JPEG", ".BMP", ".GIF", ".TIF", ".TIFF", ".CUR", ".ICO", ".PNG",
                           ".PCX", ".JP2", ".J2K", ".TGA", ".PDF"}));
    // Every entry of the save filter has a writer.
    const QStringList parts = SaveDialogFilter().split(QLatin1Char('|'));
    for (int i = 1; i < parts.size(); i += 2)
        for (const QString& pattern : parts[i].split(QLatin1Char(';')))
            EXPECT_NE(WriteTypeForExtension(pattern.mid(1)), FileType::Unknown) << qPrintable(pattern);
}

// A little-endian EXIF block: IFD0 with Make and Model and a pointer to the EXIF IFD
// holding exposure time, F number, ISO, flash and focal length.
QByteArray ExifBlock() {
    QByteArray t("II*\0\x08\0\0\0", 8);
    auto u16 = [&](int v) { t.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); };
    // IFD0 at 8: 3 entries → 2 + 36 + 4 = 42 bytes, data from 50. A value of up to
    // 4 bytes sits in the entry itself (Model).
    u16(3);
    u16(0x010F), u16(2), u32(6), u32(50);              // Make "Canon"
    u16(0x0110), u16(2), u32(4), t.append("EOS\0", 4); // Model "EOS"
    u16(0x8769), u16(4), u32(1), u32(56);              // EXIF IFD
    u32(0);
    t.append("Canon\0", 6);
    // EXIF IFD at 56: 5 entries → 2 + 60 + 4 = 66 bytes, data from 122.
    u16(5);
    u16(0x829A), u16(5), u32(1), u32(122); // ExposureTime 1/125
    u16(0x829D), u16(5), u32(1), u32(130); // FNumber 28/10
    u16(0x8827), u16(3), u32(1), u32(200); // ISO 200
    u16(0x9209), u16(3), u32(1), u32(25);  // Flash fired [auto]
    u16(0x920A), u16(5), u32(1), u32(138); // FocalLength 50/1
    u32(0);
    u32(1), u32(125), u32(28), u32(10), u32(50), u32(1);
    return QByteArray("Exif\0\0", 6) + t;
}

// IFD0 with Make and the EXIF IFD pointer; the EXIF IFD holds only a maker note whose
// tag 1 (camera settings) has `count` shorts, entry 16 set to `iso`.
QByteArray MakerNoteExifBlock(const char* make, int count, int iso) {
    QByteArray t("II*\0\x08\0\0\0", 8);
    auto u16 = [&](int v) { t.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); };
    u16(2); // IFD0 at 8, data from 38
    u16(0x010F), u16(2), u32(6), u32(38);
    u16(0x8769), u16(4), u32(1), u32(44);
    u32(0);
    t.append(make, 6);
    u16(1); // EXIF IFD at 44
    u16(0x927C), u16(7), u32(18), u32(62);
    u32(0);
    u16(1); // maker note at 62, settings at 80
    u16(0x0001), u16(3), u32(uint32_t(count)), u32(80);
    u32(0);
    for (int i = 0; i < count; ++i)
        u16(i == 16 ? iso : 0);
    return QByteArray("Exif\0\0", 6) + t;
}

QByteArray WithApp1(const QByteArray& exif) {
    QByteArray jpeg;
    EXPECT_TRUE(WriteImage(Screenshot(16, 16), &jpeg, FileType::Jpeg, ImageParams{}));
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xFF)).append(exif);
    jpeg.insert(2, app1);
    return jpeg;
}

TEST(Exif, CanonMakerNoteGivesTheIsoWhenTheTagIsMissing) {
    struct Case {
        const char* make;
        int count, iso, code;
    } cases[] = {
        {"Canon\0", 33, 17, 2},  {"CANON\0", 40, 15, 0},
        {"canon\0", 33, 19, 4},  {"Canon\0", 32, 17, -1}, // too few entries
        {"Nikon\0", 33, 17, -1},                          // not a Canon
    };
    for (const Case& c : cases) {
        ImageParams p;
        ASSERT_FALSE(ReadImage(WithApp1(MakerNoteExifBlock(c.make, c.count, c.iso)), &p).isNull());
        EXPECT_EQ(p.exif.isoSpeed, -1);
        EXPECT_EQ(p.exif.canonIsoCode, c.code) << c.make << " " << c.count << " " << c.iso;
    }
    // Cut anywhere, the block never reads outside itself (the sanitizer build watches);
    // the setting is found exactly when the cut leaves entry 16 (bytes 118 and 119 of the block) whole.
    const QByteArray whole = MakerNoteExifBlock("Canon\0", 33, 17);
    for (int cut = 6; cut < whole.size(); ++cut) {
        ImageParams p;
        ReadImage(WithApp1(whole.left(cut)), &p);
        EXPECT_EQ(p.exif.canonIsoCode, cut >= 6 + 80 + 34 ? 2 : -1) << cut;
    }
}

TEST(Exif, JpegExifValuesReachTheParams) {
    QByteArray jpeg;
    ASSERT_TRUE(WriteImage(Screenshot(16, 16), &jpeg, FileType::Jpeg, ImageParams{}));
    const QByteArray exif = ExifBlock();
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xFF)).append(exif);
    jpeg.insert(2, app1);
    ImageParams p;
    ASSERT_FALSE(ReadImage(jpeg, &p).isNull());
    EXPECT_TRUE(p.exif.present);
    EXPECT_EQ(p.exif.make, QStringLiteral("Canon"));
    EXPECT_EQ(p.exif.model, QStringLiteral("EOS"));
    EXPECT_DOUBLE_EQ(p.exif.exposureTime, 1.0 / 125);
    EXPECT_DOUBLE_EQ(p.exif.fNumber, 2.8);
    EXPECT_EQ(p.exif.isoSpeed, 200);
    EXPECT_EQ(p.exif.canonIsoCode, -1); // the tag is there: no maker-note look-up
    EXPECT_EQ(p.exif.flash, 25);
    EXPECT_DOUBLE_EQ(p.exif.focalLength, 50);
    EXPECT_EQ(p.exif.meteringMode, -1);

    ImageParams plain;
    ASSERT_FALSE(ReadImage(jpeg.mid(0, 2) + jpeg.mid(2 + app1.size()), &plain).isNull());
    EXPECT_FALSE(plain.exif.present);
}

// ImageMagick writes no 1-bit PCX, so this one is made by hand: 8 × 2, one plane,
// the header palette black and white, rows F0 00 and 0F 00 (F0 needs a run of one:
// bytes with both top bits set are run markers).
TEST(Pcx, OneBitFile) {
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 1;
    pcx[8] = 7, pcx[10] = 1;                 // xmax 7, ymax 1
    pcx[19] = pcx[20] = pcx[21] = char(255); // palette entry 1 white
    pcx[65] = 1, pcx[66] = 2;                // one plane, 2 bytes per line
    pcx += QByteArray::fromHex("c1f0000f00");
    ImageParams p;
    const QImage im = ReadImage(pcx, &p);
    ASSERT_EQ(im.size(), QSize(8, 2));
    EXPECT_EQ(p.fileType, FileType::Pcx);
    EXPECT_EQ(p.bitsPerSample, 1);
    EXPECT_EQ(im.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(im.pixel(4, 0), qRgb(0, 0, 0));
    EXPECT_EQ(im.pixel(0, 1), qRgb(0, 0, 0));
    EXPECT_EQ(im.pixel(7, 1), qRgb(255, 255, 255));
}

} // namespace

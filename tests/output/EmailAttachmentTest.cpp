// The e-mail attachment: what each format and quality produces, the size text, the repairs
// of stored list indexes.
#include "output/UEmailAttachment.h"

#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Each channel is a different linear function of x, y or x+y, masked to 0..255, so the picture
// holds many distinct colours; pixel (40,10), for example, is qRgb(280 & 255 = 24, 50, 150).
QImage Colourful(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
    return img;
}

// Colour indexes 0, 3 and 6 must give 2, 5 and 8 bits per pixel, so the palette size is 1 << bits.
TEST(EmailAttachment, GifColoursSetTheBitsPerPixel) {
    const QImage img = Colourful(64, 64);
    const struct {
        int index;
        int bits;
    } cases[] = {{0, 2}, {3, 5}, {6, 8}}; // "4", "32", "256"
    for (const auto& c : cases) {
        // The arguments after the picture are the horizontal and vertical resolution, the format
        // index, the JPEG quality text, the GIF colour index and the 16-million-colour PNG switch;
        // for GIF only the colour index matters here.
        const EncodedAttachment a = EncodeAttachment(img, 96, 96, int(EmailFormat::Gif), "90", c.index, true);
        ASSERT_TRUE(a.ok) << c.index;
        codecs::ImageParams p;
        codecs::ReadImage(a.bytes, &p);
        EXPECT_EQ(p.fileType, codecs::FileType::Gif);
        EXPECT_EQ(p.bitsPerSample, c.bits) << c.index;
        // The preview shows the loss: no more colours than the palette holds.
        QSet<QRgb> colours;
        for (int y = 0; y < a.preview.height(); ++y)
            for (int x = 0; x < a.preview.width(); ++x)
                colours.insert(a.preview.pixel(x, y));
        // For index 3 the preview may hold at most 1 << 5 = 32 distinct colours, whatever the
        // source held.
        EXPECT_LE(colours.size(), 1 << c.bits) << c.index;
    }
}

TEST(EmailAttachment, EachFormatDecodesAsItselfWithItsSettings) {
    const QImage img = Colourful(40, 30);
    using codecs::FileType;
    const struct {
        EmailFormat format;
        FileType type;
    } cases[] = {{EmailFormat::Bmp, FileType::Bmp},
                 {EmailFormat::Jpg, FileType::Jpeg},
                 {EmailFormat::Png, FileType::Png},
                 {EmailFormat::Tif, FileType::Tiff}};
    for (const auto& c : cases) {
        // Colour index 6 and the switch set to false only affect GIF and PNG; the JPEG takes
        // quality "40".
        const EncodedAttachment a = EncodeAttachment(img, 96, 96, int(c.format), "40", 6, false);
        ASSERT_TRUE(a.ok) << int(c.format);
        codecs::ImageParams p;
        EXPECT_EQ(codecs::ReadImage(a.bytes, &p).size(), img.size());
        EXPECT_EQ(p.fileType, c.type);
        EXPECT_EQ(a.preview.size(), img.size());
    }
    // Raw index 2 is JPEG. The estimated quality must lie within 2 of the requested 40, and a
    // quality text that does not parse falls back to 90.
    EXPECT_NEAR(codecs::EstimateJpegQuality(EncodeAttachment(img, 96, 96, 2, "40", 0, true).bytes), 40, 2);
    EXPECT_NEAR(codecs::EstimateJpegQuality(EncodeAttachment(img, 96, 96, 2, "?", 0, true).bytes), 90, 2)
        << "an unreadable quality is 90";
    codecs::ImageParams png;
    // Raw index 3 is PNG. With the switch off, the result has one sample per pixel, which is a
    // palette image; with it on, it has three.
    codecs::ReadImage(EncodeAttachment(img, 96, 96, 3, "", 0, false).bytes, &png);
    EXPECT_EQ(png.samplesPerPixel, 1) << "256 colours: a palette";
    codecs::ReadImage(EncodeAttachment(img, 96, 96, 3, "", 0, true).bytes, &png);
    EXPECT_EQ(png.samplesPerPixel, 3);
}

// At 96 dpi a pixel is 72/96 of a point, so 720 x 360 pixels become a 540 x 270 point page. The
// picture is embedded as a JPEG, which accounts for /DCTDecode.
TEST(EmailAttachment, APdfPageIsThePictureSizeInPoints) {
    const EncodedAttachment a =
        EncodeAttachment(Colourful(720, 360), 96, 96, int(EmailFormat::Pdf), "30", 0, true);
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(a.bytes.startsWith("%PDF"));
    EXPECT_TRUE(a.bytes.contains("/MediaBox [0 0 540 270]")) << a.bytes.left(600).toStdString();
    EXPECT_TRUE(a.bytes.contains("/DCTDecode"));
    EXPECT_EQ(a.preview.size(), QSize(720, 360)) << "the JPEG inside";
}

TEST(EmailAttachment, SizeIsWholeKilobytesRoundedUpWithSeparators) {
    // The US English locale fixes the thousands separator at ','. It is reset to C at the end so
    // later tests see the usual formatting.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(AttachmentSizeText(1024), "1KB");
    EXPECT_EQ(AttachmentSizeText(1025), "2KB");
    EXPECT_EQ(AttachmentSizeText(0), "0KB");
    // 5 * 1024 * 1024 + 1 bytes is 5120 KB and one byte over, which rounds up to 5121 and is
    // grouped as 5,121.
    EXPECT_EQ(AttachmentSizeText(5 * 1024 * 1024 + 1), "5,121KB");
    QLocale::setDefault(QLocale::c());
}

TEST(EmailAttachment, StoredIndexesOutsideTheListsAreRepaired) {
    // An out-of-range format (6) becomes 3, the PNG entry, and a quality of -1 or a colour index
    // of 7 becomes 6; the PNG switch is passed through.
    const EmailChoice bad = RepairEmailChoice(6, -1, 7, false);
    EXPECT_EQ(bad.format, 3);
    EXPECT_EQ(bad.jpegQuality, 6);
    EXPECT_EQ(bad.gifColours, 6);
    EXPECT_FALSE(bad.png16M);
    // Indexes that are inside their lists come back unchanged.
    const EmailChoice good = RepairEmailChoice(5, 0, 0, true);
    EXPECT_EQ(good.format, 5);
    EXPECT_EQ(good.jpegQuality, 0);
    EXPECT_EQ(good.gifColours, 0);
    EXPECT_EQ(EmailExtension(4), "tif");
}

} // namespace

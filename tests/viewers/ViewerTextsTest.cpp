// What the viewers write: file sizes, the file lines and the EXIF grid, the latter read
// through the JPEG reader from small files whose tags libexif writes here.
#include "viewers/ViewerTexts.h"
#include "codecs/ImageCodecs.h"

#include <libexif/exif-data.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace zc::viewers {
namespace {

using codecs::ExifInfo;

// Row indices into the EXIF grid; rows used only once in the cases below are written as plain
// numbers.
constexpr int kFlashRow = 10, kExposureRow = 4, kFNumberRow = 7, kDateRow = 3, kMeteringRow = 12, kIsoRow = 9;

// Below 10240 bytes a size is given in bytes, and from there in kilobytes rounded up with
// thousands separators: 10241 / 1024 = 10.001 gives 11KB and 5,000,000 / 1024 = 4882.8 gives
// 4,883KB. Zero and negative sizes read N/A, and 2^40 bytes checks that 2^30 KB prints in full.
TEST(ViewerTexts, FileSizes) {
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "N/A"},
        {-5, "N/A"},
        {1, "1 字节"},
        {5000, "5000 字节"},
        {10239, "10239 字节"},
        {10240, "10KB"},
        {10241, "11KB"},
        {5'000'000, "4,883KB"},
        {qint64(1) << 40, "1,073,741,824KB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFileSize(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

// Rounds to two decimals and drops trailing zeros; -0.001 rounds to zero and loses its sign.
TEST(ViewerTexts, NumbersKeepAtMostTwoDecimals) {
    EXPECT_EQ(ShortNumber(2.80), "2.8");
    EXPECT_EQ(ShortNumber(5.00), "5");
    EXPECT_EQ(ShortNumber(5.6789), "5.68");
    EXPECT_EQ(ShortNumber(-0.001), "0");
    EXPECT_EQ(ShortNumber(-0.67), "-0.67");
}

TEST(ViewerTexts, FileLinesSayNAWhereNothingIsKnown) {
    codecs::ImageParams p;
    p.fileType = codecs::FileType::Jpeg;
    p.formatName = "JPEG";
    p.bitsPerSample = 8;
    p.samplesPerPixel = 3;
    const QDateTime date(QDate(2024, 3, 9), QTime(7, 5, 4));
    // 3000 × 2000 is 6,000,000 pixels, printed as 6.00MP with both decimals kept, and 2,500,000 /
    // 1024 = 2441.4 rounds up to 2,442 KB.
    const FileInfoTexts t = FormatFileInfo("/tmp/pics/a b.jpg", QSize(3000, 2000), 2'500'000, date, p);
    EXPECT_EQ(t.name, "a b.jpg");
    EXPECT_EQ(t.folder, "/tmp/pics");
    EXPECT_EQ(t.type, "JPEG");
    EXPECT_EQ(t.size, "3000 x 2000 (6.00MP)  2,442 KB");
    EXPECT_EQ(t.date, "2024-03-09 07:05:04");
    // 8 bits per sample times 3 samples gives 24bit.
    EXPECT_EQ(t.quality, "24bit");

    // With an empty path, size, date and parameters, each field falls back to N/A.
    const FileInfoTexts none = FormatFileInfo({}, {}, 0, {}, codecs::ImageParams{});
    for (const QString& s : {none.name, none.folder, none.type, none.size, none.date, none.quality})
        EXPECT_EQ(s, "N/A");
}

// ---- EXIF through the reader ----

struct ExifWriter {
    // The writer owns one reference to the EXIF data and gives it up in the destructor.
    ExifData* d = exif_data_new();
    // Before any entry: changing the order later converts the values already written.
    ExifWriter() { exif_data_set_byte_order(d, EXIF_BYTE_ORDER_INTEL); }
    ~ExifWriter() { exif_data_unref(d); }

    // Creates a zero-filled entry of components × the format's size (8 bytes for one RATIONAL),
    // adds it to the given IFD and then drops its own reference; the pointer it returns is used
    // while that IFD still holds the entry.
    ExifEntry* Add(ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned components) {
        ExifEntry* e = exif_entry_new();
        e->tag = tag;
        e->format = format;
        e->components = components;
        e->size = unsigned(exif_format_get_size(format)) * components;
        e->data = static_cast<unsigned char*>(std::calloc(1, e->size));
        exif_content_add_entry(d->ifd[ifd], e);
        exif_entry_unref(e);
        return e;
    }
    void Text(ExifTag tag, const char* text) {
        // The count includes the terminating NUL; calloc has already zeroed the buffer, so copying
        // only the characters leaves the NUL in place.
        ExifEntry* e = Add(EXIF_IFD_0, tag, EXIF_FORMAT_ASCII, unsigned(std::strlen(text) + 1));
        std::memcpy(e->data, text, std::strlen(text));
    }
    void Short(ExifTag tag, int v) {
        // Numeric tags go in the EXIF IFD, written in Intel order to match the byte order set on
        // d.
        exif_set_short(Add(EXIF_IFD_EXIF, tag, EXIF_FORMAT_SHORT, 1)->data, EXIF_BYTE_ORDER_INTEL,
                       ExifShort(v));
    }
    void Rational(ExifTag tag, unsigned num, unsigned den) {
        exif_set_rational(Add(EXIF_IFD_EXIF, tag, EXIF_FORMAT_RATIONAL, 1)->data, EXIF_BYTE_ORDER_INTEL,
                          ExifRational{num, den});
    }
    void SRational(ExifTag tag, int num, int den) {
        exif_set_srational(Add(EXIF_IFD_EXIF, tag, EXIF_FORMAT_SRATIONAL, 1)->data, EXIF_BYTE_ORDER_INTEL,
                           ExifSRational{num, den});
    }

    // A 4 × 4 JPEG carrying the tags in its APP1 segment.
    QByteArray Jpeg() {
        unsigned char* buf = nullptr;
        unsigned int len = 0;
        // Serialises the tags into a buffer allocated by libexif, which is freed below once it has
        // been copied.
        exif_data_save_data(d, &buf, &len);
        QByteArray app1("\xFF\xE1", 2);
        // The segment length is big-endian and counts its own two bytes, so 100 bytes of tags give
        // 0x00 0x66.
        app1.append(char((len + 2) >> 8)).append(char((len + 2) & 0xFF));
        app1.append(reinterpret_cast<const char*>(buf), int(len));
        std::free(buf);
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray jpeg;
        // The pixels come from a real JPEG made by the program's own writer.
        EXPECT_TRUE(codecs::WriteImage(image, &jpeg, codecs::FileType::Jpeg, codecs::ImageParams{}));
        // The segment goes right after the two-byte start-of-image marker, ahead of every segment
        // the writer produced.
        return jpeg.left(2) + app1 + jpeg.mid(2);
    }
};

// Passes the tags through a JPEG file and the program's reader, so the grid sees what a real file
// would give it.
std::array<QString, kExifRows> RowsOf(const std::function<void(ExifWriter&)>& tags) {
    ExifWriter w;
    tags(w);
    codecs::ImageParams p;
    EXPECT_FALSE(codecs::ReadImage(w.Jpeg(), &p).isNull());
    return ExifRowValues(p.exif);
}

TEST(ViewerTexts, ExifValuesFromAJpegFile) {
    const struct {
        const char* what;
        std::function<void(ExifWriter&)> tags;
        int row;
        const char* text;
    } cases[] = {
        {"short exposure", [](ExifWriter& w) { w.Rational(EXIF_TAG_EXPOSURE_TIME, 4, 1000); }, kExposureRow,
         "1/250 sec"},
        {"long exposure", [](ExifWriter& w) { w.Rational(EXIF_TAG_EXPOSURE_TIME, 5, 2); }, kExposureRow,
         "2.5 sec"},
        {"no exposure", [](ExifWriter& w) { w.Rational(EXIF_TAG_EXPOSURE_TIME, 0, 1); }, kExposureRow, ""},
        {"aperture", [](ExifWriter& w) { w.Rational(EXIF_TAG_FNUMBER, 280, 100); }, kFNumberRow, "F 2.8"},
        {"max aperture", [](ExifWriter& w) { w.Rational(EXIF_TAG_MAX_APERTURE_VALUE, 2, 1); }, 8, "F 2"},
        {"focal length", [](ExifWriter& w) { w.Rational(EXIF_TAG_FOCAL_LENGTH, 500, 100); }, 11, "5 mm"},
        {"bias with exposure",
         [](ExifWriter& w) {
             // The bias row is filled only when an exposure time is present too; the next case
             // leaves out the exposure time and gets nothing.
             w.Rational(EXIF_TAG_EXPOSURE_TIME, 1, 60);
             // -2/3 is printed with two decimals, as -0.67.
             w.SRational(EXIF_TAG_EXPOSURE_BIAS_VALUE, -2, 3);
         },
         6, "-0.67 EV"},
        {"bias without exposure", [](ExifWriter& w) { w.SRational(EXIF_TAG_EXPOSURE_BIAS_VALUE, 1, 3); }, 6,
         ""},
        {"flash fired", [](ExifWriter& w) { w.Short(EXIF_TAG_FLASH, 1); }, kFlashRow, "Flash fired"},
        {"flash off", [](ExifWriter& w) { w.Short(EXIF_TAG_FLASH, 16); }, kFlashRow,
         "Flash did not fire [off]"},
        {"flash compulsory", [](ExifWriter& w) { w.Short(EXIF_TAG_FLASH, 15); }, kFlashRow,
         "Flash fired [compulsory flash mode]"},
        {"flash auto red eye", [](ExifWriter& w) { w.Short(EXIF_TAG_FLASH, 89); }, kFlashRow,
         "Flash fired [auto, red eye reduction]"},
        {"flash unknown", [](ExifWriter& w) { w.Short(EXIF_TAG_FLASH, 7); }, kFlashRow, ""},
        {"metering", [](ExifWriter& w) { w.Short(EXIF_TAG_METERING_MODE, 2); }, kMeteringRow,
         "Center weighted average"},
        {"multi-spot", [](ExifWriter& w) { w.Short(EXIF_TAG_METERING_MODE, 4); }, kMeteringRow,
         " Multi-spot"},
        {"metering unknown", [](ExifWriter& w) { w.Short(EXIF_TAG_METERING_MODE, 255); }, kMeteringRow, ""},
        {"program", [](ExifWriter& w) { w.Short(EXIF_TAG_EXPOSURE_PROGRAM, 6); }, 5, "Action(high speed)"},
        {"iso", [](ExifWriter& w) { w.Short(EXIF_TAG_ISO_SPEED_RATINGS, 400); }, kIsoRow, "ISO 400"},
        {"date", [](ExifWriter& w) { w.Text(EXIF_TAG_DATE_TIME, "2023:11:02 14:05:06"); }, kDateRow,
         "2023-11-02 14:05:06"},
        {"odd date kept", [](ExifWriter& w) { w.Text(EXIF_TAG_DATE_TIME, "Nov 2 2023 14:05"); }, kDateRow,
         "Nov 2 2023 14:05"},
        {"make", [](ExifWriter& w) { w.Text(EXIF_TAG_MAKE, "Zeiss"); }, 0, "Zeiss"},
        // Values no camera writes come out as nothing, not as a wall of digits.
        {"absurd exposure", [](ExifWriter& w) { w.Rational(EXIF_TAG_EXPOSURE_TIME, 0xFFFFFFFF, 1); },
         kExposureRow, ""},
        {"absurd aperture", [](ExifWriter& w) { w.Rational(EXIF_TAG_MAX_APERTURE_VALUE, 0xFFFFFFFF, 1); }, 8,
         ""},
        {"zero denominator", [](ExifWriter& w) { w.Rational(EXIF_TAG_FNUMBER, 28, 0); }, kFNumberRow, ""},
    };
    // Each case writes a fresh file that holds only its own tags, so no other tag can fill the
    // checked row.
    for (const auto& c : cases)
        EXPECT_EQ(RowsOf(c.tags)[size_t(c.row)].toStdString(), c.text) << c.what;
}

TEST(ViewerTexts, IsoFallsBackToTheCanonSettings) {
    const struct {
        int iso, canon;
        const char* text;
    } cases[] = {{-1, 0, "ISO Auto"}, {-1, 2, "ISO 100"}, {-1, 4, "ISO 400"},
                 {-1, 5, ""},         {-1, -1, ""},       {200, 1, "ISO 200"}};
    for (const auto& c : cases) {
        // ExifInfo is filled directly, without a file; present must be set, or every row stays
        // empty, as the last test shows.
        ExifInfo e;
        e.present = true;
        // With iso -1 the Canon code decides: 0 gives Auto, 2 and 4 give 100 and 400, and 5 or -1
        // give nothing; a real ISO of 200 wins over code 1.
        e.isoSpeed = c.iso;
        e.canonIsoCode = c.canon;
        EXPECT_EQ(ExifRowValues(e)[kIsoRow], QString::fromUtf8(c.text)) << c.iso << "/" << c.canon;
    }
}

TEST(ViewerTexts, TheGridHasThirteenNamedRows) {
    // The names are C strings, so they are compared by content.
    const auto& names = ExifRowNames();
    EXPECT_STREQ(names[0], "Make");
    EXPECT_STREQ(names[kIsoRow], "ISO Speed ratings");
    EXPECT_STREQ(names[kMeteringRow], "Metering Mode");
    // A file without EXIF gives no values (the viewer then shows "N/A").
    for (const QString& v : ExifRowValues(ExifInfo{}))
        EXPECT_TRUE(v.isEmpty());
}

} // namespace
} // namespace zc::viewers

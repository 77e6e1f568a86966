// Truncated, corrupt and hostile files: a clear failure and an empty image, never a
// crash or an allocation sized by a lying header.
#include "CodecTestUtil.h"
#include "common/FileSizeLimit.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <random>

#include <sys/resource.h>

using namespace zc::codecs;
using namespace codectest;

namespace {

// Builds two bytes with the least significant first and keeps only the low 16 bits of v, so 0x1234
// gives 34 12.
QByteArray Le16(int v) {
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}
// Writes the low half before the high half, so 40 becomes 28 00 00 00.
QByteArray Le32(uint32_t v) {
    return Le16(int(v & 0xFFFF)) + Le16(int(v >> 16));
}
// Big-endian counterpart with the high byte first, so 16000 (0x3E80) gives 3E 80.
QByteArray Be16(int v) {
    return QByteArray(1, char((v >> 8) & 0xFF)) + char(v & 0xFF);
}
QByteArray Be32(uint32_t v) {
    return Be16(int(v >> 16)) + Be16(int(v & 0xFFFF));
}

// Lays out a 14-byte file header and a 40-byte info header (54 bytes together), then the palette
// and the pixels. Only width, height and any given offset may lie; the file size field counts what
// is really there. A nonzero offset replaces the natural one so the pixel data can be said to
// start anywhere.
QByteArray Bmp(int w, int h, int bpp, uint32_t compression, uint32_t coloursUsed, const QByteArray& pixels,
               uint32_t offset = 0) {
    // Images of 8 bits or fewer get four bytes per palette entry: coloursUsed entries, or 2^bpp
    // when it is zero. For example, bpp 8 with coloursUsed 2 gives 8 bytes and a pixel offset of
    // 62.
    const int paletteBytes = bpp <= 8 ? 4 * int(coloursUsed ? coloursUsed : 1u << bpp) : 0;
    QByteArray palette;
    for (int i = 0; i < paletteBytes / 4; ++i)
        palette += QByteArray::fromHex("ff000000"); // blue
    const uint32_t off = offset ? offset : uint32_t(54 + paletteBytes);
    return "BM" + Le32(uint32_t(54 + paletteBytes + pixels.size())) + Le32(0) + Le32(off) + Le32(40) +
           Le32(uint32_t(w)) + Le32(uint32_t(h)) + Le16(1) + Le16(bpp) + Le32(compression) + Le32(0) +
           Le32(2835) + Le32(2835) + Le32(coloursUsed) + Le32(0) + palette + pixels;
}

// The length field counts only the data, while the CRC-32 covers type and data as PNG requires, so
// every chunk built here passes its checksum.
QByteArray PngChunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type, 4) + data;
    return Be32(uint32_t(data.size())) + body +
           Be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

// An 18-byte header: the image type sits at byte 2 after two zero bytes, then nine zero bytes,
// then width, height, depth and the descriptor byte, with the pixels following directly.
QByteArray Tga(int w, int h, int type, int depth, const QByteArray& pixels) {
    return QByteArray(2, '\0') + char(type) + QByteArray(9, '\0') + Le16(w) + Le16(h) + char(depth) +
           char(0x20) + pixels;
}

// Encodes with the real writer into memory, using one sample per pixel for GIF and three for the
// others. The default 37 × 23 image is the size the truncation test checks for.
QByteArray Written(FileType type, const QImage& im = Screenshot(37, 23)) {
    QByteArray bytes;
    ImageParams p;
    p.samplesPerPixel = type == FileType::Gif ? 1 : 3;
    EXPECT_TRUE(WriteImage(im, &bytes, type, p));
    return bytes;
}

// Counts as a refusal only when the image is null and an error text was given; `what` names the
// case in a failure.
void ExpectRefused(const QByteArray& bytes, const char* what) {
    QString error;
    const QImage im = ReadImage(bytes, nullptr, &error);
    EXPECT_TRUE(im.isNull()) << what;
    EXPECT_FALSE(error.isEmpty()) << what;
}

TEST(Hostile, HugeDeclaredSizesAreRefusedBeforeAllocating) {
    // 10000 × 10000 stays under 2^28 pixels: only the file size shows the lie.
    ExpectRefused(Bmp(10000, 10000, 24, 0, 0, QByteArray(64, '\0')), "BMP");
    ExpectRefused(Bmp(10000, 10000, 8, 1, 0, QByteArray(64, '\0')), "BMP RLE8");
    // 70000 × 70000 is about 4.9 × 10^9 pixels, far above 2^28 (268,435,456), so the declared
    // count alone exceeds the limit.
    ExpectRefused(Bmp(70000, 70000, 24, 0, 0, QByteArray(64, '\0')), "BMP over 2^28");
    // 16000 × 16000 = 256,000,000 pixels, just under 2^28, the same case as the first BMP: only
    // the tiny IDAT contradicts the header.
    const QByteArray ihdr = Be32(16000) + Be32(16000) + QByteArray::fromHex("0802000000");
    ExpectRefused("\x89PNG\r\n\x1a\n" + PngChunk("IHDR", ihdr) +
                      PngChunk("IDAT", QByteArray::fromHex("789c030000000001")),
                  "PNG");
    // The logical screen is 16000 square and the three zero bytes that follow mean no global
    // colour table. The image descriptor after ',' covers the whole screen, followed by a few data
    // bytes and the ';' trailer.
    const QByteArray gifHead = "GIF89a" + Le16(16000) + Le16(16000) + QByteArray(3, '\0');
    ExpectRefused(gifHead + "," + Le16(0) + Le16(0) + Le16(16000) + Le16(16000) + char(0) +
                      "\x02\x02\x4c\x01\0;",
                  "GIF");
    // Type 10 with a single four-byte packet, then type 2 at 32 bits with 40 bytes for 256 million
    // pixels.
    ExpectRefused(Tga(16000, 16000, 10, 24, QByteArray::fromHex("ff0000ff")), "TGA RLE");
    ExpectRefused(Tga(16000, 16000, 2, 32, QByteArray(40, '\0')), "TGA");
    // The header is 128 bytes. The bounds at byte 8 are inclusive, so 15999 means 16000 pixels a
    // side. Byte 65 holds three planes and bytes 66–67 hold 16000 bytes per line, followed by only
    // 100 bytes of data.
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[65] = 3;
    pcx.replace(8, 4, Le16(15999) + Le16(15999));
    pcx.replace(66, 2, Le16(16000));
    ExpectRefused(pcx + QByteArray(100, '\x01'), "PCX");
    ExpectRefused(QByteArray("P6\n16000 16000\n255\n") + QByteArray(100, '\0'), "PPM");
    ExpectRefused(QByteArray("P3\n16000 16000\n255\n") + QByteArray(100, '1'), "PPM text");
    // Signature, version 1, six reserved bytes, 3 channels, height and width of 16000, depth 8 and
    // mode 3. Three empty section lengths and compression 1 follow, then 200 zero bytes.
    const QByteArray psd = "8BPS" + Be16(1) + QByteArray(6, '\0') + Be16(3) + Be32(16000) + Be32(16000) +
                           Be16(8) + Be16(3) + Be32(0) + Be32(0) + Be32(0) + Be16(1) + QByteArray(200, '\0');
    ExpectRefused(psd, "PSD");

    // A text chunk declaring 1.7 GB in a small file: refused without allocating it (the
    // process's peak memory stays where it was).
    QByteArray png = Written(FileType::Png);
    // Offset 33 is just past the 8-byte signature and the 25-byte IHDR chunk (4 length + 4 type +
    // 13 data + 4 CRC), so the new chunk comes first after the header. Its length field is far
    // larger than the rest of the file.
    png.insert(33, Be32(0x66000025) + "tEXtdate:modify" + QByteArray(8, '\0'));
    // ru_maxrss is the peak resident size and can only rise, so the difference is the growth
    // during the read. On Linux it is in kilobytes, which makes the bound 256 MB.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    ExpectRefused(png, "PNG chunk");
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kB";

    QByteArray jpeg = Written(FileType::Jpeg);
    const int sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    // After the SOF0 marker come a 2-byte length and a 1-byte precision, so height and width start
    // at sof + 5. Setting both to 65000 claims about 4.2 × 10^9 pixels.
    jpeg.replace(sof + 5, 4, Be16(65000) + Be16(65000));
    ExpectRefused(jpeg, "JPEG");

    QByteArray j2k = Written(FileType::J2k);
    // The SIZ marker must directly follow SOC, which is what puts Xsiz at byte 8: marker, Lsiz and
    // Rsiz take 2 bytes each.
    ASSERT_EQ(j2k.mid(2, 2), QByteArray("\xFF\x51"));
    j2k.replace(8, 8, Be32(60000) + Be32(60000)); // Xsiz, Ysiz
    ExpectRefused(j2k, "J2K");
    // A modest size cut into 1 × 1 tiles: far more tiles than a small file can hold.
    QByteArray tiled = Written(FileType::J2k);
    // XTsiz follows Xsiz, Ysiz, XOsiz and YOsiz, 4 bytes each, so it starts at 8 + 16 = 24. Tiles
    // of 1 × 1 make 37 × 23 = 851 tiles.
    tiled.replace(24, 8, Be32(1) + Be32(1)); // XTsiz, YTsiz
    ExpectRefused(tiled, "J2K tiles");
    QByteArray tiledJp2 = Written(FileType::Jp2);
    // In JP2 the code stream sits inside a box, so the same offset of 24 is taken from the located
    // SOC+SIZ pair.
    const int siz = tiledJp2.indexOf(QByteArray("\xFF\x4F\xFF\x51", 4));
    ASSERT_GT(siz, 0);
    tiledJp2.replace(siz + 24, 8, Be32(1) + Be32(1));
    ExpectRefused(tiledJp2, "JP2 tiles");

    // A 16 × 16 source keeps the file small. Bytes 4–7 hold the little-endian offset of the first
    // IFD, which starts with a 2-byte entry count followed by 12-byte entries (tag, type, count,
    // value).
    QByteArray tiff = Written(FileType::Tiff, Screenshot(16, 16));
    ASSERT_TRUE(tiff.startsWith("II*"));
    const uint32_t ifd =
        uint8_t(tiff[4]) | uint8_t(tiff[5]) << 8 | uint8_t(tiff[6]) << 16 | uint32_t(uint8_t(tiff[7])) << 24;
    const int entries = uint8_t(tiff[int(ifd)]) | uint8_t(tiff[int(ifd) + 1]) << 8;
    for (int i = 0; i < entries; ++i) {
        const int at = int(ifd) + 2 + 12 * i;
        const int tag = uint8_t(tiff[at]) | uint8_t(tiff[at + 1]) << 8;
        // For ImageWidth (256) and ImageLength (257), the type, count and value are rewritten as
        // LONG, 1 and 16000, whatever the writer stored.
        if (tag == 256 || tag == 257)
            tiff.replace(at + 2, 10, Le16(4) + Le32(1) + Le32(16000));
    }
    ExpectRefused(tiff, "TIFF");

    // An icon whose entry is a DIB declaring 60000 × 60000.
    const QByteArray dib = Le32(40) + Le32(60000) + Le32(120000) + Le16(1) + Le16(32) + QByteArray(24, '\0');
    // A 6-byte directory (reserved, type 1, one entry) is followed by one 16-byte entry whose last
    // two fields give the DIB's size and its offset, 22 = 6 + 16, directly after the entry.
    ExpectRefused(QByteArray("\0\0\1\0\1\0", 6) + QByteArray(8, '\0') + Le32(uint32_t(dib.size())) +
                      Le32(22) + dib,
                  "ICO");
}

TEST(Hostile, PixelLimitIsAdjustable) {
    const QByteArray png = Written(FileType::Png, Screenshot(100, 100));
    // The limit is inclusive: 9,999 refuses the 10,000 pixels of a 100 × 100 image and 10,000
    // accepts them.
    SetReadPixelLimit(100 * 100 - 1);
    EXPECT_TRUE(ReadImage(png).isNull());
    SetReadPixelLimit(100 * 100);
    EXPECT_FALSE(ReadImage(png).isNull());
    // The limit is shared by every later read in the process, so it is put back to 2^28 here.
    SetReadPixelLimit(qint64(1) << 28);
    EXPECT_EQ(ReadPixelLimit(), qint64(1) << 28);
}

TEST(Hostile, BadPaletteIndicesReadAsBlack) {
    // An 8-bit BMP with a 2-entry palette whose pixels say 200.
    const QImage bmp = ReadImage(Bmp(4, 1, 8, 0, 2, QByteArray(4, char(200))));
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.pixel(0, 0), qRgb(0, 0, 0));

    // A 256-colour GIF whose colour table is cut to 2 entries.
    const QByteArray gif = Written(FileType::Gif, Screenshot(40, 30));
    // Byte 10 is the screen descriptor's packed field; low bits of 7 mean 2^(7+1) = 256 entries,
    // or 768 bytes.
    ASSERT_EQ(uint8_t(gif[10]) & 7, 7);
    // Keeps the 13-byte header and the first two entries (6 bytes) and drops the rest of the
    // 768-byte table. Clearing the size bits then declares 2^(0+1) = 2 entries, so most indices
    // point past the table.
    QByteArray cut = gif.left(13) + gif.mid(13, 6) + gif.mid(13 + 768);
    cut[10] = char((uint8_t(gif[10]) & 0xF8));
    const QImage im = ReadImage(cut);
    ASSERT_FALSE(im.isNull());
    EXPECT_EQ(im.size(), QSize(40, 30));
}

TEST(Hostile, RunsPastTheEndAreClipped) {
    // TGA: one RLE packet of 128 pixels for a 2 × 2 image.
    const QImage tga = ReadImage(Tga(2, 2, 10, 24, QByteArray::fromHex("ff0000ff")));
    ASSERT_FALSE(tga.isNull());
    EXPECT_EQ(tga.pixel(1, 1), qRgb(255, 0, 0));
    // BMP RLE8: a run of 255 on a 4-pixel line, then a delta far outside the image.
    const QImage bmp = ReadImage(Bmp(4, 2, 8, 1, 2,
                                     QByteArray::fromHex("ff01"
                                                         "0002ffff"
                                                         "0001")));
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.pixel(3, 1), qRgb(0, 0, 255));
    // PSD: row byte counts that point past the file.
    const QByteArray psd = "8BPS" + Be16(1) + QByteArray(6, '\0') + Be16(1) + Be32(2) + Be32(2) + Be16(8) +
                           Be16(1) + Be32(0) + Be32(0) + Be32(0) + Be16(1) + Be16(60000) + Be16(60000) +
                           QByteArray(4, '\x01');
    ExpectRefused(psd, "PSD");
}

TEST(Hostile, BogusOffsetsAreRefused) {
    // A pixel offset near 4 GB in a file of about 70 bytes.
    ExpectRefused(Bmp(2, 2, 24, 0, 0, QByteArray(16, '\0'), 0xFFFFFFF0u), "BMP pixel offset");
    ExpectRefused(QByteArray("\0\0\1\0\1\0", 6) + QByteArray(8, '\0') + Le32(40) + Le32(0x7FFFFFF0),
                  "ICO entry");
    // A colour-data section length of 0x7FFFFFFF, followed by only 40 bytes.
    const QByteArray psd = "8BPS" + Be16(1) + QByteArray(6, '\0') + Be16(3) + Be32(2) + Be32(2) + Be16(8) +
                           Be16(3) + Be32(0x7FFFFFFF) + QByteArray(40, '\0');
    ExpectRefused(psd, "PSD section length");
}

// Every writer's output, cut short and with bytes flipped: any result is fine but a crash.
TEST(Hostile, TruncatedAndCorruptedFilesNeverCrash) {
    // Every writer format except PDF, which is not read back.
    const FileType types[] = {FileType::Bmp, FileType::Gif, FileType::Jpeg, FileType::Jp2, FileType::J2k,
                              FileType::Pcx, FileType::Png, FileType::Pnm,  FileType::Tga, FileType::Tiff};
    // The fixed seed makes the corruptions identical on every run, so a crash can be reproduced.
    std::mt19937 rng(5);
    for (FileType type : types) {
        const QByteArray good = Written(type);
        // 41 prefixes from empty to whole, of length size × i / 40; a 1000-byte file is cut in
        // steps of 25. A prefix that still decodes must keep the full 37 × 23 size.
        for (int i = 0; i <= 40; ++i) {
            const QImage im = ReadImage(good.left(good.size() * i / 40));
            if (!im.isNull()) {
                EXPECT_EQ(im.size(), QSize(37, 23));
            }
        }
        // Sixty copies, each with four random bytes replaced. The result is ignored; only a crash
        // fails.
        for (int i = 0; i < 60; ++i) {
            QByteArray bad = good;
            for (int k = 0; k < 4; ++k)
                bad[int(rng() % uint32_t(bad.size()))] = char(rng());
            ReadImage(bad);
        }
    }
}

// A disk that fills up in the middle of a small write: the old file stays as it was and no
// cut-short copy is renamed over it.
TEST(CodecWrite, AFullDiskKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.bmp");
    QImage old(4, 4, QImage::Format_RGB32);
    old.fill(Qt::red);
    ASSERT_TRUE(WriteImage(old, path, FileType::Bmp, {}));
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();

    // 60 × 60 pixels at 3 bytes each is 10,800 bytes of data, far over the 512-byte limit below,
    // so the write must fail partway.
    QImage big(60, 60, QImage::Format_RGB32); // about 10 KB as BMP: held in the save buffer
    big.fill(Qt::blue);
    EXPECT_FALSE(zc::test::WithFileSizeLimit(512, [&] { return WriteImage(big, path, FileType::Bmp, {}); }));
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    // Hidden entries are listed too, so a leftover dot-file temporary would also show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.bmp"});
}

} // namespace

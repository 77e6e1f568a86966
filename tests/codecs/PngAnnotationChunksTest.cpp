// The annotation chunks: the pixels under the objects come back exactly, the PNG stays an
// ordinary PNG (the same bytes plus two chunks), and damaged, foreign or mismatching chunks
// are refused with a reason.
#include "codecs/PngAnnotationChunks.h"
#include "codecs/ImageCodecs.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <libdeflate.h>

using namespace zc::codecs;

namespace {

// Fills the picture from a fixed-seed linear congruential generator, so every call with the same
// size and format gives the same pixels. With ARGB32 the generator's top byte becomes the alpha,
// giving partly transparent pixels; with any other format the alpha is forced to 0xFF.
QImage Noise(int w, int h, QImage::Format format) {
    QImage im(w, h, format);
    uint32_t s = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            const QRgb c = format == QImage::Format_ARGB32 ? QRgb(s) : QRgb(s | 0xFF000000u);
            im.setPixel(x, y, c);
        }
    return im;
}

// `before` with a few shapes drawn, one of them crossing a tile edge and one at the border.
QImage DrawOn(const QImage& before) {
    // Draws on a copy so `before` stays unchanged as the reference. The rectangle covers x 60..69,
    // y 10..39, and the 3-pixel line runs from the bottom-left corner to the right edge 29 rows
    // higher, so it touches the bottom border.
    QImage out = before.copy();
    QPainter p(&out);
    p.fillRect(QRect(60, 10, 10, 30), QColor(255, 0, 0));
    p.setPen(QPen(Qt::blue, 3));
    p.drawLine(0, before.height() - 1, before.width() - 1, before.height() - 30);
    return out;
}

// Builds one PNG chunk: a big-endian length, the four type bytes, the data, then a CRC-32. The CRC
// covers only type and data, hence the +4 offset past the length; for 3 bytes of data the chunk is
// 15 bytes long.
QByteArray ChunkBytes(const char* type, const QByteArray& data) {
    QByteArray out;
    const uint32_t n = uint32_t(data.size());
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    out.append(type, 4).append(data);
    const uint32_t crc =
        libdeflate_crc32(0, reinterpret_cast<const uint8_t*>(out.constData()) + 4, data.size() + 4);
    out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return out;
}

// The objects chunk carries the flattened picture's size and checksum, so a picture changed after
// packing can be detected. The tests rely on this order: index 0 is the objects chunk and index 1
// the pixels chunk.
std::vector<PngChunk> ChunksOf(const QImage& before, const QImage& flat, const QByteArray& text = "{}") {
    return {{kAnnotationObjectsChunk, PackAnnotationText(flat.size(), PixelChecksum(flat), text)},
            {kAnnotationPixelsChunk, PackPixelsUnder(before, flat)}};
}

TEST(PngAnnotationChunks, PixelsUnderComeBackExactly) {
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        const QImage before = Noise(150, 97, format); // tiles cut at both edges
        const QImage flat = DrawOn(before);
        QString why;
        // Packs the difference between `before` and `flat`, then unpacks it against `flat`; `why`
        // receives the reason when the result is null.
        const QImage back = UnpackPixelsUnder(PackPixelsUnder(before, flat), flat, &why);
        ASSERT_FALSE(back.isNull()) << why.toStdString();
        // The unpacked picture may come back in another format, so it is converted before being
        // compared.
        EXPECT_EQ(back.convertToFormat(before.format()), before);
    }
    // Drawing that covers every transparent pixel still gives back the picture with its alpha.
    QImage clear(70, 70, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QImage covered(70, 70, QImage::Format_ARGB32);
    covered.fill(Qt::green);
    QString why;
    // Unpacks against a copy without an alpha channel. The fully transparent original must still
    // come back with alpha, and pixel (5, 5) must equal 0, which is transparent black.
    const QImage back = UnpackPixelsUnder(PackPixelsUnder(clear, covered),
                                          covered.convertToFormat(QImage::Format_RGB32), &why);
    ASSERT_TRUE(back.hasAlphaChannel());
    EXPECT_EQ(back.pixel(5, 5), 0u);
}

TEST(PngAnnotationChunks, UnchangedPicturePacksToAlmostNothing) {
    const QImage im = Noise(640, 480, QImage::Format_RGB32);
    // With identical pictures no pixel lies under any object, so the pixels chunk must hold hardly
    // more than its header.
    EXPECT_LT(PackPixelsUnder(im, im).size(), 64);
}

TEST(PngAnnotationChunks, PngIsThePlainPngPlusTheTwoChunksAndDecodesElsewhere) {
    const QImage before = Noise(130, 70, QImage::Format_RGB32);
    const QImage flat = DrawOn(before);
    ImageParams plain;
    QByteArray plainBytes, withBytes;
    // Writes the same picture without private chunks, as the reference bytes.
    ASSERT_TRUE(WriteImage(flat, &plainBytes, FileType::Png, plain));
    ImageParams with = plain;
    with.privateChunks = ChunksOf(before, flat);
    ASSERT_TRUE(WriteImage(flat, &withBytes, FileType::Png, with));
    QByteArray expected = plainBytes;
    // The last 12 bytes are the IEND chunk (length, type and CRC, with no data). The two chunks
    // must therefore sit just before it, in the given order, with the rest byte-identical.
    expected.insert(expected.size() - 12, ChunkBytes("zcAN", with.privateChunks[0].data) +
                                              ChunkBytes("zcPX", with.privateChunks[1].data));
    EXPECT_EQ(withBytes, expected);

    // Qt's own reader and ImageMagick see exactly the flattened picture.
    EXPECT_EQ(QImage::fromData(withBytes, "PNG").convertToFormat(QImage::Format_RGB32), flat);
    // ImageMagick is optional; without it this decoder check is silently left out.
    const QString convert = QStandardPaths::findExecutable("convert");
    if (!convert.isEmpty()) {
        QTemporaryDir dir;
        QFile f(dir.filePath("a.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(withBytes);
        f.close();
        QProcess p;
        // Asks for raw 8-bit RGB on standard output: 3 bytes per pixel, row after row, for example
        // 130 × 70 × 3 = 27300 bytes.
        p.start(convert, {f.fileName(), "-depth", "8", "rgb:-"});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray rgb = p.readAllStandardOutput();
        ASSERT_EQ(rgb.size(), flat.width() * flat.height() * 3) << p.readAllStandardError().toStdString();
        for (int i = 0, y = 0; y < flat.height(); ++y)
            for (int x = 0; x < flat.width(); ++x, i += 3)
                ASSERT_EQ(qRgb(uint8_t(rgb[i]), uint8_t(rgb[i + 1]), uint8_t(rgb[i + 2])), flat.pixel(x, y))
                    << x << "," << y;
    }

    // Our reader hands the chunks back; a palette PNG, whose pixels differ, carries none.
    ImageParams read;
    // ReadImage fills `privateChunks` with the two chunks written above.
    ASSERT_FALSE(ReadImage(withBytes, &read).isNull());
    ASSERT_EQ(read.privateChunks.size(), 2u);
    QByteArray text;
    QImage back;
    QString why;
    // The picture decoded from the same bytes serves as the current picture that the chunks are
    // checked against.
    EXPECT_EQ(UnpackAnnotations(read.privateChunks, ReadImage(withBytes), &text, &back, &why),
              AnnotationRead::Ok);
    EXPECT_EQ(text, "{}");
    EXPECT_EQ(back, before);
    ImageParams palette = with;
    palette.samplesPerPixel = 1;
    QByteArray paletteBytes;
    ASSERT_TRUE(WriteImage(flat, &paletteBytes, FileType::Png, palette));
    // With one sample per pixel the writer leaves the annotation chunks out altogether.
    EXPECT_FALSE(paletteBytes.contains("zcAN"));
}

TEST(PngAnnotationChunks, BadChunksAreRefusedWithAReason) {
    const QImage before = Noise(100, 80, QImage::Format_RGB32);
    const QImage flat = DrawOn(before);
    const std::vector<PngChunk> good = ChunksOf(before, flat);
    // Copies the good chunks and lets `change` damage the data of one of them.
    auto with = [&](int which, const std::function<void(QByteArray&)>& change) {
        std::vector<PngChunk> c = good;
        change(c[size_t(which)].data);
        return c;
    };
    // Writes `v` big-endian at byte `at`, the byte order PNG uses for its own fields.
    auto be32 = [](QByteArray& d, int at, uint32_t v) {
        d[at] = char(v >> 24), d[at + 1] = char(v >> 16), d[at + 2] = char(v >> 8), d[at + 3] = char(v);
    };
    QImage otherPicture = flat.copy();
    // (99, 0) lies outside both drawn shapes, so only the checksum in the objects chunk can notice
    // this change.
    otherPicture.setPixel(99, 0, qRgb(1, 2, 3));
    const struct {
        const char* name;
        std::vector<PngChunk> chunks;
        QImage picture;
    } cases[] = {
        {"objects missing", {good[1]}, flat},
        {"objects truncated", with(0, [](QByteArray& d) { d.truncate(10); }), flat},
        {"objects' deflate cut", with(0, [](QByteArray& d) { d.chop(3); }), flat},
        {"objects of version 2", with(0, [](QByteArray& d) { d[0] = 2; }), flat},
        {"pixels of version 9", with(1, [](QByteArray& d) { d[0] = 9; }), flat},
        {"text claimed huge", with(0, [&](QByteArray& d) { be32(d, 13, 0xFFFFFFF0u); }), flat},
        {"pixels claimed huge", with(1, [&](QByteArray& d) { be32(d, 13, 0xFFFFFFF0u); }), flat},
        {"pixels' tile size zero", with(1, [&](QByteArray& d) { be32(d, 9, 0); }), flat},
        {"pixels' tile size changed", with(1, [&](QByteArray& d) { be32(d, 9, 32); }), flat},
        {"pixels' deflate garbled", with(1, [](QByteArray& d) { d[20] = char(d[20] ^ 0x5A); }), flat},
        {"pixels for another size", with(1, [&](QByteArray& d) { be32(d, 1, 101); }), flat},
        {"picture changed elsewhere", good, otherPicture},
        {"picture of another size", good, flat.copy(0, 0, 99, 80)},
    };
    // Each bad case must be refused with a non-empty reason, and must leave `back` null.
    for (const auto& c : cases) {
        QByteArray text;
        QImage back;
        QString why;
        EXPECT_EQ(UnpackAnnotations(c.chunks, c.picture, &text, &back, &why), AnnotationRead::Refused)
            << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
        EXPECT_TRUE(back.isNull()) << c.name;
    }
    QByteArray text;
    QImage back;
    QString why;
    // A private chunk of an unknown type is no annotation at all: the result is None, not Refused.
    EXPECT_EQ(UnpackAnnotations({{"zcXY", "x"}}, flat, &text, &back, &why), AnnotationRead::None);
}

TEST(PngAnnotationChunks, CollectorSkipsDamagedChunksAndStopsAtBrokenLengths) {
    QByteArray png;
    ImageParams p;
    // By PNG's case rule, an uppercase second letter makes IDAT and zCxx public types, so only the
    // two private chunks come back.
    p.privateChunks = {{"zcAN", "first"}, {"zcPX", "second"}, {"IDAT", "not private"}, {"zCxx", "public"}};
    ASSERT_TRUE(WriteImage(Noise(8, 8, QImage::Format_RGB32), &png, FileType::Png, p));
    const auto* d = reinterpret_cast<const uint8_t*>(png.constData());
    std::vector<PngChunk> got = CollectPrivateChunks(d, size_t(png.size()));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].data, "second");

    QByteArray damaged = png;
    // Changing one data byte leaves the chunk's CRC stale: that chunk is skipped, but the chunk
    // after it is still read.
    damaged[damaged.indexOf("first")] = 'F'; // CRC no longer matches
    got = CollectPrivateChunks(reinterpret_cast<const uint8_t*>(damaged.constData()), size_t(damaged.size()));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, "zcPX");

    // A length reaching past the end: nothing from there on, and no read outside the data.
    QByteArray cut = png.left(png.indexOf("zcPX") + 6);
    got = CollectPrivateChunks(reinterpret_cast<const uint8_t*>(cut.constData()), size_t(cut.size()));
    EXPECT_EQ(got.size(), 1u);
}

} // namespace

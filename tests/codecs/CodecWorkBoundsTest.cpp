// Files whose fields ask a reader for work far beyond their size: huge logical screens,
// samples per pixel by the thousand, code streams declaring gigapixels, tiny code-blocks or
// millions of precincts in a hundred bytes, layer sections of thousands of layers. Each is
// refused (the usual text for the user, the reason in the log) or opens, within a bounded
// time; ordinary files of the same kinds still open as before.
#include "CodecTestUtil.h"
#include "common/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace zc::codecs;
using namespace codectest;

namespace {

// A hang guard, not a speed figure: above the second a decoder working apart is given, far
// below what these files took before they were bounded (four seconds to minutes).
constexpr qint64 kHangGuardMs = 2000;

void Be16(QByteArray& b, uint32_t v) {
    b += char(v >> 8);
    b += char(v);
}
void Be32(QByteArray& b, uint32_t v) {
    Be16(b, v >> 16);
    Be16(b, v & 0xFFFF);
}
void Le16(QByteArray& b, uint32_t v) {
    b += char(v);
    b += char(v >> 8);
}
void Le32(QByteArray& b, uint32_t v) {
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}

struct J2k {
    uint32_t width, height;
    int levels = 5;
    int layers = 1;
    int blockExp = 4;             // code-block sides of 2^(blockExp + 2)
    int precinctExp = 0;          // 0: no precinct partition (one precinct per resolution)
    bool truncated = false;       // the tile-part holds a few packets, not all it declares
    bool styleInTilePart = false; // the main header's style is ordinary; the tile-part's is this
    int comment = 0;              // bytes of comment in the main header
};

// A code stream whose every packet is empty: a valid mid-grey picture of any declared
// size in one byte per packet.
QByteArray MakeJ2k(const J2k& j) {
    QByteArray siz, cod, qcd, out("\xFF\x4F", 2);
    Be16(siz, 0);
    for (uint32_t v : {j.width, j.height, 0u, 0u, j.width, j.height, 0u, 0u})
        Be32(siz, v);
    Be16(siz, 1);
    siz += QByteArray::fromHex("070101");
    cod += char(j.precinctExp ? 1 : 0);
    cod += char(0);
    Be16(cod, uint32_t(j.layers));
    cod += char(0);
    cod += char(j.levels);
    cod += char(j.blockExp);
    cod += char(j.blockExp);
    cod += char(0);
    cod += char(1);
    if (j.precinctExp)
        for (int r = 0; r <= j.levels; ++r)
            cod += char(j.precinctExp | j.precinctExp << 4);
    qcd += char(0x40);
    qcd += char(8 << 3);
    for (int l = 0; l < j.levels; ++l)
        qcd += QByteArray::fromHex("484850");
    const auto segment = [](int code, const QByteArray& payload) {
        QByteArray m(1, char(0xFF));
        m += char(code);
        Be16(m, uint32_t(payload.size() + 2));
        return m + payload;
    };
    QByteArray ordinary = cod;
    ordinary[0] = 0;
    ordinary[6] = ordinary[7] = 4;
    ordinary.truncate(10);
    out += segment(0x51, siz) + segment(0x52, j.styleInTilePart ? ordinary : cod) + segment(0x5C, qcd);
    if (j.comment)
        out += segment(0x64, QByteArray(2, '\0') + QByteArray(j.comment, 'c'));
    const QByteArray tileStyle = j.styleInTilePart ? segment(0x52, cod) : QByteArray();
    qint64 packets = qint64(j.layers) * (j.levels + 1);
    if (j.precinctExp) {
        packets = 0;
        for (int r = 0; r <= j.levels; ++r) {
            const double side = std::ldexp(1.0, j.precinctExp), scale = std::ldexp(1.0, j.levels - r);
            packets += qint64(j.layers) * qint64(std::ceil(std::ceil(j.width / scale) / side)) *
                       qint64(std::ceil(std::ceil(j.height / scale) / side));
        }
    }
    const QByteArray body = QByteArray("\xFF\x93", 2) + QByteArray(int(j.truncated ? 20 : packets), '\0');
    out += QByteArray("\xFF\x90", 2);
    Be16(out, 10);
    Be16(out, 0);
    Be32(out, uint32_t(12 + tileStyle.size() + body.size()));
    out += char(0);
    out += char(1);
    return out + tileStyle + body + QByteArray("\xFF\xD9", 2);
}

// A GIF89a with a 1 × 1 frame at the screen's corner.
QByteArray GifWithScreen(int w, int h) {
    QByteArray b("GIF89a");
    Le16(b, uint32_t(w));
    Le16(b, uint32_t(h));
    b += QByteArray::fromHex("f00000"
                             "000000"
                             "ffffff");
    b += ',';
    for (int v : {0, 0, 1, 1})
        Le16(b, uint32_t(v));
    b += char(0);
    b += QByteArray::fromHex("02024c01003b"); // LZW: clear, 0, end
    return b;
}

// A single-strip, deflated, grey TIFF of zero samples.
QByteArray DeflatedTiff(uint32_t w, uint32_t h, uint32_t samples, uint32_t bits) {
    const QByteArray raw(int(qint64(w) * h * samples * bits / 8), '\0');
    QByteArray packed(int(compressBound(uLong(raw.size()))), '\0');
    uLongf packedSize = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()), 9);
    packed.truncate(int(packedSize));
    QByteArray b("II*\0", 4);
    Le32(b, 0); // the directory's place, set below
    const uint32_t data = uint32_t(b.size());
    b += packed;
    if (b.size() & 1)
        b += char(0);
    const uint32_t bitsAt = uint32_t(b.size());
    for (uint32_t i = 0; i < samples; ++i)
        Le16(b, bits);
    const uint32_t ifd = uint32_t(b.size());
    b.replace(4, 4, QByteArray(reinterpret_cast<const char*>(&ifd), 4));
    const struct {
        uint32_t tag, type, count, value;
    } tags[] = {{256, 4, 1, w},
                {257, 4, 1, h},
                {258, 3, samples,
                 samples > 2    ? bitsAt
                 : samples == 2 ? bits | bits << 16
                                : bits},
                {259, 3, 1, 8},
                {262, 3, 1, 1},
                {273, 4, 1, data},
                {277, 3, 1, samples},
                {278, 4, 1, h},
                {279, 4, 1, uint32_t(packed.size())},
                {284, 3, 1, 1}};
    Le16(b, std::size(tags));
    for (const auto& t : tags) {
        Le16(b, t.tag);
        Le16(b, t.type);
        Le32(b, t.count);
        Le32(b, t.value);
    }
    Le32(b, 0);
    return b;
}

// An 8-bit RGB PSD with the given layer section; each composite row (w ≤ 128) is one run.
QByteArray Psd(int w, int h, int channels, const QByteArray& layerSection) {
    QByteArray b("8BPS");
    Be16(b, 1);
    b += QByteArray(6, '\0');
    Be16(b, uint32_t(channels));
    Be32(b, uint32_t(h));
    Be32(b, uint32_t(w));
    Be16(b, 8);
    Be16(b, 3);
    Be32(b, 0); // colour data
    Be32(b, 0); // resources
    Be32(b, uint32_t(layerSection.size()));
    b += layerSection;
    Be16(b, 1); // PackBits: each row one run of grey
    for (int i = 0; i < channels * h; ++i)
        Be16(b, 2);
    for (int i = 0; i < channels * h; ++i)
        b += QByteArray(1, char(257 - w)) + char(0x80);
    return b;
}

struct Outcome {
    QImage image;
    QString error;
    qint64 ms = 0;
    QStringList log;
};

Outcome Read(const QByteArray& bytes) {
    zc::test::LogCapture log;
    Outcome o;
    QElapsedTimer clock;
    clock.start();
    o.image = ReadImage(bytes, nullptr, &o.error);
    o.ms = clock.elapsed();
    o.log = log.Lines;
    return o;
}

void ExpectRefusedWithReason(const Outcome& o, const char* category) {
    EXPECT_TRUE(o.image.isNull());
    EXPECT_EQ(o.error, QString::fromUtf8(kUnknownFormatText));
    const QString prefix = QString::fromUtf8(category) + QStringLiteral(": file refused: ");
    EXPECT_TRUE(std::any_of(o.log.begin(), o.log.end(), [&](const QString& l) {
        return l.startsWith(prefix);
    })) << o.log.join('\n').toStdString();
}

// 62 bytes asked for a 16,000-pixel square screen: a gigabyte and seconds of filling for
// one pixel of data.
TEST(ReaderWork, GifLogicalScreenFarBeyondItsDataIsRefused) {
    const Outcome huge = Read(GifWithScreen(16000, 16000));
    ExpectRefusedWithReason(huge, "zc.codecs.gif");
    EXPECT_LT(huge.ms, kHangGuardMs);
    // A screen a little larger than its frame is still an ordinary picture.
    const Outcome small = Read(GifWithScreen(120, 90));
    ASSERT_FALSE(small.image.isNull()) << small.error.toStdString();
    EXPECT_EQ(small.image.size(), QSize(120, 90));
    EXPECT_EQ(qAlpha(small.image.pixel(60, 45)), 0);
}

// Two thousand samples per pixel from a few hundred bytes of Deflate (or LZMA, far more):
// the strips decompress to hundreds of megabytes, none of which reaches the picture.
TEST(ReaderWork, TiffWithThousandsOfSamplesPerPixelIsRefused) {
    const Outcome wide = Read(DeflatedTiff(100, 100, 2000, 8));
    ExpectRefusedWithReason(wide, "zc.codecs.tiff");
    EXPECT_LT(wide.ms, kHangGuardMs);
    // Grey and grey-with-alpha of the same kind still open.
    for (uint32_t samples : {1u, 2u}) {
        const Outcome ok = Read(DeflatedTiff(100, 100, samples, 8));
        ASSERT_FALSE(ok.image.isNull()) << samples << ": " << ok.error.toStdString();
        EXPECT_EQ(ok.image.size(), QSize(100, 100));
    }
}

// Code streams of a hundred bytes or so (the last padded to 16 kB) whose headers alone kept the decoder busy
// for seconds to minutes and gigabytes (measured before: 7 s and 2.5 GB for the first, 3 s and 2 GB for the
// small code-blocks, over a minute and 8 GB for the precincts).
TEST(ReaderWork, Jp2HeadersAskingForHugeWorkAreBounded) {
    const struct {
        const char* what;
        J2k j2k;
    } cases[] = {
        {"16,000 pixels a side", {16000, 16000}},
        {"32 resolution levels", {16000, 16000, 32}},
        {"code-blocks of 4 × 4", {8000, 8000, 1, 1, 0}},
        {"precincts of 2 × 2 in 100 layers, packets missing", {4096, 4096, 1, 100, 0, 1, true}},
        {"65,535 layers, packets missing", {2048, 2048, 5, 65535, 4, 0, true}},
        // Ordinary in the main header and in size for the file; the tile-part names the cost.
        {"precincts of 2 × 2 named in the tile-part header", {2048, 2048, 1, 100, 0, 1, true, true, 16000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = Read(MakeJ2k(c.j2k));
        EXPECT_LT(o.ms, kHangGuardMs);
        if (o.image.isNull())
            EXPECT_EQ(o.error, QString::fromUtf8(kUnknownFormatText));
        else
            EXPECT_EQ(o.image.size(), QSize(int(c.j2k.width), int(c.j2k.height)));
    }
}

// A small file asking for more work than its bytes describe is decoded apart, and what
// comes back is the picture itself.
TEST(ReaderWork, Jp2DecodedApartReadsTheSame) {
    const QByteArray blank = MakeJ2k({1200, 1000});
    ASSERT_LT(blank.size(), 200);
    const Outcome o = Read(blank);
    ASSERT_FALSE(o.image.isNull()) << o.error.toStdString() << o.log.join('\n').toStdString();
    EXPECT_EQ(o.image.size(), QSize(1200, 1000));
    EXPECT_EQ(o.image.format(), QImage::Format_RGB32);
    // Zero samples, shifted back to the middle of their range.
    EXPECT_EQ(o.image.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(o.image.pixel(1199, 999), qRgb(128, 128, 128));
    ImageParams p;
    ASSERT_FALSE(ReadImage(blank, &p).isNull());
    EXPECT_EQ(p.formatName, QStringLiteral("J2K"));
    EXPECT_EQ(p.bitsPerSample, 8);
    EXPECT_EQ(p.samplesPerPixel, 1);
}

// The layer section is skipped by its length, whatever count of layers it claims, and the
// composite's PackBits rows expand at most 64 times: a file asks for no more than it holds.
TEST(ReaderWork, PsdLayersAndChannelsCostNoMoreThanTheirBytes) {
    QByteArray layers;
    Be32(layers, 6);
    Be16(layers, 0x7FFF); // 32,767 layers, none of them there
    layers += QByteArray(4, '\0');
    for (int channels : {3, 4, 56}) {
        SCOPED_TRACE(channels);
        const Outcome o = Read(Psd(128, 64, channels, layers));
        EXPECT_LT(o.ms, kHangGuardMs);
        ASSERT_FALSE(o.image.isNull()) << o.error.toStdString();
        EXPECT_EQ(o.image.size(), QSize(128, 64));
        EXPECT_EQ(o.image.pixel(127, 63) & 0xFFFFFF, qRgb(0x80, 0x80, 0x80) & 0xFFFFFF);
    }
}

} // namespace

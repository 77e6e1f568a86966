// The PNG writer's bands: rows filtered and deflated in parallel must make one valid zlib
// stream that every decoder reads back to the exact pixels, at the single stream's size.
#include "CodecTestUtil.h"
#include "codecs/CodecInternal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <zlib.h>

using namespace zc::codecs;
using namespace codectest;

namespace {

// Window-like content with a noisy wallpaper strip, as busy desktops have; with `alpha`, every
// third pixel (the first one too) gets some transparency, down to none at all.
QImage BusyScreen(int w, int h, bool alpha) {
    QImage im = Screenshot(w, h, alpha);
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(im.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (x >= w * 3 / 4) {
                const int n = int(rng() % 24);
                row[x] = qRgba((x / 7 + n) % 256, (y / 5 + n) % 256, (x + y) / 31 % 256, qAlpha(row[x]));
            }
            if (alpha && (x + y) % 3 == 0)
                row[x] = (row[x] & 0xFFFFFF) | uint32_t((x * 53 + y * 29) % 256) << 24;
        }
    }
    return im;
}

QByteArray Banded(const QImage& im, int bands) {
    QByteArray png;
    QString error;
    EXPECT_TRUE(detail::WritePngInBands(im, ImageParams{}, bands, &png, &error)) << error.toStdString();
    return png;
}

// The concatenated IDAT data, which must be one zlib stream.
QByteArray IdatData(const QByteArray& png) {
    QByteArray z;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto* d = reinterpret_cast<const uint8_t*>(png.constData()) + at;
        const qsizetype n =
            qsizetype(uint32_t(d[0]) << 24 | uint32_t(d[1]) << 16 | uint32_t(d[2]) << 8 | d[3]);
        if (png.mid(at + 4, 4) == "IDAT")
            z += png.mid(at + 8, n);
        at += 12 + n;
    }
    return z;
}

// RGBA bytes of the picture, with the colour of transparent pixels kept: PNG stores it.
QByteArray Rgba(const QImage& im) {
    const QImage rgba = im.convertToFormat(QImage::Format_RGBA8888);
    QByteArray out;
    for (int y = 0; y < rgba.height(); ++y)
        out.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), qsizetype(rgba.width()) * 4);
    return out;
}

struct BandCase {
    const char* name;
    int w, h, bands;
};

const BandCase kBandCases[] = {
    {"OnePixel", 1, 1, 2},         // more bands than rows: one band
    {"OneBand", 57, 31, 1},        //
    {"BandsPlusOneRow", 40, 5, 4}, // bands of one row and one of two
    {"ThreeBands", 300, 200, 3},   // long enough for several deflate blocks per band
    {"OneRowPerBand", 9, 6, 6},
    {"ShortLastBands", 300, 200, 6}, // the last two bands half as tall as the others
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.w << "x" << c.h << " in " << c.bands << " bands";
}

class PngBands : public ::testing::TestWithParam<std::tuple<BandCase, bool>> {};

} // namespace

TEST_P(PngBands, DecodesToTheExactInput) {
    const auto [c, alpha] = GetParam();
    const QImage src = BusyScreen(c.w, c.h, alpha);
    const QByteArray png = Banded(src, c.bands);

    // One zlib stream whose length and Adler-32 cover every filtered row.
    const QByteArray z = IdatData(png);
    std::vector<uint8_t> rows((size_t(c.w) * (alpha ? 4 : 3) + 1) * size_t(c.h) + 1);
    uLongf rowsSize = uLongf(rows.size());
    ASSERT_EQ(
        uncompress(rows.data(), &rowsSize, reinterpret_cast<const Bytef*>(z.constData()), uLong(z.size())),
        Z_OK);
    EXPECT_EQ(rowsSize, rows.size() - 1);

    QString error;
    const QImage ours = ReadImage(png, nullptr, &error);
    ASSERT_FALSE(ours.isNull()) << error.toStdString();
    EXPECT_EQ(ours.hasAlphaChannel(), alpha);
    EXPECT_EQ(Rgba(ours), Rgba(src));

    if (!HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick missing";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("banded.png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(png) == png.size());
    f.close();
    const QByteArray libpng = RunTool(QStringLiteral("convert"), {path, "-depth", "8", "rgba:-"});
    ASSERT_FALSE(libpng.isNull());
    EXPECT_EQ(libpng, Rgba(src));
}

INSTANTIATE_TEST_SUITE_P(Cases, PngBands,
                         ::testing::Combine(::testing::ValuesIn(kBandCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Alpha" : "_Opaque");
                         });

TEST(PngBandsSize, BandsCostAtMostATinyFractionOfOneStream) {
    // Two bands, and the bands a 4K screen is cut into on two cores.
    const struct {
        int w, h, bands;
    } cases[] = {{1920, 1080, 2}, {3840, 2160, detail::DefaultPngBands(2160, 3840 * 4, 2)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.bands << " bands");
        ASSERT_GT(c.bands, 1);
        const QImage src = BusyScreen(c.w, c.h, false);
        const QByteArray one = Banded(src, 1), many = Banded(src, c.bands);
        EXPECT_NE(one, many);
        EXPECT_LE(double(many.size()), double(one.size()) * 1.002) << one.size() << " → " << many.size();
    }
}

TEST(PngRows, PixelsPackToRgbBytesAtEveryWidth) {
    // The wide routine takes eight pixels at a time and leaves a tail of up to ten to the
    // byte-by-byte loop: every width up to three groups, and the bytes just past the row untouched.
    std::vector<QRgb> in(40);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = qRgba(int(i * 7 + 1), int(i * 11 + 2), int(i * 13 + 3), int(i));
    for (int w = 0; w <= 40; ++w) {
        std::vector<uint8_t> out(size_t(w) * 3 + 8, 0xA5), want(out.size(), 0xA5);
        for (int x = 0; x < w; ++x) {
            want[size_t(x) * 3] = uint8_t(qRed(in[size_t(x)]));
            want[size_t(x) * 3 + 1] = uint8_t(qGreen(in[size_t(x)]));
            want[size_t(x) * 3 + 2] = uint8_t(qBlue(in[size_t(x)]));
        }
        detail::RowToRgb(in.data(), out.data(), w);
        EXPECT_EQ(out, want) << "width " << w;
    }
}

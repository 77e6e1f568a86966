// The blur's banded, in-place passes against the plain two-pass sum they must equal byte for
// byte, at sizes where the bands, their shared rows and the kernel's reach meet the edges.
#include "imaging/GaussianBlur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace zc;

namespace {

// Rows then columns through a whole intermediate picture, outside counting as 0.
std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& in, int width, int height, int channels,
                                    const std::vector<std::int32_t>& w) {
    const int r = int(w.size()) - 1, len = width * channels;
    auto pass = [&](const std::vector<std::uint8_t>& src, int step, int count, int along) {
        std::vector<std::uint8_t> out(src.size());
        for (int i = 0; i < int(src.size()); ++i) {
            const int pos = along == 0 ? (i % len) / channels : i / len;
            std::int64_t sum = 32768;
            for (int k = -r; k <= r; ++k)
                if (pos + k >= 0 && pos + k < count)
                    sum += std::int64_t(w[size_t(std::abs(k))]) * src[size_t(i + k * step)];
            out[size_t(i)] = std::uint8_t(std::min<std::int64_t>(255, sum >> 16));
        }
        return out;
    };
    return pass(pass(in, channels, width, 0), len, height, 1);
}

TEST(GaussianBlur, BandsGiveTheSameBytesAsTwoWholePasses) {
    struct Case {
        int width, height, channels;
        double sigma;
    } cases[] = {
        {1, 1, 1, 3},    {5, 3, 4, 10},    {31, 63, 4, 3},  {17, 64, 1, 3},   {9, 65, 4, 10},
        {40, 150, 1, 1}, {3, 200, 4, 0.6}, {70, 97, 1, 25}, {13, 129, 4, 10},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        const auto w = GaussianWeights(c.sigma);
        const int len = c.width * c.channels;
        // A stride wider than the row, with bytes after it that must stay as they are.
        const int stride = len + 5;
        std::vector<std::uint8_t> image(size_t(stride) * size_t(c.height)),
            plain(size_t(len) * size_t(c.height));
        for (auto& b : image)
            b = std::uint8_t(random());
        for (int y = 0; y < c.height; ++y)
            std::copy_n(image.begin() + y * stride, len, plain.begin() + y * len);
        const auto before = image;
        auto inTurn = image;
        BlurSamples(image.data(), c.width, c.height, stride, c.channels, w);
        detail::BlurSamplesInTurn(inTurn.data(), c.width, c.height, stride, c.channels, w);
        EXPECT_EQ(inTurn, image);
        const auto expected = Reference(plain, c.width, c.height, c.channels, w);
        for (int y = 0; y < c.height; ++y) {
            ASSERT_TRUE(std::equal(expected.begin() + y * len, expected.begin() + (y + 1) * len,
                                   image.begin() + y * stride))
                << c.width << "x" << c.height << "x" << c.channels << " sigma " << c.sigma << " row " << y;
            ASSERT_TRUE(std::equal(before.begin() + y * stride + len, before.begin() + (y + 1) * stride,
                                   image.begin() + y * stride + len));
        }
    }
}

TEST(GaussianBlur, TrueColourStaysOpaqueAndKeepsItsFormat) {
    QImage img(80, 70, QImage::Format_RGB32);
    img.fill(qRgb(200, 100, 50));
    GaussianBlur(img, 3);
    ASSERT_EQ(img.format(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(qAlpha(img.pixel(x, y)), 255) << x << "," << y;
    // Outside counts as 0: the corner darkens, the middle keeps its colour.
    EXPECT_LT(qRed(img.pixel(0, 0)), 120);
    EXPECT_EQ(img.pixel(40, 35), qRgb(200, 100, 50));

    QImage argb(80, 70, QImage::Format_ARGB32);
    argb.fill(qRgba(200, 100, 50, 255));
    GaussianBlur(argb, 3);
    EXPECT_LT(qAlpha(argb.pixel(0, 0)), 120);
}

} // namespace

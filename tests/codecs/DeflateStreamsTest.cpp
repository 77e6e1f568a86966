// Raw deflate streams from libdeflate, each turned non-final and joined, inflate as one stream:
// stored, fixed-code and dynamic-code blocks, and every bit position a block can end at.
#include "codecs/DeflateStreams.h"

#include <gtest/gtest.h>

#include <bit>
#include <libdeflate.h>
#include <random>
#include <set>
#include <zlib.h>

using zc::codecs::detail::EndWithSyncFlush;

namespace {

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    std::vector<uint8_t> out(libdeflate_deflate_compress_bound(c, data.size()));
    out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

// Inflates a raw deflate stream that must end exactly at its final block.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& z, size_t expected) {
    z_stream s{};
    EXPECT_EQ(inflateInit2(&s, -15), Z_OK);
    std::vector<uint8_t> out(expected + 1);
    s.next_in = const_cast<Bytef*>(z.data());
    s.avail_in = uInt(z.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(s.avail_in, 0u);
    out.resize(s.total_out);
    inflateEnd(&s);
    return out;
}

// Text-like bytes, random bytes (stored blocks), a mixture, or bytes as skewed as a geometric
// distribution (codes of up to 15 bits, longer than any look-up table).
std::vector<uint8_t> Data(size_t n, int kind, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> d(n);
    for (size_t i = 0; i < n; ++i)
        d[i] = kind == 0   ? uint8_t("screen capture "[rng() % 15])
               : kind == 1 ? uint8_t(rng())
               : kind == 2 ? uint8_t(i / 7 + rng() % 3)
                           : uint8_t(std::countr_zero(rng() | 0x80000000u) * 7);
    return d;
}

} // namespace

TEST(DeflateStreams, JoinedStreamsInflateToTheJoinedData) {
    for (int level : {0, 1, 6, 12})
        for (int kind : {0, 1, 2, 3})
            for (size_t first : {size_t(1), size_t(2), size_t(5), size_t(17), size_t(4000), size_t(300000)}) {
                SCOPED_TRACE(testing::Message()
                             << "level " << level << " kind " << kind << " size " << first);
                std::vector<uint8_t> all, joined;
                for (unsigned part = 0; part < 3; ++part) {
                    const std::vector<uint8_t> data = Data(part == 1 ? first + 3 : first, kind, part + 1);
                    std::vector<uint8_t> z = Deflate(data, level);
                    if (part < 2) {
                        ASSERT_TRUE(EndWithSyncFlush(&z));
                    }
                    all.insert(all.end(), data.begin(), data.end());
                    joined.insert(joined.end(), z.begin(), z.end());
                }
                EXPECT_EQ(Inflate(joined, all.size()), all);
            }
}

TEST(DeflateStreams, EveryEndingBitPositionIsBridged) {
    // Short inputs end their single block at every bit of the last byte, including the
    // positions that leave too little padding for the stored block's header.
    std::set<size_t> endings;
    for (size_t n = 1; n <= 64; ++n) {
        const std::vector<uint8_t> head = Data(n, 2, unsigned(n)), tail = Data(5, 0, 99);
        std::vector<uint8_t> z = Deflate(head, 6);
        const size_t before = z.size();
        ASSERT_TRUE(EndWithSyncFlush(&z));
        endings.insert(z.size() - before);
        const std::vector<uint8_t> last = Deflate(tail, 6);
        z.insert(z.end(), last.begin(), last.end());
        std::vector<uint8_t> all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        EXPECT_EQ(Inflate(z, all.size()), all) << n;
    }
    EXPECT_EQ(endings, (std::set<size_t>{4, 5}));
}

TEST(DeflateStreams, RefusesWhatIsNotACompleteStream) {
    const std::vector<uint8_t> good = Deflate(Data(5000, 0, 3), 6);
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {0x07},                         // reserved block type
        {0x00, 0x05, 0x00, 0x00, 0x00}, // stored length not matching its complement
        {0x00, 0x00, 0x00, 0xFF, 0xFF}, // a non-final empty block and then nothing
        std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)), // cut short
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        std::vector<uint8_t> z = bad[i];
        EXPECT_FALSE(EndWithSyncFlush(&z)) << i;
        EXPECT_EQ(z, bad[i]) << i;
    }
}

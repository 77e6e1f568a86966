// Finding the final block means walking every block before it: the block boundaries of a
// deflate stream are bit positions known only by decoding the Huffman codes. The walk decodes
// symbols but writes nothing, so it costs a small fraction of the compression it follows.
#include "DeflateStreams.h"

#include <bit>
#include <cstring>

namespace zc::codecs::detail {

namespace {

class BitWalk {
  public:
    BitWalk(const uint8_t* data, size_t size) : d_(data), n_(size) {}
    size_t pos() const { return pos_; }
    // At least 32 bits from the current position; zeros past the end.
    uint32_t peek() const {
        const size_t byte = pos_ >> 3;
        uint64_t v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            if (byte + 8 <= n_) {
                std::memcpy(&v, d_ + byte, 8);
                return uint32_t(v >> (pos_ & 7));
            }
        }
        for (size_t i = 0; i < 8 && byte + i < n_; ++i)
            v |= uint64_t(d_[byte + i]) << (8 * i);
        return uint32_t(v >> (pos_ & 7));
    }
    bool skip(size_t bits) {
        if (bits > n_ * 8 - pos_)
            return false;
        pos_ += bits;
        return true;
    }
    bool take(int bits, uint32_t* v) {
        *v = peek() & ((1u << bits) - 1);
        return skip(size_t(bits));
    }
    void align() { pos_ = std::min((pos_ + 7) & ~size_t(7), n_ * 8); }

  private:
    const uint8_t* d_;
    size_t n_;
    size_t pos_ = 0;
};

// Canonical Huffman decoding: a table for the short codes, which are nearly all of them, and
// the code-by-code walk over the counts for the rest.
class Huffman {
  public:
    bool build(const uint8_t* lengths, int n) {
        std::memset(count_, 0, sizeof count_);
        for (int s = 0; s < n; ++s)
            ++count_[lengths[s]];
        count_[0] = 0;
        int left = 1;
        for (int len = 1; len <= 15; ++len) {
            left = (left << 1) - count_[len];
            if (left < 0)
                return false;
        }
        uint16_t offset[16] = {0};
        for (int len = 1; len < 15; ++len)
            offset[len + 1] = uint16_t(offset[len] + count_[len]);
        for (int s = 0; s < n; ++s)
            if (lengths[s])
                symbol_[offset[lengths[s]]++] = uint16_t(s);
        std::memset(fast_, 0, sizeof fast_);
        unsigned code = 0;
        int k = 0;
        for (int len = 1; len <= kFastBits; ++len, code <<= 1)
            for (int c = 0; c < count_[len]; ++c, ++code) {
                const unsigned rev = Reverse(code, len);
                for (unsigned i = rev; i < (1u << kFastBits); i += 1u << len)
                    fast_[i] = uint16_t(symbol_[k] << 4 | len);
                ++k;
            }
        return true;
    }
    // The next symbol, or -1 when the bits match no code.
    int decode(BitWalk& in) const {
        const uint32_t bits = in.peek();
        if (const uint16_t e = fast_[bits & ((1u << kFastBits) - 1)])
            return in.skip(e & 15) ? e >> 4 : -1;
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= 15; ++len) {
            code |= int(bits >> (len - 1)) & 1;
            const int c = count_[len];
            if (code - first < c)
                return in.skip(size_t(len)) ? symbol_[index + code - first] : -1;
            index += c;
            first = (first + c) << 1;
            code <<= 1;
        }
        return -1;
    }

  private:
    static constexpr int kFastBits = 10;
    static unsigned Reverse(unsigned code, int len) {
        unsigned r = 0;
        for (int i = 0; i < len; ++i, code >>= 1)
            r = r << 1 | (code & 1);
        return r;
    }
    uint16_t count_[16];
    uint16_t symbol_[320];
    uint16_t fast_[1 << kFastBits]; // symbol << 4 | length; 0 for longer codes
};

bool SkipCodes(BitWalk& in, const Huffman& lit, const Huffman& dist) {
    static constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
        int s = lit.decode(in);
        if (s < 256) {
            if (s < 0)
                return false;
            continue;
        }
        if (s == 256)
            return true;
        s -= 257;
        if (s >= 29 || !in.skip(kLengthExtra[s]))
            return false;
        const int d = dist.decode(in);
        if (d < 0 || d >= 30 || !in.skip(kDistanceExtra[d]))
            return false;
    }
}

bool ReadDynamicCodes(BitWalk& in, Huffman* lit, Huffman* dist) {
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint32_t hlit = 0, hdist = 0, hclen = 0;
    if (!in.take(5, &hlit) || !in.take(5, &hdist) || !in.take(4, &hclen))
        return false;
    const int nlit = int(hlit) + 257, ndist = int(hdist) + 1;
    if (nlit > 286 || ndist > 30)
        return false;
    uint8_t codeLengths[19] = {0};
    for (uint32_t i = 0; i < hclen + 4; ++i) {
        uint32_t v = 0;
        if (!in.take(3, &v))
            return false;
        codeLengths[kOrder[i]] = uint8_t(v);
    }
    Huffman lengthCode;
    if (!lengthCode.build(codeLengths, 19))
        return false;
    uint8_t lengths[286 + 30] = {0};
    for (int i = 0; i < nlit + ndist;) {
        const int s = lengthCode.decode(in);
        if (s < 0)
            return false;
        if (s < 16) {
            lengths[i++] = uint8_t(s);
            continue;
        }
        uint32_t extra = 0;
        uint8_t value = 0;
        int repeat = 0;
        if (s == 16) {
            if (i == 0 || !in.take(2, &extra))
                return false;
            value = lengths[i - 1], repeat = 3 + int(extra);
        } else if (s == 17) {
            if (!in.take(3, &extra))
                return false;
            repeat = 3 + int(extra);
        } else {
            if (!in.take(7, &extra))
                return false;
            repeat = 11 + int(extra);
        }
        if (repeat > nlit + ndist - i)
            return false;
        std::memset(lengths + i, value, size_t(repeat));
        i += repeat;
    }
    return lit->build(lengths, nlit) && dist->build(lengths + nlit, ndist);
}

// Bit positions where the final block starts and where it ends.
bool FindFinalBlock(const uint8_t* data, size_t size, size_t* start, size_t* end) {
    BitWalk in(data, size);
    Huffman lit, dist;
    for (;;) {
        const size_t blockStart = in.pos();
        uint32_t final = 0, type = 0;
        if (!in.take(1, &final) || !in.take(2, &type))
            return false;
        if (type == 0) {
            in.align();
            uint32_t len = 0, nlen = 0;
            if (!in.take(16, &len) || !in.take(16, &nlen) || len != (~nlen & 0xFFFF) ||
                !in.skip(size_t(len) * 8))
                return false;
        } else if (type == 1) {
            uint8_t lengths[288 + 30];
            std::memset(lengths, 8, 144);
            std::memset(lengths + 144, 9, 112);
            std::memset(lengths + 256, 7, 24);
            std::memset(lengths + 280, 8, 8);
            std::memset(lengths + 288, 5, 30);
            if (!lit.build(lengths, 288) || !dist.build(lengths + 288, 30) || !SkipCodes(in, lit, dist))
                return false;
        } else if (type == 2) {
            if (!ReadDynamicCodes(in, &lit, &dist) || !SkipCodes(in, lit, dist))
                return false;
        } else {
            return false;
        }
        if (final) {
            *start = blockStart, *end = in.pos();
            return true;
        }
    }
}

} // namespace

size_t EndWithSyncFlush(uint8_t* stream, size_t size, size_t capacity) {
    size_t start = 0, end = 0;
    if (!FindFinalBlock(stream, size, &start, &end))
        return 0;
    size_t n = (end + 7) / 8;
    // The empty stored block's three header bits go into the padding when they fit.
    const size_t header = n * 8 - end < 3 ? 1 : 0;
    if (n + header + 4 > capacity)
        return 0;
    stream[start >> 3] &= uint8_t(~(1u << (start & 7)));
    if (end & 7) // the padding becomes the start of the stored block's header: it must read as zeros
        stream[n - 1] &= uint8_t((1u << (end & 7)) - 1);
    if (header)
        stream[n++] = 0;
    const uint8_t empty[4] = {0x00, 0x00, 0xFF, 0xFF};
    std::memcpy(stream + n, empty, 4);
    return n + 4;
}

bool EndWithSyncFlush(std::vector<uint8_t>* stream) {
    const size_t size = stream->size();
    stream->resize(size + 5);
    const size_t n = EndWithSyncFlush(stream->data(), size, stream->size());
    stream->resize(n ? n : size);
    return n != 0;
}

} // namespace zc::codecs::detail

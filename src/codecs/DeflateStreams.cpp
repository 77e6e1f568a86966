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
    // At least 56 bits from the current position (enough for a length, a distance and their
    // extra bits); zeros past the end.
    uint64_t peek() const {
        const size_t byte = pos_ >> 3;
        uint64_t v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            if (byte + 8 <= n_) {
                std::memcpy(&v, d_ + byte, 8);
                return v >> (pos_ & 7);
            }
        }
        for (size_t i = 0; i < 8 && byte + i < n_; ++i)
            v |= uint64_t(d_[byte + i]) << (8 * i);
        return v >> (pos_ & 7);
    }
    bool skip(size_t bits) {
        if (bits > n_ * 8 - pos_)
            return false;
        pos_ += bits;
        return true;
    }
    bool take(int bits, uint32_t* v) {
        *v = uint32_t(peek()) & ((1u << bits) - 1);
        return skip(size_t(bits));
    }
    void align() { pos_ = std::min((pos_ + 7) & ~size_t(7), n_ * 8); }
    const uint8_t* data() const { return d_; }
    size_t size() const { return n_; }
    void seek(size_t pos) { pos_ = pos; }

  private:
    const uint8_t* d_;
    size_t n_;
    size_t pos_ = 0;
};

// Canonical Huffman decoding: a table for the short codes, which are nearly all of them, and
// the code-by-code walk over the counts for the rest. A table entry also holds the bits that the
// symbol takes together with the extra bits that follow it, so skipping a symbol is one look-up.
template <int kFastBits> class Huffman {
  public:
    // `extra`: the number of extra bits after each symbol (none when null).
    bool build(const uint8_t* lengths, int n, const uint8_t* extra = nullptr) {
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
        for (int s = 0; s < n; ++s) {
            extra_[s] = extra ? extra[s] : 0;
            if (lengths[s])
                symbol_[offset[lengths[s]]++] = uint16_t(s);
        }
        std::memset(fast_, 0, sizeof fast_);
        unsigned code = 0;
        int k = 0;
        for (int len = 1; len <= kFastBits; ++len, code <<= 1)
            for (int c = 0; c < count_[len]; ++c, ++code) {
                const unsigned rev = Reverse(code, len);
                const unsigned sym = symbol_[k++];
                const uint32_t entry = uint32_t(sym) << 16 | uint32_t(len + extra_[sym]) << 8 | uint32_t(len);
                for (unsigned i = rev; i < (1u << kFastBits); i += 1u << len)
                    fast_[i] = entry;
            }
        return true;
    }
    // The next symbol, or -1 when the bits match no code.
    int decode(BitWalk& in) const {
        int symbol = 0;
        unsigned length = 0, used = 0;
        if (!next(in.peek(), &symbol, &length, &used))
            return -1;
        return in.skip(length) ? symbol : -1;
    }
    // The symbol at the start of `bits`, the length of its code, and the bits that it and its
    // extra bits take; false when the bits match no code.
    bool next(uint64_t bits, int* symbol, unsigned* length, unsigned* used) const {
        if (const uint32_t e = fast_[bits & ((1u << kFastBits) - 1)]) {
            *symbol = int(e >> 16), *used = (e >> 8) & 0xFF, *length = e & 0xFF;
            return true;
        }
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= 15; ++len) {
            code |= int(bits >> (len - 1)) & 1;
            const int c = count_[len];
            if (code - first < c) {
                *symbol = symbol_[index + code - first];
                *length = unsigned(len), *used = unsigned(len) + extra_[*symbol];
                return true;
            }
            index += c;
            first = (first + c) << 1;
            code <<= 1;
        }
        return false;
    }

  private:
    static unsigned Reverse(unsigned code, int len) {
        unsigned r = 0;
        for (int i = 0; i < len; ++i, code >>= 1)
            r = r << 1 | (code & 1);
        return r;
    }
    uint16_t count_[16];
    uint16_t symbol_[320];
    uint8_t extra_[320];
    uint32_t fast_[1 << kFastBits]; // symbol << 16 | bits with the extra bits << 8 | code length; 0 for
                                    // longer codes
};
// Tables of 10 bits for literals and lengths, 8 for distances; code-length codes have at most 7.
using LiteralCode = Huffman<10>;
using DistanceCode = Huffman<8>;
using CodeLengthCode = Huffman<7>;

// The extra bits after each literal/length symbol (288 of them in the fixed code) and after each
// distance symbol (32); the symbols past the last valid one are refused where they are read.
struct ExtraBits {
    uint8_t lengths[288] = {};
    uint8_t distances[32] = {};
    constexpr ExtraBits() {
        for (int s = 265; s < 285; ++s)
            lengths[s] = uint8_t((s - 261) / 4);
        for (int d = 4; d < 30; ++d)
            distances[d] = uint8_t(d / 2 - 1);
    }
};
constexpr ExtraBits kExtra;

// Walks the codes of one block up to its end-of-block symbol; a literal is one look-up, a
// length and its distance two, both from the same 56 bits. While eight bytes remain, the bits
// come from a buffer refilled without a branch, as fast inflaters do; the last few one by one.
bool SkipCodes(BitWalk& in, const LiteralCode& lit, const DistanceCode& dist) {
    if constexpr (std::endian::native == std::endian::little) {
        const uint8_t* const begin = in.data();
        const uint8_t* const last = begin + in.size() - std::min<size_t>(in.size(), 8);
        const uint8_t* next = begin + (in.pos() >> 3);
        if (in.size() >= 8 && next <= last) {
            uint64_t buf = 0;
            std::memcpy(&buf, next, 8);
            buf >>= in.pos() & 7;
            unsigned left = 64 - unsigned(in.pos() & 7); // bits in `buf` not yet walked
            next += 8;
            while (next <= last) {
                // Tops the buffer up to at least 57 bits; only the whole bytes it takes are counted
                // (the bits of a partial one come again with the next load).
                uint64_t more = 0;
                std::memcpy(&more, next, 8);
                const unsigned bytes = (64 - left) >> 3;
                buf |= left < 64 ? more << left : 0;
                next += bytes;
                left += bytes * 8;
                int s = 0, d = 0;
                unsigned length = 0, used = 0, extra = 0;
                if (!lit.next(buf, &s, &length, &used))
                    return false;
                if (s > 256) {
                    if (s > 285 || !dist.next(buf >> used, &d, &length, &extra) || d >= 30)
                        return false;
                    used += extra;
                }
                buf >>= used;
                left -= used;
                if (s == 256) {
                    in.seek(size_t(next - begin) * 8 - left);
                    return true;
                }
            }
            in.seek(size_t(next - begin) * 8 - left);
        }
    }
    for (;;) {
        const uint64_t bits = in.peek();
        int s = 0, d = 0;
        unsigned length = 0, used = 0, more = 0;
        if (!lit.next(bits, &s, &length, &used))
            return false;
        if (s < 256) {
            if (!in.skip(used))
                return false;
            continue;
        }
        if (s == 256)
            return in.skip(used);
        if (s > 285 || !dist.next(bits >> used, &d, &length, &more) || d >= 30 || !in.skip(used + more))
            return false;
    }
}

bool ReadDynamicCodes(BitWalk& in, LiteralCode* lit, DistanceCode* dist) {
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
    CodeLengthCode lengthCode;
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
    return lit->build(lengths, nlit, kExtra.lengths) && dist->build(lengths + nlit, ndist, kExtra.distances);
}

// Bit positions where the final block starts and where it ends.
bool FindFinalBlock(const uint8_t* data, size_t size, size_t* start, size_t* end) {
    BitWalk in(data, size);
    LiteralCode lit;
    DistanceCode dist;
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
            if (!lit.build(lengths, 288, kExtra.lengths) ||
                !dist.build(lengths + 288, 30, kExtra.distances) || !SkipCodes(in, lit, dist))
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

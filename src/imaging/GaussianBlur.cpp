#include "imaging/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>

namespace zc {
namespace {

// The loops below run over whole rows per weight, which the compiler vectorises; they are
// built for AVX2 too, chosen at run time, since 32-bit multiplies are slow without it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#define ZC_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZC_VECTOR_CLONES
#endif

// One row along itself: `p` points into a copy padded with r zero pixels on both sides.
ZC_VECTOR_CLONES
void BlurRow(const std::uint8_t* p, std::uint8_t* out, std::int32_t* acc, int rowLen, int channels,
             const std::int32_t* w, int r) {
    const std::int32_t w0 = w[0];
    for (int i = 0; i < rowLen; ++i)
        acc[i] = 32768 + w0 * p[i];
    for (int k = 1; k <= r; ++k) {
        const std::int32_t wk = w[k];
        const std::uint8_t* left = p - k * channels;
        const std::uint8_t* right = p + k * channels;
        for (int i = 0; i < rowLen; ++i)
            acc[i] += wk * (left[i] + right[i]);
    }
    for (int i = 0; i < rowLen; ++i)
        out[i] = std::uint8_t(std::min(255, acc[i] >> 16));
}

ZC_VECTOR_CLONES
void StartColumn(const std::uint8_t* src, std::int32_t* acc, int rowLen, std::int32_t w0) {
    for (int i = 0; i < rowLen; ++i)
        acc[i] = 32768 + w0 * src[i];
}

ZC_VECTOR_CLONES
void AddWeightedRow(const std::uint8_t* src, std::int32_t* acc, int rowLen, std::int32_t wk) {
    for (int i = 0; i < rowLen; ++i)
        acc[i] += wk * src[i];
}

// The two rows at the same distance share their weight: added before the multiply.
ZC_VECTOR_CLONES
void AddWeightedPair(const std::uint8_t* a, const std::uint8_t* b, std::int32_t* acc, int rowLen,
                     std::int32_t wk) {
    for (int i = 0; i < rowLen; ++i)
        acc[i] += wk * (a[i] + b[i]);
}

ZC_VECTOR_CLONES
void FinishRow(const std::int32_t* acc, std::uint8_t* out, int rowLen) {
    for (int i = 0; i < rowLen; ++i)
        out[i] = std::uint8_t(std::min(255, acc[i] >> 16));
}

struct Plane {
    std::uint8_t* data;
    int width, height;
    qsizetype stride;
    int channels;
    const std::int32_t* w;
    int r;
    // True colour: the fourth byte of each pixel is blurred like the others but must stay 255.
    bool opaque;
    int RowLen() const { return width * channels; }
};

// Row-blurred rows that two bands share: computed before the bands start, because each band
// writes its results over its own input rows as it goes.
struct SharedRows {
    std::vector<std::uint8_t> rows;
    int first = 0, last = 0;
    const std::uint8_t* Row(int y, int rowLen) const {
        return y >= first && y < last ? rows.data() + size_t(y - first) * size_t(rowLen) : nullptr;
    }
};

// Blurs the output rows [first, last) in one go: the rows they need are blurred along
// themselves into a ring of 2r + 1 rows that stays in the cache, and each output row is
// then summed down that ring and written in place. Input row y + r is read only after the
// output rows above y are written, never before, so nothing is overwritten too early.
class BandBlur {
  public:
    explicit BandBlur(const Plane& p)
        : p_(p), slots_(2 * p.r + 1), ring_(size_t(slots_) * size_t(p.RowLen())),
          padded_(size_t(p.width + 2 * p.r) * size_t(p.channels), 0), acc_(size_t(p.RowLen())) {}

    // Blurs row y along itself into `out`.
    void RowPass(int y, std::uint8_t* out) {
        const int len = p_.RowLen(), lead = p_.r * p_.channels;
        std::copy_n(p_.data + y * p_.stride, len, padded_.begin() + lead);
        BlurRow(padded_.data() + lead, out, acc_.data(), len, p_.channels, p_.w, p_.r);
    }

    void Run(int first, int last, const SharedRows& shared) {
        const int len = p_.RowLen(), r = p_.r;
        auto slot = [&](int y) { return ring_.data() + size_t(y % slots_) * size_t(len); };
        auto row = [&](int y) -> const std::uint8_t* {
            const std::uint8_t* s = shared.Row(y, len);
            return s ? s : slot(y);
        };
        auto prepare = [&](int y) {
            if (y >= 0 && y < p_.height && !shared.Row(y, len))
                RowPass(y, slot(y));
        };
        for (int y = std::max(0, first - r); y < std::min(p_.height, first + r); ++y)
            prepare(y);
        for (int y = first; y < last; ++y) {
            prepare(y + r);
            StartColumn(row(y), acc_.data(), len, p_.w[0]);
            for (int k = 1; k <= r; ++k) {
                const bool above = y - k >= 0, below = y + k < p_.height;
                if (above && below)
                    AddWeightedPair(row(y - k), row(y + k), acc_.data(), len, p_.w[k]);
                else if (above)
                    AddWeightedRow(row(y - k), acc_.data(), len, p_.w[k]);
                else if (below)
                    AddWeightedRow(row(y + k), acc_.data(), len, p_.w[k]);
            }
            std::uint8_t* out = p_.data + y * p_.stride;
            FinishRow(acc_.data(), out, len);
            if (p_.opaque)
                for (int i = 3; i < len; i += 4)
                    out[i] = 255;
        }
    }

  private:
    Plane p_;
    int slots_;
    std::vector<std::uint8_t> ring_, padded_;
    std::vector<std::int32_t> acc_;
};

} // namespace

std::vector<std::int32_t> GaussianWeights(double sigma) {
    if (sigma <= 0)
        return {65536};
    std::vector<double> g;
    double total = 0;
    for (int i = 0; i <= 100; ++i) {
        g.push_back(std::exp(-double(i) * i / (2 * sigma * sigma)));
        total += i == 0 ? g.back() : 2 * g.back();
    }
    std::vector<std::int32_t> w;
    for (int i = 0; i <= 100; ++i) {
        const auto v = std::int32_t(std::lround(g[size_t(i)] / total * 65536.0));
        if (v == 0)
            break;
        w.push_back(v);
    }
    return w;
}

namespace {

void Blur(std::uint8_t* data, int width, int height, qsizetype stride, int channels,
          const std::vector<std::int32_t>& weights, bool opaque, bool inTurn = false) {
    const int r = int(weights.size()) - 1;
    if (r <= 0 || width <= 0 || height <= 0 || !data)
        return;
    const Plane plane{data, width, height, stride, channels, weights.data(), r, opaque};
    // Two bands, one per core; small pictures are not worth a thread.
    const int half = height >= 64 ? height / 2 : height;
    SharedRows shared;
    if (half < height) {
        shared.first = std::max(0, half - r);
        shared.last = std::min(height, half + r);
        shared.rows.resize(size_t(shared.last - shared.first) * size_t(plane.RowLen()));
        BandBlur pass(plane);
        for (int y = shared.first; y < shared.last; ++y)
            pass.RowPass(y, shared.rows.data() + size_t(y - shared.first) * size_t(plane.RowLen()));
    }
    // Both bands' buffers are made here, so a failure to get memory leaves the picture as it was.
    BandBlur top(plane);
    std::optional<BandBlur> bottom;
    if (half < height)
        bottom.emplace(plane);
    std::thread other;
    if (bottom && !inTurn) {
        try {
            other = std::thread([&] { bottom->Run(half, height, shared); });
        } catch (...) {
            // No thread to spare: the second band after the first, which never touches the
            // rows the second one reads.
        }
    }
    top.Run(0, half, shared);
    if (other.joinable())
        other.join();
    else if (bottom)
        bottom->Run(half, height, shared);
}

} // namespace

void BlurSamples(std::uint8_t* data, int width, int height, qsizetype stride, int channels,
                 const std::vector<std::int32_t>& weights) {
    Blur(data, width, height, stride, channels, weights, false);
}

namespace detail {
void BlurSamplesInTurn(std::uint8_t* data, int width, int height, qsizetype stride, int channels,
                       const std::vector<std::int32_t>& weights) {
    Blur(data, width, height, stride, channels, weights, false, true);
}
} // namespace detail

void GaussianBlur(QImage& argb, double sigma) {
    if (argb.isNull())
        return;
    if (argb.format() != QImage::Format_ARGB32 && argb.format() != QImage::Format_RGB32)
        argb = argb.convertToFormat(QImage::Format_ARGB32);
    Blur(argb.bits(), argb.width(), argb.height(), argb.bytesPerLine(), 4, GaussianWeights(sigma),
         argb.format() == QImage::Format_RGB32);
}

} // namespace zc

// PNG row filters, chosen per row by the least sum of absolute (signed) bytes, as libpng does
// when every filter is allowed. Encoding has no serial dependency, so SSE2 takes 16 bytes at a
// time, AVX2 32 where the processor has it; the result is byte for byte that of the scalar
// definition.
#include "PngRowFilters.h"

#include <QtGlobal>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zc::codecs::detail {

namespace {

// Paeth predictor: pa, pb and pc are the distances of a+b-c from a, b and c. Ties go to a, then to
// b. Example: a=10, b=20, c=15 gives pa=5, pb=5, pc=0, so c=15 is returned.
inline uint8_t PaethB(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return uint8_t((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c));
}
// Magnitude of the byte read as signed: 200 counts as -56 and costs 56, 128 costs 128, and 0 costs
// 0.
inline uint32_t Cost(uint8_t v) {
    return v < 128 ? v : 256u - v;
}
// f 0 to 4 is None, Sub, Up, Average or Paeth, and any other value falls to Paeth. a is the byte
// one pixel left, b the byte above and c the byte above-left. The uint8_t cast wraps modulo 256.
// Average floors, so a=3, b=4 predicts 3.
inline uint8_t ScalarFilter(int f, int x, int a, int b, int c) {
    switch (f) {
    case 0:
        return uint8_t(x);
    case 1:
        return uint8_t(x - a);
    case 2:
        return uint8_t(x - b);
    case 3:
        return uint8_t(x - ((a + b) >> 1));
    default:
        return uint8_t(x - PaethB(a, b, c));
    }
}

#ifdef __SSE2__
// max(v, -v) per 16-bit lane. Differences of zero-extended bytes stay within ±510, so negation
// cannot overflow.
inline __m128i Abs16(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}
// Same choice as PaethB, lane by lane. useA is all ones where pa exceeds neither pb nor pc, and
// useB where pb does not exceed pc. The masks then select a, else b, else c.
inline __m128i Paeth16(__m128i a, __m128i b, __m128i c) {
    const __m128i pa = Abs16(_mm_sub_epi16(b, c)), pb = Abs16(_mm_sub_epi16(a, c));
    const __m128i pc = Abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
    const __m128i ones = _mm_set1_epi16(-1);
    const __m128i useA =
        _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)), ones);
    const __m128i useB = _mm_andnot_si128(_mm_cmpgt_epi16(pb, pc), ones);
    const __m128i bc = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, c));
    return _mm_or_si128(_mm_and_si128(useA, a), _mm_andnot_si128(useA, bc));
}
// Bytes are zero-extended to 16 bits in two halves and packed back. Every result is one of a, b or
// c, so the saturating pack never clips.
inline __m128i Paeth8(__m128i a, __m128i b, __m128i c) {
    const __m128i z = _mm_setzero_si128();
    const __m128i lo = Paeth16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z), _mm_unpacklo_epi8(c, z));
    const __m128i hi = Paeth16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z), _mm_unpackhi_epi8(c, z));
    return _mm_packus_epi16(lo, hi);
}
inline __m128i Avg8(__m128i a, __m128i b) { // floor((a + b) / 2); pavgb rounds up
    // pavgb computes (a+b+1)>>1, and the low bit of a^b is 1 exactly when a+b is odd. Example:
    // a=3, b=4 gives 4-1=3.
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}
// min(v, -v) as unsigned bytes equals Cost: v=200 gives min(200, 56)=56. The SAD against zero then
// adds up each 8-byte half into its own 64-bit lane.
inline __m128i CostSum(__m128i v) {
    const __m128i z = _mm_setzero_si128();
    return _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(z, v)), z);
}
inline uint64_t Lanes(__m128i s) {
    return uint64_t(_mm_cvtsi128_si64(s)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
}
inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

// `prev` is the row above, all zeros for the first row.
void FilterRowSse2(const uint8_t* cur, const uint8_t* prev, size_t n, int bpp, uint8_t* out) {
    // One running total per filter type, so every filter is costed over the same bytes before one
    // is chosen.
    uint64_t sum[5] = {0, 0, 0, 0, 0};
    // The first pixel of a row has no left neighbour, so a and c are taken as zero. The min keeps
    // a row shorter than one pixel in bounds.
    const size_t head = std::min(size_t(bpp), n);
    for (size_t i = 0; i < head; ++i)
        for (int f = 0; f < 5; ++f)
            sum[f] += Cost(ScalarFilter(f, cur[i], 0, prev[i], 0));
    size_t i = head;
#ifdef __SSE2__
    __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0, s4 = s0;
    // The block loop starts at head, so i-bpp is never before the row start. It stops while 16
    // bytes still fit.
    for (; i + 16 <= n; i += 16) {
        const __m128i x = Load(cur + i), a = Load(cur + i - bpp), b = Load(prev + i),
                      c = Load(prev + i - bpp);
        // Each step adds at most 16*128 to a 64-bit lane, so the sums cannot overflow for any row
        // length.
        s0 = _mm_add_epi64(s0, CostSum(x));
        s1 = _mm_add_epi64(s1, CostSum(_mm_sub_epi8(x, a)));
        s2 = _mm_add_epi64(s2, CostSum(_mm_sub_epi8(x, b)));
        s3 = _mm_add_epi64(s3, CostSum(_mm_sub_epi8(x, Avg8(a, b))));
        s4 = _mm_add_epi64(s4, CostSum(_mm_sub_epi8(x, Paeth8(a, b, c))));
    }
    sum[0] += Lanes(s0), sum[1] += Lanes(s1), sum[2] += Lanes(s2), sum[3] += Lanes(s3), sum[4] += Lanes(s4);
#endif
    // Scalar tail for the last n-i bytes (fewer than 16, or all of them without SSE2).
    for (; i < n; ++i)
        for (int f = 0; f < 5; ++f)
            sum[f] += Cost(ScalarFilter(f, cur[i], cur[i - bpp], prev[i], prev[i - bpp]));
    // A strict < keeps the lowest filter number on ties. Equal sums for None and Sub choose None.
    int f = 0;
    for (int k = 1; k < 5; ++k)
        if (sum[k] < sum[f])
            f = k;
    // out must hold n+1 bytes: the filter type, then the filtered row.
    out[0] = uint8_t(f);
    uint8_t* o = out + 1;
    // Filter None leaves the row unchanged, so it is copied as is.
    if (f == 0) {
        std::memcpy(o, cur, n);
        return;
    }
    for (i = 0; i < head; ++i)
        o[i] = ScalarFilter(f, cur[i], 0, prev[i], 0);
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        const __m128i x = Load(cur + i), a = Load(cur + i - bpp), b = Load(prev + i),
                      c = Load(prev + i - bpp);
        // f is fixed for the whole row, so each block uses the same predictor as the scalar head
        // and tail.
        const __m128i pred = f == 1 ? a : f == 2 ? b : f == 3 ? Avg8(a, b) : Paeth8(a, b, c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_sub_epi8(x, pred));
    }
#endif
    for (; i < n; ++i)
        o[i] = ScalarFilter(f, cur[i], cur[i - bpp], prev[i], prev[i - bpp]);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with AVX2, 32 bytes at a time (its byte unpacks and packs stay within 128-bit lanes,
// so a round trip through 16-bit lanes keeps the order); chosen at run time.
#define ZC_PNG_AVX2 1
// The target attribute lets these functions use AVX2 in code otherwise compiled without it. They
// are reached only through ChosenFilterRow after UseAvx2 succeeds.
#define ZC_AVX2 __attribute__((target("avx2")))
ZC_AVX2 inline __m256i Abs16x2(__m256i v) {
    return _mm256_abs_epi16(v);
}
ZC_AVX2 inline __m256i Paeth16x2(__m256i a, __m256i b, __m256i c) {
    const __m256i pa = Abs16x2(_mm256_sub_epi16(b, c)), pb = Abs16x2(_mm256_sub_epi16(a, c));
    const __m256i pc = Abs16x2(_mm256_sub_epi16(_mm256_add_epi16(a, b), _mm256_add_epi16(c, c)));
    const __m256i notA = _mm256_or_si256(_mm256_cmpgt_epi16(pa, pb), _mm256_cmpgt_epi16(pa, pc));
    // The cmpgt masks are all ones or all zeros per 16-bit lane, so blendv takes both bytes of a
    // lane from the same operand.
    const __m256i bc = _mm256_blendv_epi8(b, c, _mm256_cmpgt_epi16(pb, pc));
    return _mm256_blendv_epi8(a, bc, notA);
}
ZC_AVX2 inline __m256i Paeth8x2(__m256i a, __m256i b, __m256i c) {
    const __m256i z = _mm256_setzero_si256();
    const __m256i lo =
        Paeth16x2(_mm256_unpacklo_epi8(a, z), _mm256_unpacklo_epi8(b, z), _mm256_unpacklo_epi8(c, z));
    const __m256i hi =
        Paeth16x2(_mm256_unpackhi_epi8(a, z), _mm256_unpackhi_epi8(b, z), _mm256_unpackhi_epi8(c, z));
    return _mm256_packus_epi16(lo, hi);
}
ZC_AVX2 inline __m256i Avg8x2(__m256i a, __m256i b) {
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b),
                           _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}
ZC_AVX2 inline __m256i CostSumx2(__m256i v) {
    const __m256i z = _mm256_setzero_si256();
    // The SAD yields four 64-bit sums, one for each 8-byte group.
    return _mm256_sad_epu8(_mm256_min_epu8(v, _mm256_sub_epi8(z, v)), z);
}
ZC_AVX2 inline uint64_t Lanesx2(__m256i s) {
    // The upper 128 bits are folded onto the lower, then the two halves are added.
    const __m128i t = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
    return uint64_t(_mm_cvtsi128_si64(t)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(t, t)));
}
ZC_AVX2 inline __m256i Loadx2(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Same steps as FilterRowSse2 with 32-byte blocks. Up to 31 trailing bytes go through the scalar
// loop, with no 16-byte pass in between.
ZC_AVX2 void FilterRowAvx2(const uint8_t* cur, const uint8_t* prev, size_t n, int bpp, uint8_t* out) {
    uint64_t sum[5] = {0, 0, 0, 0, 0};
    const size_t head = std::min(size_t(bpp), n);
    for (size_t i = 0; i < head; ++i)
        for (int f = 0; f < 5; ++f)
            sum[f] += Cost(ScalarFilter(f, cur[i], 0, prev[i], 0));
    size_t i = head;
    __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0, s4 = s0;
    for (; i + 32 <= n; i += 32) {
        const __m256i x = Loadx2(cur + i), a = Loadx2(cur + i - bpp), b = Loadx2(prev + i),
                      c = Loadx2(prev + i - bpp);
        s0 = _mm256_add_epi64(s0, CostSumx2(x));
        s1 = _mm256_add_epi64(s1, CostSumx2(_mm256_sub_epi8(x, a)));
        s2 = _mm256_add_epi64(s2, CostSumx2(_mm256_sub_epi8(x, b)));
        s3 = _mm256_add_epi64(s3, CostSumx2(_mm256_sub_epi8(x, Avg8x2(a, b))));
        s4 = _mm256_add_epi64(s4, CostSumx2(_mm256_sub_epi8(x, Paeth8x2(a, b, c))));
    }
    sum[0] += Lanesx2(s0), sum[1] += Lanesx2(s1), sum[2] += Lanesx2(s2), sum[3] += Lanesx2(s3),
        sum[4] += Lanesx2(s4);
    for (; i < n; ++i)
        for (int f = 0; f < 5; ++f)
            sum[f] += Cost(ScalarFilter(f, cur[i], cur[i - bpp], prev[i], prev[i - bpp]));
    int f = 0;
    for (int k = 1; k < 5; ++k)
        if (sum[k] < sum[f])
            f = k;
    out[0] = uint8_t(f);
    uint8_t* o = out + 1;
    if (f == 0) {
        std::memcpy(o, cur, n);
        return;
    }
    for (i = 0; i < head; ++i)
        o[i] = ScalarFilter(f, cur[i], 0, prev[i], 0);
    for (; i + 32 <= n; i += 32) {
        const __m256i x = Loadx2(cur + i), a = Loadx2(cur + i - bpp), b = Loadx2(prev + i),
                      c = Loadx2(prev + i - bpp);
        const __m256i pred = f == 1 ? a : f == 2 ? b : f == 3 ? Avg8x2(a, b) : Paeth8x2(a, b, c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i), _mm256_sub_epi8(x, pred));
    }
    for (; i < n; ++i)
        o[i] = ScalarFilter(f, cur[i], cur[i - bpp], prev[i], prev[i - bpp]);
}
#endif

using FilterRowFn = void (*)(const uint8_t*, const uint8_t*, size_t, int, uint8_t*);

// Picks the AVX2 routine only when it was compiled in and UseAvx2 allows it; otherwise
// FilterRowSse2, which itself falls back to scalar without SSE2.
FilterRowFn ChosenFilterRow() {
#ifdef ZC_PNG_AVX2
    if (UseAvx2())
        return FilterRowAvx2;
#endif
    return FilterRowSse2;
}

} // namespace

bool UseAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    // qEnvironmentVariableIntValue yields 0 when the variable is unset or not a number, so only
    // the value 1 turns AVX2 off.
    return __builtin_cpu_supports("avx2") && qEnvironmentVariableIntValue("ZC_PNG_NO_AVX2") != 1;
#else
    return false;
#endif
}

void FilterRow(const uint8_t* cur, const uint8_t* prev, size_t n, int bpp, uint8_t* out) {
    // The function-local static is initialised once, safely across threads, so the CPU check and
    // the environment read happen only on the first call.
    static const FilterRowFn chosen = ChosenFilterRow();
    chosen(cur, prev, n, bpp, out);
}

} // namespace zc::codecs::detail

// PNG row filtering for the writer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zc::codecs::detail {

// Writes the filter type byte and the filtered row of `n` bytes (`bpp` bytes a pixel) to `out`,
// with the filter whose output has the least sum of absolute signed bytes. `prev` is the row
// above, all zeros for the first row.
void FilterRow(const uint8_t* cur, const uint8_t* prev, size_t n, int bpp, uint8_t* out);

// True when the writer's rows may take their AVX2 routines: the processor has AVX2 and
// ZC_PNG_NO_AVX2=1 does not keep the narrower ones (for comparisons and tests).
bool UseAvx2();

} // namespace zc::codecs::detail

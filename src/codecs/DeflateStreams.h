// Joining raw deflate streams that were compressed independently (one per band of a picture,
// on separate threads) into one stream, the way parallel gzip tools do. libdeflate has no
// flush: each of its streams ends with a final block, which only the last part may keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zc::codecs::detail {

// Rewrites a complete raw deflate stream so that it ends as a sync flush would: its last block
// no longer final, then an empty stored block that brings the stream to a byte boundary, where
// another stream's blocks may follow. False (stream unchanged) when the data does not parse as
// deflate blocks up to a final one.
bool EndWithSyncFlush(std::vector<uint8_t>* stream);
// The same in place: `size` bytes of stream in a buffer of `capacity` bytes, of which the
// flush needs at most 5 beyond the stream. The new size, or 0 when the data does not parse.
size_t EndWithSyncFlush(uint8_t* stream, size_t size, size_t capacity);

} // namespace zc::codecs::detail

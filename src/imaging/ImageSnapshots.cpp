/*
 * Keeps whole images for undo and redo, as LZ4-compressed blocks of 4 MB of raw pixel bytes, plus
 * a bounded list of such snapshots. A CompressedImage either compresses at construction or, from
 * Deferred, holds a shared QImage until Compact swaps it for the compressed form. Compression and
 * ToImage's decompression run their blocks through ForBlocksInParallel. SnapshotList keeps entries
 * in a deque, oldest first, and compacts every held entry before appending, so at most the last
 * pushed entry is still deferred. Running out of memory, or any LZ4 failure, surfaces as
 * ImageAllocError.
 */
#include "imaging/ImageSnapshots.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace zc::imaging {

namespace {

// Blocks keep each LZ4 call well inside its input limit and let two threads share the work.
constexpr int kBlockBytes = 4 << 20;

// Runs work(i) for every i below count: even indices on the caller, odd ones on one extra thread.
// An exception cannot leave a thread, so each side records what stopped it. After the join, the
// caller's exception is rethrown first, then the other thread's. Each side stops at its own first
// failure, but the other side still runs to the end.
template <class F> void ForBlocksInParallel(std::size_t count, F&& work) {
    if (count < 2) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::exception_ptr failure;
    auto half = [&](std::size_t start) {
        try {
            for (std::size_t i = start; i < count; i += 2)
                work(i);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    std::exception_ptr first;
    std::thread other;
    try {
        other = std::thread(half, std::size_t(1));
    } catch (...) {
        // No thread to spare: do it all here.
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    try {
        for (std::size_t i = 0; i < count; i += 2)
            work(i);
    } catch (...) {
        first = std::current_exception();
    }
    other.join();
    if (first)
        std::rethrow_exception(first);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void RequireAllocated(const QImage& image) {
    if (image.isNull())
        throw ImageAllocError();
}

// Size, format and resolution are recorded even for a null image. Such an image keeps no blocks
// and rawBytes_ 0, and ToImage gives it back as null.
CompressedImage::CompressedImage(const QImage& image)
    : size_(image.size()), format_(image.format()), dotsX_(image.dotsPerMeterX()),
      dotsY_(image.dotsPerMeterY()) {
    if (image.isNull())
        return;
    rawBytes_ = std::size_t(image.sizeInBytes());
    // Rounds up to whole blocks. Example: 3840×2160×4 = 33177600 bytes gives 8 blocks, the last of
    // 3817472 bytes.
    const std::size_t count = (rawBytes_ + kBlockBytes - 1) / kBlockBytes;
    try {
        // Every block slot exists before the work starts, so the two threads each write only their
        // own element and the vector never reallocates under them.
        blocks_.resize(count);
        const char* src = reinterpret_cast<const char*>(image.constBits());
        ForBlocksInParallel(count, [&](std::size_t i) {
            const std::size_t offset = i * std::size_t(kBlockBytes);
            const int raw = int(std::min<std::size_t>(kBlockBytes, rawBytes_ - offset));
            // The buffer starts at LZ4's worst case and is then shrunk to the actual compressed
            // length, so a snapshot keeps only what compression produced.
            std::vector<char> buffer(std::size_t(LZ4_compressBound(raw)));
            const int n = LZ4_compress_default(src + offset, buffer.data(), raw, int(buffer.size()));
            if (n <= 0)
                throw ImageAllocError();
            buffer.resize(std::size_t(n));
            buffer.shrink_to_fit();
            blocks_[i].data = std::move(buffer);
            blocks_[i].rawSize = raw;
        });
    } catch (const std::bad_alloc&) {
        throw ImageAllocError();
    }
}

// Stores no resolution and leaves rawBytes_ at 0: ToImage returns raw_ itself, and Compact
// rebuilds every field through the constructor.
CompressedImage CompressedImage::Deferred(const QImage& image) {
    CompressedImage c;
    c.size_ = image.size();
    c.format_ = image.format();
    c.raw_ = image;
    return c;
}

void CompressedImage::Compact() {
    if (raw_.isNull())
        return;
    *this = CompressedImage(raw_); // raw_ is released with the old value
}

QImage CompressedImage::ToImage() const {
    if (!raw_.isNull())
        return raw_;
    if (format_ == QImage::Format_Invalid || size_.isEmpty())
        return {};
    QImage image(size_, format_);
    RequireAllocated(image);
    // The length check makes sure every block decompresses inside the new buffer, at offset i × 4
    // MB.
    if (std::size_t(image.sizeInBytes()) != rawBytes_)
        throw ImageAllocError();
    char* dst = reinterpret_cast<char*>(image.bits());
    ForBlocksInParallel(blocks_.size(), [&](std::size_t i) {
        const std::size_t offset = i * std::size_t(kBlockBytes);
        const Block& b = blocks_[i];
        if (LZ4_decompress_safe(b.data.data(), dst + offset, int(b.data.size()), b.rawSize) != b.rawSize)
            throw ImageAllocError();
    });
    image.setDotsPerMeterX(dotsX_);
    image.setDotsPerMeterY(dotsY_);
    return image;
}

std::size_t CompressedImage::CompressedBytes() const {
    // Counts a deferred image at its full pixel size, so the total reflects memory actually held.
    std::size_t n = sizeof(*this) + (raw_.isNull() ? 0 : std::size_t(raw_.sizeInBytes()));
    for (const auto& b : blocks_)
        n += b.data.size();
    return n;
}

void SnapshotList::Push(CompressedImage snapshot) {
    if (limit_ <= 0)
        return;
    // Evicts the oldest entries until there is room for one more. Example: limit 15 with 15 held
    // drops one. A limit of zero or below stores nothing.
    while (int(items_.size()) >= limit_)
        items_.pop_front();
    // At most one image waits uncompressed, so quick edits without a pause stay bounded.
    Compact();
    items_.push_back(std::move(snapshot));
}

// Neither checks nor evicts against the limit, so the list can briefly hold limit + 1 entries.
void SnapshotList::PushBeyondLimit(CompressedImage snapshot) {
    Compact();
    items_.push_back(std::move(snapshot));
}

CompressedImage SnapshotList::TakeNewest() {
    CompressedImage s = std::move(items_.back());
    items_.pop_back();
    return s;
}

bool SnapshotList::HasDeferred() const {
    for (const auto& s : items_)
        if (s.IsDeferred())
            return true;
    return false;
}

void SnapshotList::Compact() {
    for (auto& s : items_)
        s.Compact();
}

std::size_t SnapshotList::CompressedBytes() const {
    std::size_t n = 0;
    for (const auto& s : items_)
        n += s.CompressedBytes();
    return n;
}

} // namespace zc::imaging

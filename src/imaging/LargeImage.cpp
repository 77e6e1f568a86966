#include "imaging/LargeImage.h"

#include <sys/mman.h>

#include <cstdint>

namespace zc::imaging {
namespace {

struct Mapping {
    void* base;
    size_t length;
};

void Unmap(void* info) {
    auto* m = static_cast<Mapping*>(info);
    ::munmap(m->base, m->length);
    delete m;
}

constexpr size_t kHugePage = kHugePageBytes;
constexpr bool kUsual = kLargeBuffersFromHeap;
constexpr qsizetype kSmall = qsizetype(4) << 20; // below this the usual allocation is fine

} // namespace

QImage AllocateLargeImage(QSize size, QImage::Format format) {
    if (size.isEmpty())
        return {};
    const int depth = QImage(1, 1, format).depth();
    const qsizetype bpl = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    const qsizetype bytes = bpl * size.height();
    if (kUsual || bytes < kSmall || bpl > INT32_MAX)
        return QImage(size, format);
    // Over-allocate to place the buffer on a huge-page boundary, and to whole huge pages: the
    // last part of the picture would otherwise be faulted in 4 KB at a time.
    const size_t whole = (size_t(bytes) + kHugePage - 1) & ~(kHugePage - 1);
    const size_t length = whole + kHugePage;
    void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return QImage(size, format);
    const auto aligned = (reinterpret_cast<std::uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1);
    ::madvise(reinterpret_cast<void*>(aligned), whole, MADV_HUGEPAGE);
    QImage image(reinterpret_cast<uchar*>(aligned), size.width(), size.height(), bpl, format, Unmap,
                 new Mapping{base, length});
    return image;
}

void AdviseHugePages(void* data, size_t bytes) {
    if (kUsual || bytes < size_t(kSmall))
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace zc::imaging

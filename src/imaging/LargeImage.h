#pragma once
// Screen-sized pictures. A 4K frame is 33 MB: allocated the usual way, each of its
// 8,000 pages faults on first touch, which costs far more than the grab itself. These
// buffers ask the kernel for huge pages (2 MB each) so a fresh frame is ready at once.
#include <QImage>

#include <cstddef>

namespace zc::imaging {

inline constexpr size_t kHugePageBytes = size_t(2) << 20;

// Under the address checker large buffers come from the heap like any other: it watches only
// the usual allocations, not a mapping of our own.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLargeBuffersFromHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLargeBuffersFromHeap = true;
#else
inline constexpr bool kLargeBuffersFromHeap = false;
#endif
#else
inline constexpr bool kLargeBuffersFromHeap = false;
#endif

// A new, uninitialised image; null when the memory cannot be had.
QImage AllocateLargeImage(QSize size, QImage::Format format);
// Asks for huge pages over the whole 2 MB extents inside a large buffer that has not been
// written yet (a big output file assembled in memory, say). Nothing happens for small ones.
void AdviseHugePages(void* data, size_t bytes);

} // namespace zc::imaging

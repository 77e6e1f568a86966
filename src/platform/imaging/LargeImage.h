#pragma once
// Screen-sized pictures. A 4K frame is 33 MB: allocated the usual way, each of its
// 8,000 pages faults on first touch, which costs far more than the grab itself. These
// buffers ask the kernel for huge pages (2 MB each) so a fresh frame is ready at once.
#include <QImage>

namespace zc::imaging {

// A new, uninitialised image; null when the memory cannot be had.
QImage AllocateLargeImage(QSize size, QImage::Format format);

} // namespace zc::imaging

// One libFuzzer target per image reader: ZC_FUZZ_READER names the reader (compile
// definition). Whatever a reader accepts must be a well-formed image of the limited size.
#include "codecs/CodecInternal.h"

#include <cstdint>
#include <cstdlib>

namespace detail = zc::codecs::detail;

namespace {

// Small images keep every accepted allocation far below the fuzzer's memory limit and
// the runs fast; the size checks themselves are exercised at this limit just the same.
constexpr qint64 kFuzzPixelLimit = qint64(1) << 22;

QImage Read(const uint8_t* data, size_t size, zc::codecs::ImageParams* p, QString* e) {
#if defined(ZC_FUZZ_ANY)
    return zc::codecs::ReadImage(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), p, e);
#elif defined(ZC_FUZZ_EXIF)
    detail::ParseExif(data, size, &p->exif);
    (void)zc::codecs::EstimateJpegQuality(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)e;
    return {};
#else
    return detail::ZC_FUZZ_READER(detail::ByteReader(data, size), p, e);
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool limited = [] {
        zc::codecs::SetReadPixelLimit(kFuzzPixelLimit);
        return true;
    }();
    (void)limited;
    zc::codecs::ImageParams params;
    QString error;
    const QImage image = Read(data, size, &params, &error);
    if (image.isNull())
        return 0;
    if (image.width() <= 0 || image.height() <= 0 ||
        qint64(image.width()) * image.height() > kFuzzPixelLimit ||
        (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32))
        std::abort();
    // Touch the last pixel: a short buffer shows up here under ASan.
    volatile QRgb last = image.pixel(image.width() - 1, image.height() - 1);
    (void)last;
    return 0;
}

// TIFF through libtiff, entirely in memory: reads the first page of any layout libtiff's
// RGBA interface handles; writes 8-bit RGB(A) with LZW and the resolution tags.
#include "CodecInternal.h"

#include <tiffio.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace zc::codecs::detail {

namespace {

// Log category under which ReadTiff's refusals of oversized pictures are reported through Refuse.
Q_LOGGING_CATEGORY(lcTiff, "zc.codecs.tiff")

// What one pixel may take before it is turned into RGBA: 16-bit CMYK or RGB with a few
// extra channels. More samples than that add decoding work, never anything to the picture.
constexpr double kMaxBytesPerPixel = 16;

// One in-memory stream behind a libtiff handle. rd is set when reading and wr when writing. size
// is the readable length and pos the current offset, which may lie past size after a seek. message
// keeps libtiff's first error for the caller's text.
struct MemFile {
    const uint8_t* rd = nullptr; // reading
    QByteArray* wr = nullptr;    // writing
    size_t size = 0;
    size_t pos = 0;
    QString message;
};

// Copies at most the bytes left after pos, so a read at or past the end returns 0 and a negative
// request counts as 0. With size 100, pos 90 and n 20, k is 10 and pos ends at 100. While writing,
// reads come from the output buffer, so libtiff can read back what it wrote.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    const size_t avail = f->pos < f->size ? f->size - f->pos : 0;
    const size_t k = std::min<size_t>(size_t(std::max<tmsize_t>(n, 0)), avail);
    if (k)
        std::memcpy(buf, (f->rd ? f->rd : reinterpret_cast<const uint8_t*>(f->wr->constData())) + f->pos, k);
    f->pos += k;
    return tmsize_t(k);
}

// Writing at pos grows the buffer to pos + n when needed. size then follows the buffer, so
// SizeProc and SEEK_END see everything written so far. Fails with -1 on a stream opened for
// reading.
tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    if (!f->wr || n < 0)
        return -1;
    if (f->pos + size_t(n) > size_t(f->wr->size()))
        f->wr->resize(qsizetype(f->pos + size_t(n)));
    std::memcpy(f->wr->data() + f->pos, buf, size_t(n));
    f->pos += size_t(n);
    f->size = size_t(f->wr->size());
    return n;
}

// Any other whence counts from 0. Targets beyond 2^40 bytes are refused with -1. A smaller target
// past the end is accepted: a read there returns nothing, and a write there grows the buffer up to
// it.
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemFile*>(h);
    uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
    const uint64_t target = base + off;
    if (target > (uint64_t(1) << 40))
        return toff_t(-1);
    f->pos = size_t(target);
    return target;
}

// Nothing to close: the input belongs to ReadTiff's caller and the output buffer to WriteTiff's
// caller.
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t h) {
    return static_cast<MemFile*>(h)->size;
}

// Only input is mapped, handing libtiff the caller's bytes directly. Returning 0 while writing
// makes libtiff go through ReadProc instead, which also leaves the unmap callback nothing to
// release.
int MapProc(thandle_t h, void** base, toff_t* size) {
    auto* f = static_cast<MemFile*>(h);
    if (!f->rd)
        return 0;
    *base = const_cast<uint8_t*>(f->rd);
    *size = f->size;
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// Keeps only the first error, cut to 255 characters, so the caller's text names where decoding
// first went wrong. Returning 1 marks the error as handled for libtiff.
int OnError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    auto* f = static_cast<MemFile*>(user);
    if (f->message.isEmpty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, fmt, ap);
        f->message = QString::fromLatin1(text);
    }
    return 1;
}

// Warnings are dropped, so a readable file with odd tags loads without any output.
int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Opens a handle over f with the callbacks above, and with error and warning handlers that receive
// f itself. Returns null on failure, after which f.message holds libtiff's first error if it
// reported one.
TIFF* Open(MemFile* f, const char* mode) {
    // The single-allocation cap is four bytes per pixel of the largest readable picture plus 1
    // MiB, never above 2 GiB. A limit of 1,000,000 pixels gives 5,048,576 bytes.
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    // No single allocation beyond what the largest accepted image needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        opts, tmsize_t(std::min<qint64>(ReadPixelLimit() * 4 + (1 << 20), qint64(1) << 31)));
    TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, f);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, f);
    TIFF* tif = TIFFClientOpenExt("memory", mode, f, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                  MapProc, UnmapProc, opts);
    TIFFOpenOptionsFree(opts);
    return tif;
}

// Returns dots per inch rounded to a whole number, or 0 when the tag is absent, not positive or
// not finite (a NaN fails v > 0). Centimetre values are scaled by 2.54, so 118.11 per centimetre
// becomes 300 per inch.
double Resolution(TIFF* tif, ttag_t tag, uint16_t unit) {
    float v = 0;
    if (!TIFFGetField(tif, tag, &v) || !(v > 0) || !std::isfinite(v))
        return 0;
    return std::round(unit == RESUNIT_CENTIMETER ? v * 2.54 : v);
}

} // namespace

// Runs in this order: header fields, two size checks, the RGBA interface's own check, decoding
// into a new image, conversion to straight ARGB, then the parameters. Each failure closes the
// handle and returns a null image with the reason passed to e.
QImage ReadTiff(ByteReader r, ImageParams* p, QString* e) {
    MemFile f;
    f.rd = r.data();
    f.size = r.size();
    TIFF* tif = Open(&f, "r");
    if (!tif) {
        Fail(e, QStringLiteral("TIFF: %1").arg(f.message));
        return {};
    }
    QImage image;
    uint32_t w = 0, h = 0;
    uint16_t bits = 0, samples = 0, extra = 0, unit = RESUNIT_INCH;
    uint16_t* extraTypes = nullptr; // libtiff insists on returning the list with the count
    char message[1024] = {0};
    // A missing width or height stays 0 and is left to CheckSize.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Compressed strips expand by at most a few thousand times (LZW, Deflate, JPEG).
    if (!CheckSize(w, h, r.size(), 1.0, 4096.0, e)) {
        TIFFClose(tif);
        return {};
    }
    // The strips' decompressed size grows with the samples per pixel, which the pixel count
    // does not see: thousands of samples per pixel from a few bytes of LZMA or Zstandard
    // would keep the decoder busy for gigabytes that never reach the picture.
    const double bytesPerPixel = double(samples) * bits / 8.0;
    QString why;
    // The bytes-per-pixel test runs first. When it alone fails, CheckSize never runs, why stays
    // empty and the message says too many bytes per pixel. 16-bit CMYK gives 4 × 16 / 8 = 8 and
    // passes; nine 16-bit samples give 18 and are refused.
    if (bytesPerPixel > kMaxBytesPerPixel || !CheckSize(w, h, r.size(), bytesPerPixel, 16384.0, &why)) {
        TIFFClose(tif);
        return Refuse(lcTiff(),
                      QStringLiteral("TIFF of %1 x %2 pixels, %3 samples of %4 bits each: %5")
                          .arg(w)
                          .arg(h)
                          .arg(samples)
                          .arg(bits)
                          .arg(why.isEmpty() ? QStringLiteral("too many bytes per pixel") : why),
                      e);
    }
    // libtiff's RGBA interface decides here whether it can convert this file's layout. Its reason
    // goes into message, which is sized to the 1024 bytes that call may write.
    if (!TIFFRGBAImageOK(tif, message)) {
        Fail(e, QStringLiteral("TIFF: %1").arg(QString::fromLatin1(message)));
        TIFFClose(tif);
        return {};
    }
    // Any extra sample is taken as alpha, whatever type extraTypes gives it.
    const bool alpha = extra > 0;
    image = NewImage(int(w), int(h), alpha, e);
    // The decoder fills w × h contiguous words, so this needs NewImage to return a 32-bit image
    // whose rows lie exactly w words apart.
    if (!image.isNull()) {
        // Writes 0xAABBGGRR words straight into the image, then swaps red and blue.
        if (!TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t*>(image.bits()),
                                       ORIENTATION_TOPLEFT, 0)) {
            Fail(e, QStringLiteral("TIFF: %1")
                        .arg(f.message.isEmpty() ? QStringLiteral("decoding failed") : f.message));
            // A failed decode discards the partly written image, so no half picture is returned.
            image = QImage();
        } else {
            for (uint32_t y = 0; y < h; ++y) {
                QRgb* px = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
                for (uint32_t x = 0; x < w; ++x) {
                    // For a = 128 and a stored red of 64, red becomes 64 × 255 / 128 = 127; the
                    // min caps damaged values above alpha at 255. Fully transparent and fully
                    // opaque pixels are only repacked from 0xAABBGGRR into QRgb's 0xAARRGGBB
                    // order. Without alpha the top byte is ignored and the pixel made opaque.
                    const uint32_t v = px[x];
                    const uint32_t a = alpha ? (v >> 24) : 0xFF;
                    const uint32_t rr = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
                    // libtiff's RGBA interface hands out premultiplied colour; we keep straight ARGB.
                    if (alpha && a && a < 255)
                        px[x] = qRgba(int(std::min<uint32_t>(255, rr * 255 / a)),
                                      int(std::min<uint32_t>(255, g * 255 / a)),
                                      int(std::min<uint32_t>(255, b * 255 / a)), int(a));
                    else
                        px[x] = (a << 24) | (rr << 16) | (g << 8) | b;
                }
            }
        }
    }
    // The parameters describe the file, not the decoded pixels: bits and samples are the stored
    // ones, while the RGBA interface delivered 8 bits per channel.
    if (p && !image.isNull()) {
        p->formatName = QStringLiteral("TIF");
        p->bitsPerSample = bits;
        p->samplesPerPixel = samples;
        p->dpiX = Resolution(tif, TIFFTAG_XRESOLUTION, unit);
        p->dpiY = Resolution(tif, TIFFTAG_YRESOLUTION, unit);
        // With no unit the resolution values are only an aspect ratio, so no dpi is reported.
        if (unit == RESUNIT_NONE)
            p->dpiX = p->dpiY = 0;
    }
    TIFFClose(tif);
    return image;
}

// Writes only 8-bit RGB, with a fourth sample when the image has any transparency, LZW-compressed
// in strips. Every tag must be set before the first scanline. TIFFDefaultStripSize must come after
// width, bits and samples because it derives rows per strip from them.
bool WriteTiff(const QImage& im, const ImageParams& p, QByteArray* out, QString* e) {
    const bool alpha = HasTransparency(im);
    const QImage src = alpha ? ToRgba8888(im) : ToRgb888(im);
    MemFile f;
    f.wr = out;
    TIFF* tif = Open(&f, "w");
    if (!tif) {
        Fail(e, QStringLiteral("TIFF: %1").arg(f.message));
        return false;
    }
    const int samples = alpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(src.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(src.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    if (alpha) {
        // Unassociated alpha: the colour samples are not multiplied by alpha.
        const uint16_t types[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, types);
    }
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    // Resolution is written only when both axes are known, and always in inches. Otherwise the
    // file carries no resolution tags.
    if (p.dpiX > 0 && p.dpiY > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(p.dpiX));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(p.dpiY));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    bool ok = true;
    // Stops at the first failed row. The directory is then not written, but the handle is still
    // closed.
    for (int y = 0; ok && y < src.height(); ++y)
        ok = TIFFWriteScanline(tif, const_cast<uchar*>(src.constScanLine(y)), uint32_t(y), 0) == 1;
    ok = ok && TIFFWriteDirectory(tif);
    TIFFClose(tif);
    if (!ok)
        Fail(e, QStringLiteral("TIFF: %1")
                    .arg(f.message.isEmpty() ? QStringLiteral("encoding failed") : f.message));
    return ok;
}

} // namespace zc::codecs::detail

// PBM/PGM/PPM: reads P1–P6 (8 or 16 bits per sample), writes binary PPM (P6).
#include "CodecInternal.h"
#include "imaging/LargeImage.h"

#include <cstring>

#include <algorithm>

namespace zc::codecs::detail {

namespace {

bool IsSpace(uint8_t c) {
    // The six ASCII white-space bytes, matched exactly.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips white space and comments, then reads a decimal number.
bool Number(ByteReader& r, uint32_t& v, bool singleDigit = false) {
    for (;;) {
        if (!r.left())
            return false;
        const uint8_t c = *r.here();
        if (c == '#') {
            // A comment runs to the end of its line. The line break is then skipped as white space
            // on the next pass.
            while (r.left() && *r.here() != '\n' && *r.here() != '\r')
                r.skip(1);
        } else if (IsSpace(c)) {
            r.skip(1);
        } else {
            break;
        }
    }
    // 64 bits hold any 10-digit value, so the accumulation cannot overflow before the range check.
    uint64_t n = 0;
    int digits = 0;
    while (r.left() && *r.here() >= '0' && *r.here() <= '9') {
        n = n * 10 + (*r.here() - '0');
        r.skip(1);
        // P1 pixels may touch, so "0110" reads as four values. More than 10 digits stops the read,
        // and that value always exceeds the 32-bit limit below.
        if (++digits > 10 || (singleDigit && digits == 1))
            break;
    }
    if (!digits || n > 0xFFFFFFFFu)
        return false;
    v = uint32_t(n);
    return true;
}

} // namespace

QImage ReadPnm(ByteReader r, ImageParams* p, QString* e) {
    // The reader starts at the 'P' of the magic; the digit after it gives the kind.
    r.skip(1);
    uint32_t kind = 0;
    r.u8(kind);
    kind -= '0';
    uint32_t w = 0, h = 0, maxval = 1;
    // P1 and P4 have no maximum value field, so maxval stays 1.
    if (!Number(r, w) || !Number(r, h) || (kind != 1 && kind != 4 && !Number(r, maxval))) {
        Fail(e, QStringLiteral("PNM header truncated"));
        return {};
    }
    if (maxval == 0 || maxval > 65535) {
        Fail(e, QStringLiteral("PNM maximum value invalid"));
        return {};
    }
    const bool raw = kind >= 4;
    const int samples = (kind == 3 || kind == 6) ? 3 : 1;
    const int sampleBytes = maxval > 255 ? 2 : 1;
    if (raw)
        r.skip(1); // the single white-space character before the raster
    double bytesPerPixel = kind == 4 ? 1.0 / 8 : double(samples * sampleBytes);
    // Text rasters need at least a digit and a separator per sample (P1: one digit).
    double expansion = 1.0;
    if (!raw) {
        bytesPerPixel = 1.0;
        // Text rasters use 1 byte per pixel and an expansion of 1 for P1, 0.5 for P2 and 1/6 for
        // P3, passed with the remaining bytes to CheckSize.
        expansion = kind == 1 ? 1.0 : 0.5 / samples;
    }
    if (!CheckSize(w, h, r.left(), bytesPerPixel, expansion, e))
        return {};
    QImage image = NewImage(int(w), int(h), false, e);
    if (image.isNull())
        return {};
    // P4 packs 8 pixels per byte with each row padded to whole bytes, so w=10 takes 2 bytes.
    const size_t rowBytes = kind == 4 ? (size_t(w) + 7) / 8 : size_t(w) * samples * sampleBytes;
    // Values are clamped to maxval, then mapped to 0..255. With maxval 1023, 512 becomes 127.
    // 65535*255 still fits in 32 bits.
    auto scale = [&](uint32_t v) { return int(std::min<uint32_t>(v, maxval) * 255u / maxval); };
    bool truncated = false;
    for (uint32_t y = 0; y < h && !truncated; ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        if (raw) {
            // A short raw row fails the whole image rather than leaving rows blank.
            if (r.left() < rowBytes) {
                truncated = true;
                break;
            }
            const uint8_t* s = r.here();
            if (kind == 6 && maxval == 255) { // the common case, without scaling
                RgbToRow(s, out, int(w));
                r.skip(rowBytes);
                continue;
            }
            for (uint32_t x = 0; x < w; ++x) {
                if (kind == 4) {
                    // Most significant bit first, and a set bit is black.
                    out[x] = ((s[x >> 3] >> (7 - (x & 7))) & 1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                    continue;
                }
                int c[3];
                for (int k = 0; k < samples; ++k) {
                    const size_t at = (size_t(x) * samples + k) * sampleBytes;
                    c[k] = scale(sampleBytes == 2 ? uint32_t((s[at] << 8) | s[at + 1]) : s[at]);
                }
                out[x] = samples == 3 ? qRgb(c[0], c[1], c[2]) : qRgb(c[0], c[0], c[0]);
            }
            r.skip(rowBytes);
            continue;
        }
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t c[3] = {0, 0, 0};
            for (int k = 0; k < samples; ++k)
                if (!Number(r, c[k], kind == 1))
                    truncated = true;
            if (truncated)
                break;
            if (kind == 1)
                out[x] = c[0] ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            else if (samples == 3)
                out[x] = qRgb(scale(c[0]), scale(c[1]), scale(c[2]));
            else
                out[x] = qRgb(scale(c[0]), scale(c[0]), scale(c[0]));
        }
    }
    if (truncated) {
        Fail(e, QStringLiteral("PNM raster truncated"));
        return {};
    }
    if (p) {
        p->formatName = QStringLiteral("PXM");
        p->bitsPerSample = (kind == 1 || kind == 4) ? 1 : sampleBytes * 8;
        p->samplesPerPixel = samples;
    }
    return image;
}

bool WritePpm(const QImage& im, const ImageParams&, QByteArray* out, QString*) {
    // Opaque pixels go straight into the file's rows; transparent ones are flattened first.
    const bool flatten = im.hasAlphaChannel() || (im.format() != QImage::Format_RGB32);
    const QImage rgb = flatten ? ToRgb888(im) : im;
    const QByteArray header =
        QStringLiteral("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1();
    const qsizetype row = qsizetype(rgb.width()) * 3;
    // The output is sized exactly: the header plus 3 bytes per pixel.
    out->resize(header.size() + row * rgb.height());
    char* at = out->data();
    imaging::AdviseHugePages(at, size_t(out->size()));
    std::memcpy(at, header.constData(), size_t(header.size()));
    at += header.size();
    for (int y = 0; y < rgb.height(); ++y, at += row) {
        if (flatten)
            std::memcpy(at, rgb.constScanLine(y), size_t(row));
        else
            RowToRgb(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)), reinterpret_cast<uint8_t*>(at),
                     rgb.width());
    }
    return true;
}

} // namespace zc::codecs::detail

// PSD: reads the flattened composite image of 8-bit RGB, greyscale and indexed files,
// raw or PackBits-compressed. Layers are not read: the composite is what viewers show.
#include "CodecInternal.h"

#include <cmath>

namespace zc::codecs::detail {

namespace {

// PackBits into `out` (exactly `n` bytes); false when the source runs out first.
bool UnpackBits(const uint8_t* s, size_t len, uint8_t* out, size_t n) {
    // A control byte c of 0..127 copies the next c+1 bytes. A value of -1..-127 repeats the next
    // byte 1-c times (so -3 gives 4 copies), and -128 does nothing. Output beyond n is dropped,
    // but a literal still advances the source by its full length.
    size_t i = 0, o = 0;
    while (o < n) {
        if (i >= len)
            return false;
        const int c = int8_t(s[i++]);
        if (c >= 0) {
            const size_t k = std::min<size_t>(size_t(c) + 1, n - o);
            if (i + k > len)
                return false;
            std::memcpy(out + o, s + i, k);
            i += size_t(c) + 1, o += k;
        } else if (c != -128) {
            if (i >= len)
                return false;
            const size_t k = std::min<size_t>(size_t(1 - c), n - o);
            std::memset(out + o, s[i++], k);
            o += k;
        }
    }
    return true;
}

// Walks the resource blocks until one with id 0x03ED. A bad signature or an overrunning block
// yields 0.
double ResolutionFromResources(const uint8_t* d, size_t n) {
    ByteReader r(d, n);
    while (r.left() >= 12) {
        uint32_t sig = 0, id = 0, nameLen = 0, size = 0;
        r.be32(sig);
        r.be16(id);
        // The name is a length byte plus text, padded to even: length 0 skips 1 byte, length 3
        // skips 3.
        if (sig != 0x3842494Du || !r.u8(nameLen) || !r.skip(nameLen + ((nameLen + 1) & 1)) || !r.be32(size) ||
            size > r.left())
            return 0;
        if (id == 0x03ED && size >= 16) {
            ByteReader f(r.here(), size);
            uint32_t hRes = 0, unit = 0;
            f.be32(hRes);
            f.be16(unit);
            // The horizontal resolution is 16.16 fixed point, so 72<<16 reads as 72.
            const double v = hRes / 65536.0;
            return unit == 2 ? v * 2.54 : v; // unit 2: pixels per centimetre
        }
        r.skip(size + (size & 1));
    }
    return 0;
}

} // namespace

// Sections are read in file order: header, colour mode data, resources, layers and masks, then
// image data. Each one is length-checked before it is skipped.
QImage ReadPsd(ByteReader r, ImageParams* p, QString* e) {
    uint32_t sig = 0, version = 0, channels = 0, h = 0, w = 0, depth = 0, mode = 0;
    // The 6 skipped bytes follow the version field in the header.
    if (!r.be32(sig) || !r.be16(version) || !r.skip(6) || !r.be16(channels) || !r.be32(h) || !r.be32(w) ||
        !r.be16(depth) || !r.be16(mode)) {
        Fail(e, QStringLiteral("PSD header truncated"));
        return {};
    }
    const bool rgb = mode == 3, grey = mode == 1, indexed = mode == 2;
    const uint32_t colourChannels = rgb ? 3 : 1;
    if (version != 1 || depth != 8 || !(rgb || grey || indexed) || channels < colourChannels ||
        channels > 56) {
        Fail(e, QStringLiteral("PSD variant not supported (mode %1, %2 bit)").arg(mode).arg(depth));
        return {};
    }
    uint32_t len = 0;
    std::vector<QRgb> palette(256, qRgb(0, 0, 0));
    if (!r.be32(len) || len > r.left()) {
        Fail(e, QStringLiteral("PSD colour data truncated"));
        return {};
    }
    // An indexed palette is three 256-byte planes, red, green and blue, in that order.
    if (indexed && len >= 768)
        for (int i = 0; i < 256; ++i)
            palette[size_t(i)] = qRgb(r.here()[i], r.here()[256 + i], r.here()[512 + i]);
    r.skip(len);
    double dpi = 0;
    if (!r.be32(len) || len > r.left()) {
        Fail(e, QStringLiteral("PSD resources truncated"));
        return {};
    }
    dpi = ResolutionFromResources(r.here(), len);
    r.skip(len);
    if (!r.be32(len) || !r.skip(len)) { // layers and masks
        Fail(e, QStringLiteral("PSD layer section truncated"));
        return {};
    }
    uint32_t compression = 0;
    if (!r.be16(compression) || compression > 1) {
        Fail(e, QStringLiteral("PSD compression not supported"));
        return {};
    }
    // Only the colour channels and one alpha channel are decoded.
    const uint32_t used = std::min<uint32_t>(channels, colourChannels + (indexed ? 0 : 1));
    const bool alpha = used > colourChannels;
    if (!CheckSize(w, h, r.left(), double(used), compression ? 64.0 : 1.0, e))
        return {};
    const size_t plane = size_t(w) * h;
    std::vector<uint8_t> planes(plane * used);
    // Raw planes lie one after another, w*h bytes each, so only the first `used` planes are
    // copied.
    if (compression == 0) {
        if (r.left() < plane * used) {
            Fail(e, QStringLiteral("PSD image data truncated"));
            return {};
        }
        std::memcpy(planes.data(), r.here(), plane * used);
    } else {
        // The row-length table lists all channels (2 bytes per row), and the row data begins after
        // it. The used channels come first, so the loop stops after used*h rows.
        const size_t rows = size_t(channels) * h;
        if (r.left() < rows * 2) {
            Fail(e, QStringLiteral("PSD row table truncated"));
            return {};
        }
        const uint8_t* table = r.here();
        size_t at = r.pos() + rows * 2;
        for (size_t row = 0; row < size_t(used) * h; ++row) {
            const size_t count = size_t(table[2 * row] << 8 | table[2 * row + 1]);
            // Each compressed row must unpack to exactly w bytes, straight into its place in the
            // planes.
            if (at + count > r.size() || !UnpackBits(r.data() + at, count, planes.data() + row * w, w)) {
                Fail(e, QStringLiteral("PSD row data truncated"));
                return {};
            }
            at += count;
        }
    }
    QImage image = NewImage(int(w), int(h), alpha, e);
    if (image.isNull())
        return {};
    for (uint32_t y = 0; y < h; ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        const size_t o = size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t c0 = planes[o + x];
            QRgb c = indexed ? palette[c0]
                     : rgb   ? qRgb(c0, planes[plane + o + x], planes[2 * plane + o + x])
                             : qRgb(c0, c0, c0);
            if (alpha)
                c = (c & 0x00FFFFFFu) | (QRgb(planes[colourChannels * plane + o + x]) << 24);
            out[x] = c;
        }
    }
    if (p) {
        p->formatName = QStringLiteral("PSD");
        p->bitsPerSample = 8;
        p->samplesPerPixel = int(used);
        // dpi stays 0 when no resolution block is found.
        p->dpiX = p->dpiY = std::round(dpi);
    }
    return image;
}

} // namespace zc::codecs::detail

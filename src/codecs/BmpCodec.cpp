// BMP (1/4/8/16/24/32-bit, RLE4/RLE8, bit fields) reading, 24-bit writing, and the
// ICO/CUR containers whose entries are headerless BMPs or PNG files.
#include "CodecInternal.h"

#include <cmath>

namespace zc::codecs::detail {

namespace {

// The header fields DecodeDib needs, normalised by ReadHeader: height already counts only the
// colour rows (halved for icon entries), and paletteAt is the first byte after the header and
// after any mask fields that trail a 40-byte header.
struct DibHeader {
    int width = 0, height = 0; // height > 0 here; topDown says the row order
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // r g b a
    uint32_t coloursUsed = 0;
    double dpiX = 0, dpiY = 0;
    size_t paletteAt = 0;
    // Four bytes (blue, green, red, unused) per palette entry, or three when ReadHeader finds the
    // 12-byte OS/2 core header.
    int paletteEntrySize = 4;
};

// Converts the header's pixels per metre to dots per inch: 3780 × 0.0254 = 96.012, which rounds to
// 96.
constexpr double kInchPerMetre = 0.0254;

// The position of the mask's lowest set bit, so 0x03E0 gives 5; a zero mask gives 0.
int MaskShift(uint32_t m) {
    int s = 0;
    while (m && !(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}

// The length of the run of set bits that starts at the lowest one: 0x03E0 is shifted down to 0x1F,
// which gives 5.
int MaskBits(uint32_t m) {
    m >>= MaskShift(m);
    int n = 0;
    while (m & 1) {
        m >>= 1;
        ++n;
    }
    return n;
}

// Pulls one channel out of a pixel word and stretches it to 0..255. Channels wider than 8 bits
// keep their top 8 bits. Narrower ones scale with rounding: a 5-bit 31 gives (31·255+15)/31 = 255,
// and 16 gives 4095/31 = 132.
uint32_t Scale(uint32_t v, uint32_t mask) {
    if (!mask)
        return 0;
    const int bits = MaskBits(mask);
    v = (v & mask) >> MaskShift(mask);
    if (bits >= 8)
        return v >> (bits - 8);
    return bits == 0 ? 0 : (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
}

bool ReadHeader(ByteReader& r, size_t at, bool iconEntry, DibHeader* h, QString* e) {
    uint32_t size = 0;
    // The size field counts its own four bytes, which le32 has already consumed, so the whole
    // header must fit into left() + 4.
    if (!r.seek(at) || !r.le32(size) || size < 12 || size > r.left() + 4) {
        Fail(e, QStringLiteral("BMP header truncated"));
        return false;
    }
    uint32_t w = 0, hh = 0, planes = 0, bpp = 0;
    int32_t height = 0;
    if (size == 12) { // OS/2 core header
        if (!r.le16(w) || !r.le16(hh) || !r.le16(planes) || !r.le16(bpp))
            return false;
        height = int32_t(hh);
        h->paletteEntrySize = 3;
    } else {
        uint32_t comp = 0, imgSize = 0, xppm = 0, yppm = 0, used = 0, important = 0;
        if (size < 40 || !r.le32(w) || !r.le32(hh) || !r.le16(planes) || !r.le16(bpp) || !r.le32(comp) ||
            !r.le32(imgSize) || !r.le32(xppm) || !r.le32(yppm) || !r.le32(used) || !r.le32(important)) {
            Fail(e, QStringLiteral("BMP header truncated"));
            return false;
        }
        height = int32_t(hh);
        h->compression = comp;
        h->coloursUsed = used;
        h->dpiX = std::round(xppm * kInchPerMetre);
        h->dpiY = std::round(yppm * kInchPerMetre);
        if (comp == 3 || comp == 6) { // bit fields: masks follow a 40-byte header, or sit inside a larger one
            // With compression 6 there are always four masks. With compression 3 the alpha mask is
            // read only when the header is at least 56 bytes. In that case the masks lie inside
            // the header, and reading simply goes on from its 40th byte.
            const int n = (comp == 6 || size >= 56) ? 4 : 3;
            for (int i = 0; i < n; ++i)
                if (!r.le32(h->masks[i])) {
                    Fail(e, QStringLiteral("BMP masks truncated"));
                    return false;
                }
        } else if (size >= 56) {
            // A header of 56 bytes or more holds the mask fields even without bit-field
            // compression, so an uncompressed 32-bit picture can still declare an alpha mask.
            for (uint32_t& m : h->masks)
                if (!r.le32(m))
                    return false;
            if (comp == 0)
                h->masks[0] = h->masks[1] = h->masks[2] = 0; // only the alpha mask matters then
        }
    }
    // Example: compression 3, a 40-byte header at 14 and three trailing masks put the palette or
    // pixels at 14 + 40 + 12 = 66.
    const size_t fieldsEnd = at + size + ((h->compression == 3 && size == 40) ? 12 : 0) +
                             ((h->compression == 6 && size == 40) ? 16 : 0);
    h->paletteAt = fieldsEnd;
    h->bpp = int(bpp);
    h->width = int32_t(w);
    // A negative height means the rows are stored top row first; icon entries are always read
    // bottom-up.
    h->topDown = height < 0 && !iconEntry;
    // This is 64-bit because negating the most negative 32-bit height would overflow an int.
    qint64 absHeight = height < 0 ? -qint64(height) : height;
    if (iconEntry)
        absHeight /= 2; // the AND mask follows the colour rows
    h->height = int(std::min<qint64>(absHeight, 0x7FFFFFFF));
    // The width is tested as signed, so a field of 2^31 or more is refused. An icon entry with
    // header height 1 halves to 0 rows and is refused too.
    if (int32_t(w) <= 0 || absHeight <= 0) {
        Fail(e, QStringLiteral("BMP size invalid"));
        return false;
    }
    return true;
}

// Decodes RLE4/RLE8 into palette indices; pixels the stream skips keep index 0.
bool DecodeRle(ByteReader& r, const DibHeader& h, std::vector<uint8_t>& idx) {
    // True for RLE4 (compression 2); RLE8 is compression 1.
    const int four = h.compression == 2;
    int x = 0, y = 0;
    // Rows are kept in stream order, so row 0 here is the bottom row of the picture; DecodeDib
    // reads them back flipped.
    idx.assign(size_t(h.width) * size_t(h.height), 0);
    // Pixels beyond the right edge or the last row are dropped, but x still advances, so an
    // overlong run cannot write outside the buffer.
    auto put = [&](uint32_t v) {
        if (x < h.width && y < h.height)
            idx[size_t(y) * h.width + x] = uint8_t(v);
        ++x;
    };
    for (;;) {
        uint32_t count = 0, value = 0;
        if (!r.u8(count) || !r.u8(value))
            return true; // a stream cut short keeps what it decoded
        if (count > 0) {
            for (uint32_t i = 0; i < count; ++i)
                put(four ? ((i & 1) ? (value & 15) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            if (++y >= h.height)
                return true;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            uint32_t dx = 0, dy = 0;
            if (!r.u8(dx) || !r.u8(dy))
                return true;
            x += int(dx);
            y += int(dy);
            if (y >= h.height)
                return true;
        } else { // absolute run of `value` pixels, padded to 16 bits
            // Example: an RLE8 run of 3 reads 3 bytes and skips 1 pad byte; an RLE4 run of 5 reads
            // 3 bytes and skips 1 pad byte.
            const uint32_t bytes = four ? (value + 1) / 2 : value;
            // An absolute run cut off by the end of the data ends decoding with what is already
            // decoded.
            if (r.left() < bytes)
                return true;
            const uint8_t* p = r.here();
            for (uint32_t i = 0; i < value; ++i)
                put(four ? ((i & 1) ? (p[i / 2] & 15) : (p[i / 2] >> 4)) : p[i]);
            r.skip(bytes + (bytes & 1));
        }
        if (x > h.width + 255 * 2)
            x = h.width; // keep the counter bounded on runaway lines
    }
}

// Works in this order: header, palette, channel masks, pixel start, rows, then the alpha and
// AND-mask fix-ups. When pixelsAt is 0, the pixels follow the palette directly, as in headerless
// DIBs. The reader is taken by value, so its seeks stay local.
QImage DecodeDib(ByteReader r, size_t headerAt, size_t pixelsAt, bool iconEntry, ImageParams* p, QString* e) {
    DibHeader h;
    if (!ReadHeader(r, headerAt, iconEntry, &h, e))
        return {};
    const int bpp = h.bpp;
    const bool rle = h.compression == 1 || h.compression == 2;
    // Accepted: 1, 4, 8, 16, 24 or 32 bits with compression 0, 1, 2, 3 or 6. RLE8 needs 8 bits and
    // RLE4 needs 4.
    if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) ||
        (h.compression > 3 && h.compression != 6) || (rle && bpp != (h.compression == 1 ? 8 : 4))) {
        Fail(
            e,
            QStringLiteral("BMP variant not supported (%1 bit, compression %2)").arg(bpp).arg(h.compression));
        return {};
    }
    // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, and (72 + 31) / 32 × 4 gives 12
    // bytes.
    const size_t stride = ((size_t(h.width) * bpp + 31) / 32) * 4;
    // RLE escapes may skip up to 255 × 255 pixels per 4 bytes.
    if (!CheckSize(h.width, h.height, r.size(), rle ? 1.0 : double(stride) / h.width, rle ? 16256.0 : 1.0, e))
        return {};

    std::vector<QRgb> palette;
    if (bpp <= 8) {
        size_t n = h.coloursUsed ? std::min<size_t>(h.coloursUsed, 256) : (size_t(1) << bpp);
        ByteReader pr = r;
        if (!pr.seek(h.paletteAt)) {
            Fail(e, QStringLiteral("BMP palette truncated"));
            return {};
        }
        // Only as many entries as the data holds are read.
        n = std::min(n, pr.left() / h.paletteEntrySize);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* c = pr.here() + i * h.paletteEntrySize;
            palette.push_back(qRgb(c[2], c[1], c[0]));
        }
        palette.resize(256, qRgb(0, 0, 0)); // out-of-range indices read as black
        // The pixel start uses the declared palette length, not the number of entries actually
        // read, so a short palette does not shift the pixels.
        if (pixelsAt == 0)
            pixelsAt =
                h.paletteAt + (h.coloursUsed ? std::min<size_t>(h.coloursUsed, 256) : (size_t(1) << bpp)) *
                                  h.paletteEntrySize;
    } else if (pixelsAt == 0) {
        // Above 8 bits, a non-zero colour count means an unused palette of 4-byte entries lies
        // before the pixels and is stepped over.
        pixelsAt = h.paletteAt + (h.coloursUsed ? size_t(std::min<uint32_t>(h.coloursUsed, 256)) * 4 : 0);
    }

    uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    // Without bit fields, 16 bits means 5-5-5 and 32 bits means XRGB. This also refills the colour
    // masks that ReadHeader cleared for uncompressed data.
    if (h.compression != 3 && h.compression != 6) {
        if (bpp == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else if (bpp == 32) {
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        }
    }
    bool alpha = (bpp == 16 || bpp == 32) && masks[3] != 0;
    // A 32-bit icon entry always carries alpha in its top byte, whatever its header says.
    if (iconEntry && bpp == 32)
        alpha = true, masks[3] = 0xFF000000u;

    if (!r.seek(pixelsAt)) {
        Fail(e, QStringLiteral("BMP pixel offset outside the file"));
        return {};
    }
    std::vector<uint8_t> rleIndex;
    // DecodeRle advances r, so base below is only used on the uncompressed path.
    if (rle)
        DecodeRle(r, h, rleIndex);
    else if (r.left() < stride * size_t(h.height)) {
        Fail(e, QStringLiteral("BMP pixel data truncated"));
        return {};
    }
    QImage image = NewImage(h.width, h.height, alpha, e);
    if (image.isNull())
        return {};
    const uint8_t* base = r.here();
    for (int y = 0; y < h.height; ++y) {
        // In bottom-up files the last picture row comes first: with 4 rows, y = 0 reads file row
        // 3.
        const int fileRow = h.topDown ? y : h.height - 1 - y;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (rle) {
            // RLE streams ignore topDown and are always flipped here.
            const uint8_t* idx = rleIndex.data() + size_t(h.height - 1 - y) * h.width;
            for (int x = 0; x < h.width; ++x)
                out[x] = palette[idx[x]];
            continue;
        }
        const uint8_t* row = base + size_t(fileRow) * stride;
        for (int x = 0; x < h.width; ++x) {
            switch (bpp) {
            case 1:
                // The leftmost pixel is the most significant bit: x = 9 reads byte 1, bit 6.
                out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                // The high nibble holds the left pixel.
                out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                break;
            case 8:
                out[x] = palette[row[x]];
                break;
            case 24:
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            default: {
                // 16- and 32-bit pixels are little-endian words split by the masks; with 5-5-5
                // masks, 0x7FFF gives white.
                const uint32_t v = bpp == 16
                                       ? uint32_t(row[2 * x] | (row[2 * x + 1] << 8))
                                       : uint32_t(row[4 * x] | (row[4 * x + 1] << 8) |
                                                  (row[4 * x + 2] << 16) | (uint32_t(row[4 * x + 3]) << 24));
                out[x] = qRgba(int(Scale(v, masks[0])), int(Scale(v, masks[1])), int(Scale(v, masks[2])),
                               alpha ? int(Scale(v, masks[3])) : 255);
            }
            }
        }
    }
    // Many writers leave the fourth byte of 32-bit pixels zero while declaring an alpha
    // mask; an image that would be wholly invisible is taken as opaque instead.
    if (alpha && !rle) {
        bool anyAlpha = false;
        for (int y = 0; y < h.height && !anyAlpha; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < h.width; ++x)
                if (qAlpha(row[x])) {
                    anyAlpha = true;
                    break;
                }
        }
        if (!anyAlpha) {
            for (int y = 0; y < h.height; ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < h.width; ++x)
                    row[x] |= 0xFF000000u;
            }
            // Every alpha byte is now 0xFF, so the pixels can be relabelled as RGB32 without a
            // conversion.
            image.reinterpretAsFormat(QImage::Format_RGB32);
            alpha = false;
        }
    }
    // Icons below 32 bits carry transparency in a 1-bit AND mask after the colour rows.
    if (iconEntry && bpp < 32) {
        // AND-mask rows are 1 bit per pixel, padded to 4 bytes: a width of 16 needs 4 bytes and a
        // width of 33 needs 8.
        const size_t maskStride = ((size_t(h.width) + 31) / 32) * 4;
        const size_t maskAt = pixelsAt + stride * size_t(h.height);
        ByteReader mr = r;
        // A missing or short mask leaves the picture opaque instead of failing.
        if (mr.seek(maskAt) && mr.left() >= maskStride * size_t(h.height)) {
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < h.height; ++y) {
                const uint8_t* row = mr.here() + size_t(h.height - 1 - y) * maskStride;
                QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < h.width; ++x)
                    if ((row[x >> 3] >> (7 - (x & 7))) & 1)
                        out[x] = 0;
            }
        }
    }
    if (p) {
        // Paletted pictures report their index depth as one sample; the others report 8 bits per
        // channel with 3 or 4 samples.
        p->bitsPerSample = bpp <= 8 ? bpp : 8;
        p->samplesPerPixel = bpp <= 8 ? 1 : (alpha ? 4 : 3);
        p->dpiX = h.dpiX;
        p->dpiY = h.dpiY;
    }
    return image;
}

} // namespace

// The header sits at byte 0, and the pixels are located from the palette.
QImage ReadDib(ByteReader data, bool iconEntry, ImageParams* p, QString* e) {
    return DecodeDib(data, 0, 0, iconEntry, p, e);
}

QImage ReadBmp(ByteReader r, ImageParams* p, QString* e) {
    uint32_t magic = 0, fileSize = 0, reserved = 0, offset = 0;
    if (!r.le16(magic) || !r.le32(fileSize) || !r.le32(reserved) || !r.le32(offset)) {
        Fail(e, QStringLiteral("BMP header truncated"));
        return {};
    }
    // The pixel offset must lie inside the file and past 26 bytes: the 14-byte file header plus
    // the smallest, 12-byte, DIB header.
    if (offset >= r.size() || offset < 26) {
        Fail(e, QStringLiteral("BMP pixel offset outside the file"));
        return {};
    }
    QImage image = DecodeDib(r, 14, offset, false, p, e);
    if (p && !image.isNull())
        p->formatName = QStringLiteral("BMP");
    return image;
}

// A 6-byte directory header is followed by count entries of 16 bytes; the chosen entry is decoded
// on its own.
QImage ReadIco(ByteReader r, ImageParams* p, QString* e) {
    uint32_t reserved = 0, kind = 0, count = 0;
    if (!r.le16(reserved) || !r.le16(kind) || !r.le16(count) || count == 0 || r.left() < size_t(count) * 16) {
        Fail(e, QStringLiteral("icon directory truncated"));
        return {};
    }
    // The largest entry wins; at equal size the deeper one.
    int best = -1;
    qint64 bestArea = -1;
    uint32_t bestDepth = 0, bestSize = 0, bestOffset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* d = r.here() + size_t(i) * 16;
        // A zero width or height byte stands for 256.
        const qint64 w = d[0] ? d[0] : 256, h = d[1] ? d[1] : 256;
        const uint32_t depth = uint32_t(d[6] | (d[7] << 8));
        const uint32_t size = uint32_t(d[8] | (d[9] << 8) | (d[10] << 16) | (uint32_t(d[11]) << 24));
        const uint32_t offset = uint32_t(d[12] | (d[13] << 8) | (d[14] << 16) | (uint32_t(d[15]) << 24));
        // Entries whose data would run past the file are skipped, not refused.
        if (offset >= r.size() || size == 0 || size > r.size() - offset)
            continue;
        if (w * h > bestArea || (w * h == bestArea && depth > bestDepth)) {
            best = int(i), bestArea = w * h, bestDepth = depth, bestSize = size, bestOffset = offset;
        }
    }
    if (best < 0) {
        Fail(e, QStringLiteral("icon has no readable entry"));
        return {};
    }
    // The entry's reader spans only its own bytes, so offsets inside it count from its start.
    ByteReader entry(r.data() + bestOffset, bestSize);
    QImage image;
    // Entries that start with the PNG signature are PNG files; all others are headerless DIBs with
    // an AND mask.
    if (bestSize >= 8 && std::memcmp(entry.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        image = ReadPng(entry, p, e);
    else
        image = DecodeDib(entry, 0, 0, true, p, e);
    if (p && !image.isNull())
        p->formatName = kind == 2 ? QStringLiteral("CUR") : QStringLiteral("ICO");
    return image;
}

// Always writes a 24-bit, uncompressed, bottom-up file with a 40-byte header, so the pixels start
// at byte 54.
bool WriteBmp(const QImage& im, const ImageParams& p, QByteArray* out, QString* e) {
    const QImage rgb = ToRgb888(im);
    const int w = rgb.width(), h = rgb.height();
    // Rows are padded to 4 bytes: a width of 5 needs 15 bytes, stored as 16.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    const size_t pixelBytes = stride * size_t(h);
    // The file size field is 32 bits, so larger files cannot be described.
    if (pixelBytes + 54 > 0xFFFFFFFFu) {
        Fail(e, QStringLiteral("image too large for BMP"));
        return false;
    }
    out->reserve(qsizetype(pixelBytes + 54));
    out->append("BM", 2);
    WriteLE32(*out, uint32_t(pixelBytes + 54));
    WriteLE32(*out, 0);
    WriteLE32(*out, 54);
    WriteLE32(*out, 40);
    WriteLE32(*out, uint32_t(w));
    WriteLE32(*out, uint32_t(h));
    WriteLE16(*out, 1);
    WriteLE16(*out, 24);
    WriteLE32(*out, 0);
    WriteLE32(*out, uint32_t(pixelBytes));
    // Dots per inch become pixels per metre: 96 / 0.0254 = 3779.5, stored as 3780. Negative values
    // are written as 0.
    WriteLE32(*out, uint32_t(std::lround(std::max(0.0, p.dpiX) / kInchPerMetre)));
    WriteLE32(*out, uint32_t(std::lround(std::max(0.0, p.dpiY) / kInchPerMetre)));
    WriteLE32(*out, 0);
    WriteLE32(*out, 0);
    const qsizetype start = out->size();
    out->resize(start + qsizetype(pixelBytes));
    uint8_t* dst = reinterpret_cast<uint8_t*>(out->data()) + start;
    for (int y = 0; y < h; ++y) {
        // The bottom row goes first, and red and blue are swapped into BGR order.
        const uint8_t* src = rgb.constScanLine(h - 1 - y);
        uint8_t* row = dst + size_t(y) * stride;
        for (int x = 0; x < w; ++x) {
            row[3 * x] = src[3 * x + 2];
            row[3 * x + 1] = src[3 * x + 1];
            row[3 * x + 2] = src[3 * x];
        }
        // Pad bytes are zeroed so the output does not depend on what the resize left in memory.
        std::memset(row + size_t(w) * 3, 0, stride - size_t(w) * 3);
    }
    return true;
}

} // namespace zc::codecs::detail

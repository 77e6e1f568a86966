// TGA: reads uncompressed and RLE files of 8 (grey or colour-mapped), 15/16, 24 and 32
// bits; writes uncompressed 24-bit, or 32-bit when the image has transparency.
#include "CodecInternal.h"

namespace zc::codecs::detail {

namespace {

// Two-byte pixels are 5-5-5 little endian, scaled so that 31 gives 255 and 16 gives 131. Their top
// bit is alpha only when alpha16 is set. Three- and four-byte pixels are stored blue first.
QRgb Pixel(const uint8_t* s, int bytes, bool alpha16, bool alpha32) {
    switch (bytes) {
    case 1:
        return qRgb(s[0], s[0], s[0]);
    case 2: {
        const int v = s[0] | (s[1] << 8);
        const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        return qRgba(r * 255 / 31, g * 255 / 31, b * 255 / 31, alpha16 ? ((v & 0x8000) ? 255 : 0) : 255);
    }
    case 3:
        return qRgb(s[2], s[1], s[0]);
    default:
        return qRgba(s[2], s[1], s[0], alpha32 ? s[3] : 255);
    }
}

} // namespace

QImage ReadTga(ByteReader r, ImageParams* p, QString* e) {
    if (r.size() < 18) {
        Fail(e, QStringLiteral("TGA header truncated"));
        return {};
    }
    const uint8_t* hd = r.data();
    // Multi-byte header fields are little endian.
    auto le16 = [&](int at) { return int(hd[at] | (hd[at + 1] << 8)); };
    const int idLength = hd[0], cmapType = hd[1], type = hd[2];
    const int cmapFirst = le16(3), cmapLength = le16(5), cmapDepth = hd[7];
    const int w = le16(12), h = le16(14), depth = hd[16], descriptor = hd[17];
    // Types 9 to 11 are the RLE forms of types 1 to 3.
    const bool rle = type >= 9;
    const bool mapped = type == 1 || type == 9, grey = type == 3 || type == 11;
    // 15-bit pixels take 2 bytes.
    const int pixelBytes = (depth + 7) / 8;
    const int alphaBits = descriptor & 15;
    const bool depthOk = mapped ? depth == 8
                         : grey ? (depth == 8 || depth == 16)
                                : (depth == 15 || depth == 16 || depth == 24 || depth == 32);
    if (!(mapped || grey || type == 2 || type == 10) || !depthOk) {
        Fail(e, QStringLiteral("TGA variant not supported (type %1, %2 bit)").arg(type).arg(depth));
        return {};
    }
    // An RLE repeat packet of 1+pixelBytes bytes can yield 128 pixels, so 3-byte pixels pass an
    // expansion of 96.
    if (!CheckSize(w, h, r.size(), pixelBytes, rle ? 128.0 * pixelBytes / (1 + pixelBytes) : 1.0, e))
        return {};

    std::vector<QRgb> palette;
    size_t pos = 18 + size_t(idLength);
    if (cmapType == 1) {
        // A colour map is skipped even when the image does not use it. Entries narrower than 2
        // bytes are rejected.
        const int entryBytes = (cmapDepth + 7) / 8;
        const size_t cmapBytes = size_t(cmapLength) * entryBytes;
        if (entryBytes < 2 || pos + cmapBytes > r.size()) {
            Fail(e, QStringLiteral("TGA colour map truncated"));
            return {};
        }
        if (mapped) {
            palette.assign(256, qRgb(0, 0, 0));
            for (int i = 0; i < cmapLength; ++i)
                if (cmapFirst + i < 256)
                    palette[size_t(cmapFirst + i)] =
                        Pixel(hd + pos + size_t(i) * entryBytes, entryBytes, false, cmapDepth == 32);
        }
        pos += cmapBytes;
    } else if (mapped) {
        Fail(e, QStringLiteral("TGA colour map missing"));
        return {};
    }
    const bool alpha =
        (depth == 32 && alphaBits > 0) || (depth == 16 && alphaBits == 1) || (mapped && cmapDepth == 32);
    QImage image = NewImage(w, h, alpha, e);
    if (image.isNull())
        return {};
    // Descriptor bit 5 means top row first and bit 4 means right to left. Without them the first
    // stored pixel is the bottom left.
    const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
    auto decode = [&](const uint8_t* s) {
        if (mapped)
            return palette[s[0]];
        // For 16-bit grey the second byte is alpha when the descriptor declares alpha bits.
        return grey && pixelBytes == 2 ? qRgba(s[0], s[0], s[0], alphaBits ? s[1] : 255)
                                       : Pixel(s, pixelBytes, alphaBits == 1, alphaBits > 0);
    };
    const size_t total = size_t(w) * size_t(h);
    size_t done = 0;
    bool truncated = false;
    auto store = [&](QRgb c) {
        // Maps the running pixel index to its place. With w=4, h=3 and bottom-up order, index 2
        // lands at row 2, column 2.
        const size_t y = done / size_t(w), x = done % size_t(w);
        const int row = topDown ? int(y) : h - 1 - int(y);
        const int col = rightToLeft ? w - 1 - int(x) : int(x);
        reinterpret_cast<QRgb*>(image.scanLine(row))[col] = c;
        ++done;
    };
    while (done < total) {
        if (!rle) {
            if (pos + size_t(pixelBytes) > r.size()) {
                truncated = true;
                break;
            }
            store(decode(hd + pos));
            pos += size_t(pixelBytes);
            continue;
        }
        if (pos >= r.size()) {
            truncated = true;
            break;
        }
        const int packet = hd[pos++];
        // A packet may cross rows, and its count is clipped to the pixels still expected.
        const size_t count = std::min<size_t>(size_t(packet & 0x7F) + 1, total - done);
        // A set high bit repeats one stored pixel count times; otherwise count pixels follow one
        // after another.
        if (packet & 0x80) {
            if (pos + size_t(pixelBytes) > r.size()) {
                truncated = true;
                break;
            }
            const QRgb c = decode(hd + pos);
            pos += size_t(pixelBytes);
            for (size_t i = 0; i < count; ++i)
                store(c);
        } else {
            for (size_t i = 0; i < count; ++i) {
                if (pos + size_t(pixelBytes) > r.size()) {
                    truncated = true;
                    break;
                }
                store(decode(hd + pos));
                pos += size_t(pixelBytes);
            }
            if (truncated)
                break;
        }
    }
    if (truncated) {
        Fail(e, QStringLiteral("TGA pixel data truncated"));
        return {};
    }
    if (p) {
        p->formatName = QStringLiteral("TGA");
        // 15- and 16-bit colour reports 5 bits per sample.
        p->bitsPerSample = mapped || grey ? 8 : (depth <= 16 ? 5 : 8);
        p->samplesPerPixel = mapped || grey ? 1 : (alpha ? 4 : 3);
    }
    return image;
}

bool WriteTga(const QImage& im, const ImageParams&, QByteArray* out, QString* e) {
    const int w = im.width(), h = im.height();
    // Width and height are 16-bit header fields.
    if (w > 65535 || h > 65535) {
        Fail(e, QStringLiteral("image too large for TGA"));
        return false;
    }
    const bool alpha = HasTransparency(im);
    // Images with transparency keep ARGB32 and are written 4 bytes a pixel; the rest become 3-byte
    // RGB rows.
    const QImage src = alpha ? im.convertToFormat(QImage::Format_ARGB32) : ToRgb888(im);
    const int bytes = alpha ? 4 : 3;
    QByteArray header(18, '\0');
    // Type 2: uncompressed true colour.
    header[2] = 2;
    header[12] = char(w), header[13] = char(w >> 8);
    header[14] = char(h), header[15] = char(h >> 8);
    header[16] = char(bytes * 8);
    header[17] = char(alpha ? 0x28 : 0x20); // top-left origin; 8 alpha bits when present
    out->reserve(18 + qsizetype(w) * h * bytes);
    out->append(header);
    const qsizetype start = out->size();
    out->resize(start + qsizetype(w) * h * bytes);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out->data()) + start;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src.constScanLine(y);
        for (int x = 0; x < w; ++x, dst += bytes) {
            if (alpha) {
                const QRgb c = reinterpret_cast<const QRgb*>(s)[x];
                // Pixels are stored as blue, green, red, then alpha.
                dst[0] = uint8_t(qBlue(c)), dst[1] = uint8_t(qGreen(c)), dst[2] = uint8_t(qRed(c)),
                dst[3] = uint8_t(qAlpha(c));
            } else {
                dst[0] = s[3 * x + 2], dst[1] = s[3 * x + 1], dst[2] = s[3 * x];
            }
        }
    }
    // The version 2 footer: some readers (Qt's among them) accept nothing older.
    out->append(QByteArray(8, '\0'));
    // The 17-character signature is written with its terminating zero, making 18 bytes. The 8 zero
    // bytes before it are the extension and developer offsets.
    out->append("TRUEVISION-XFILE.", 18);
    return true;
}

} // namespace zc::codecs::detail

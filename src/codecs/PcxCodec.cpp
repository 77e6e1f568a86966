// PCX: reads 1-bit, 4-plane EGA, 8-bit palette and 24-bit (3-plane) files; writes 24-bit RLE.
#include "CodecInternal.h"

#include <algorithm>
#include <cmath>

namespace zc::codecs::detail {

// Reads a PCX file: a 128-byte header, then raw or RLE scanlines of planes × bpl bytes each, and
// for 8-bit indexed files a 256-colour palette at the very end. Each pixel becomes a 32-bit QRgb.
QImage ReadPcx(ByteReader r, ImageParams* p, QString* e) {
    if (r.size() < 128) {
        Fail(e, QStringLiteral("PCX header truncated"));
        return {};
    }
    const uint8_t* hd = r.data();
    auto le16 = [&](int at) { return int(hd[at] | (hd[at + 1] << 8)); };
    const int encoding = hd[2], bpp = hd[3];
    // The header window bounds are inclusive, so xmin=0 and xmax=639 give w=640.
    const int w = le16(8) - le16(4) + 1, h = le16(10) - le16(6) + 1;
    const int planes = hd[65], bpl = le16(66);
    const bool mono = bpp == 1 && planes == 1, ega = bpp == 1 && planes == 4,
               indexed = bpp == 8 && planes == 1, rgb = bpp == 8 && (planes == 3 || planes == 4);
    if (!(mono || ega || indexed || rgb)) {
        Fail(e, QStringLiteral("PCX variant not supported (%1 bit, %2 planes)").arg(bpp).arg(planes));
        return {};
    }
    // bpl must hold at least one plane's row of bits; for example, w=10 at 1 bit needs 2 bytes.
    if (w <= 0 || h <= 0 || bpl < (w * bpp + 7) / 8) {
        Fail(e, QStringLiteral("PCX size invalid"));
        return {};
    }
    // Bytes in one decoded scanline across all planes; 3 planes of 320 bytes give 960.
    const size_t lineBytes = size_t(planes) * size_t(bpl);
    // An RLE pair (2 bytes) yields at most 63 bytes.
    if (!CheckSize(w, h, r.size(), double(lineBytes) / w, encoding ? 31.5 : 1.0, e))
        return {};

    // Entries that no palette source fills stay black.
    std::vector<QRgb> palette(256, qRgb(0, 0, 0));
    if (indexed) {
        // The palette is the last 768 bytes, preceded by a marker byte that must be 0x0C. The size
        // test also keeps dataEnd above the header.
        if (r.size() < 128 + 769 || hd[r.size() - 769] != 0x0C) {
            Fail(e, QStringLiteral("PCX palette missing"));
            return {};
        }
        const uint8_t* pal = hd + r.size() - 768;
        for (int i = 0; i < 256; ++i)
            palette[i] = qRgb(pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]);
    } else {
        // Every other variant takes its first 16 colours from the header, starting at offset 16.
        for (int i = 0; i < 16; ++i)
            palette[i] = qRgb(hd[16 + 3 * i], hd[16 + 3 * i + 1], hd[16 + 3 * i + 2]);
        // A monochrome file whose two header colours are equal gets black and white instead.
        if (mono && palette[0] == palette[1])
            palette[0] = qRgb(0, 0, 0), palette[1] = qRgb(255, 255, 255);
    }

    QImage image = NewImage(w, h, false, e);
    if (image.isNull())
        return {};
    std::vector<uint8_t> line(lineBytes);
    const size_t dataEnd = indexed ? r.size() - 769 : r.size();
    size_t pos = 128;
    // runLeft and runValue persist across rows, so a run may continue into the next line.
    uint32_t runLeft = 0;
    uint8_t runValue = 0;
    for (int y = 0; y < h; ++y) {
        // Runs may cross line ends in files from some writers; a short stream leaves black.
        for (size_t i = 0; i < lineBytes; ++i) {
            if (!encoding) {
                line[i] = pos < dataEnd ? hd[pos++] : 0;
                continue;
            }
            if (runLeft == 0) {
                // Past the end of the data, a run of zeros fills the rest of the image.
                if (pos >= dataEnd) {
                    runValue = 0, runLeft = uint32_t(lineBytes);
                } else if ((hd[pos] & 0xC0) == 0xC0) {
                    // A byte with its top two bits set is a count: its low six bits (0..63) repeat
                    // the next byte. For example, C5 7A gives five bytes of 7A.
                    runLeft = hd[pos] & 0x3F;
                    runValue = pos + 1 < dataEnd ? hd[pos + 1] : 0;
                    pos += 2;
                    // A zero count emits nothing; i is stepped back so the next code fills the
                    // same slot.
                    if (runLeft == 0) {
                        --i;
                        continue;
                    }
                } else {
                    // Any other byte is a single literal value.
                    runValue = hd[pos++], runLeft = 1;
                }
            }
            line[i] = runValue;
            --runLeft;
        }
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (mono) {
                // Pixel x is bit 7−(x mod 8) of byte x/8, with the most significant bit first.
                out[x] = palette[(line[x >> 3] >> (7 - (x & 7))) & 1];
            } else if (ega) {
                int v = 0;
                for (int k = 0; k < 4; ++k)
                    v |= ((line[size_t(k) * bpl + (x >> 3)] >> (7 - (x & 7))) & 1) << k;
                out[x] = palette[v];
            } else if (indexed) {
                out[x] = palette[line[x]];
            } else {
                // Red, green and blue planes follow each other in the line. A fourth plane, if
                // present, is decoded but not used.
                out[x] = qRgb(line[x], line[size_t(bpl) + x], line[2 * size_t(bpl) + x]);
            }
        }
    }
    if (p) {
        p->formatName = QStringLiteral("PCX");
        // Reports the header's two resolution fields as dpi.
        p->bitsPerSample = rgb ? 8 : (ega ? 4 : bpp);
        p->samplesPerPixel = rgb ? 3 : 1;
        p->dpiX = le16(12);
        p->dpiY = le16(14);
    }
    return image;
}

// Appends a 24-bit, three-plane RLE PCX built from a ToRgb888 copy to out.
bool WritePcx(const QImage& im, const ImageParams& p, QByteArray* out, QString* e) {
    const QImage rgb = ToRgb888(im);
    const int w = rgb.width(), h = rgb.height();
    if (w > 65535 || h > 65535) {
        Fail(e, QStringLiteral("image too large for PCX"));
        return false;
    }
    // Lines are padded to an even byte count, so w=641 gives bpl=642. The padding byte stays 0
    // because plane is never written past w.
    const int bpl = (w + 1) & ~1;
    QByteArray header(128, '\0');
    uint8_t* hd = reinterpret_cast<uint8_t*>(header.data());
    auto put16 = [&](int at, int v) { hd[at] = uint8_t(v), hd[at + 1] = uint8_t(v >> 8); };
    // Sets the manufacturer byte, version 5, RLE encoding and 8 bits per plane. The window starts
    // at 0,0, so only the maximum fields are set.
    hd[0] = 0x0A, hd[1] = 5, hd[2] = 1, hd[3] = 8;
    put16(8, w - 1);
    put16(10, h - 1);
    put16(12, int(std::lround(std::clamp(p.dpiX, 0.0, 65535.0))));
    put16(14, int(std::lround(std::clamp(p.dpiY, 0.0, 65535.0))));
    hd[65] = 3;
    put16(66, bpl);
    // The palette-info field is set to 1.
    put16(68, 1);
    // Reserves an estimate of 1.5 bytes per pixel; the array grows beyond it if needed.
    out->reserve(128 + qsizetype(w) * h * 3 / 2);
    out->append(header);
    std::vector<uint8_t> plane(size_t(bpl), 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = rgb.constScanLine(y);
        for (int c = 0; c < 3; ++c) {
            for (int x = 0; x < w; ++x)
                plane[x] = src[3 * x + c];
            // Each plane line is encoded on its own so that no run crosses it.
            for (int x = 0; x < bpl;) {
                int run = 1;
                // Runs are capped at 63, the largest count a code byte can hold.
                while (x + run < bpl && run < 63 && plane[x + run] == plane[x])
                    ++run;
                // A lone byte with its top two bits set would read as a count, so it is written as
                // a run of one (C1 followed by the byte).
                if (run > 1 || (plane[x] & 0xC0) == 0xC0)
                    out->append(char(0xC0 | run));
                out->append(char(plane[x]));
                x += run;
            }
        }
    }
    return true;
}

} // namespace zc::codecs::detail

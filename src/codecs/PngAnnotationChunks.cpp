/*
 * Stores annotations in private PNG chunks and restores them. One payload holds deflated text
 * together with the picture's width, height and a CRC of its pixels. The other holds, for each
 * 64×64 tile the drawing changed, the XOR of the pixels before and after. PackAnnotationText and
 * PackPixelsUnder build the payloads; CollectPrivateChunks gathers chunks from a file, and
 * UnpackAnnotations accepts them only if size and checksum still match the flattened picture, then
 * rebuilds the earlier picture by XOR. Header integers are big-endian, while tile deltas are
 * little-endian.
 */
#include "codecs/PngAnnotationChunks.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace zc::codecs {
namespace {

constexpr int kTileSize = 64;
// Each payload header is 17 bytes: one version byte and four 32-bit fields.
constexpr size_t kObjectsHeader = 17, kPixelsHeader = 17;

void PutBE32(QByteArray& out, uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}
uint32_t BE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Owners that free the libdeflate object when they leave scope. Allocation can yield null, which
// every caller checks.
struct Compressor {
    libdeflate_compressor* c;
    explicit Compressor(int level) : c(libdeflate_alloc_compressor(level)) {}
    ~Compressor() { libdeflate_free_compressor(c); }
};
struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
};

// Appends the raw deflate of `data` to `out`; false without memory.
bool AppendDeflated(QByteArray& out, const uint8_t* data, size_t n, int level) {
    // Output grows by the compressor's worst-case bound and is then cut back to the bytes
    // produced; a result of zero means failure.
    Compressor c(level);
    if (!c.c)
        return false;
    const size_t bound = libdeflate_deflate_compress_bound(c.c, n);
    const qsizetype at = out.size();
    out.resize(at + qsizetype(bound));
    const size_t got = libdeflate_deflate_compress(c.c, data, n, out.data() + at, bound);
    if (got == 0)
        return false;
    out.resize(at + qsizetype(got));
    return true;
}

// Exactly `size` bytes out of a raw deflate stream, or false.
bool Inflate(const uint8_t* in, size_t n, size_t size, std::vector<uint8_t>* out) {
    Decompressor d;
    if (!d.d)
        return false;
    try {
        out->resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return libdeflate_deflate_decompress(d.d, in, n, out->data(), size, nullptr) == LIBDEFLATE_SUCCESS;
}

// The picture in one of the two 32-bit layouts whose pixel values we read directly.
QImage Direct(const QImage& image) {
    const QImage::Format f = image.format();
    if (f == QImage::Format_ARGB32 || f == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Reads a pixel as 0xAARRGGBB, treating RGB32 as opaque whatever its top byte holds.
inline uint32_t Pixel(const QImage& direct, const uint32_t* row, int x) {
    return direct.format() == QImage::Format_RGB32 ? row[x] | 0xFF000000u : row[x];
}

// One bit per tile, rounded up to whole bytes; 5×3 tiles need 2 bytes.
size_t MaskBytes(int tilesX, int tilesY) {
    return (size_t(tilesX) * size_t(tilesY) + 7) / 8;
}

QString Tr(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

// True for four ASCII letters whose first two are lowercase. In PNG naming, bit 0x20 of the first
// letter marks a chunk as ancillary and of the second marks it as private.
bool IsPrivateAncillaryType(const QByteArray& type) {
    if (type.size() != 4)
        return false;
    for (char c : type)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return (type[0] & 0x20) && (type[1] & 0x20);
}

bool WritablePrivateChunk(const PngChunk& chunk) {
    // Chunk data must stay below 2^31−1 bytes, the PNG limit on chunk length.
    return IsPrivateAncillaryType(chunk.type) && chunk.data.size() < 0x7FFFFFFF;
}

// Walks chunks from byte 8, just after the signature. Each chunk is a length, a type, its data and
// a CRC over type and data. The walk stops at IEND or at a length that overruns the data, and
// keeps only private ancillary chunks whose CRC matches.
std::vector<PngChunk> CollectPrivateChunks(const uint8_t* d, size_t n) {
    std::vector<PngChunk> out;
    size_t at = 8;
    // The n >= 12 test keeps n − 12 from wrapping below zero.
    while (n >= 12 && at <= n - 12) {
        const size_t length = BE32(d + at);
        if (length > n - at - 12)
            break;
        const QByteArray type(reinterpret_cast<const char*>(d + at + 4), 4);
        if (type == "IEND")
            break;
        if (IsPrivateAncillaryType(type) &&
            libdeflate_crc32(0, d + at + 4, length + 4) == BE32(d + at + 8 + length))
            out.push_back({type, QByteArray(reinterpret_cast<const char*>(d + at + 8), qsizetype(length))});
        at += 12 + length;
    }
    return out;
}

// CRC-32 over every pixel as a 4-byte value in native byte order, with RGB32 alpha forced to FF.
// An opaque picture therefore gets the same value whichever of the two formats Direct returns.
uint32_t PixelChecksum(const QImage& image) {
    const QImage direct = Direct(image);
    const int w = direct.width();
    std::vector<uint8_t> row(size_t(std::max(w, 0)) * 4);
    uint32_t crc = 0;
    const bool opaque = direct.format() == QImage::Format_RGB32;
    for (int y = 0; y < direct.height(); ++y) {
        const uchar* line = direct.constScanLine(y);
        if (!opaque) {
            crc = libdeflate_crc32(crc, line, row.size()); // already 0xAARRGGBB in memory order
            continue;
        }
        const auto* src = reinterpret_cast<const uint32_t*>(line);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = src[x] | 0xFF000000u;
            std::memcpy(&row[size_t(x) * 4], &v, 4);
        }
        crc = libdeflate_crc32(crc, row.data(), row.size());
    }
    return crc;
}

// Payload layout: version, width, height, pixel checksum, text length, then the text deflated at
// level 9. It returns empty if compression fails.
QByteArray PackAnnotationText(QSize size, uint32_t checksum, const QByteArray& text) {
    QByteArray out;
    out.append(char(kAnnotationVersion));
    PutBE32(out, uint32_t(size.width()));
    PutBE32(out, uint32_t(size.height()));
    PutBE32(out, checksum);
    PutBE32(out, uint32_t(text.size()));
    if (!AppendDeflated(out, reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()), 9))
        return {};
    return out;
}

// Compares before and after tile by tile. An unchanged tile costs only its mask bit, while a
// changed tile appends four bytes per pixel it covers, in row order. The result is empty for
// mismatched sizes, a null image or a failed compression.
QByteArray PackPixelsUnder(const QImage& beforeIn, const QImage& flattenedIn) {
    if (beforeIn.size() != flattenedIn.size() || beforeIn.isNull())
        return {};
    const QImage before = Direct(beforeIn), flat = Direct(flattenedIn);
    const int w = flat.width(), h = flat.height();
    const int tilesX = (w + kTileSize - 1) / kTileSize, tilesY = (h + kTileSize - 1) / kTileSize;
    std::vector<uint8_t> raw(MaskBytes(tilesX, tilesY), 0);
    for (int ty = 0; ty < tilesY; ++ty) {
        const int y0 = ty * kTileSize, y1 = std::min(h, y0 + kTileSize);
        for (int tx = 0; tx < tilesX; ++tx) {
            const int x0 = tx * kTileSize, x1 = std::min(w, x0 + kTileSize);
            bool changed = false;
            // The first differing pixel ends the scan of a tile.
            for (int y = y0; y < y1 && !changed; ++y) {
                const auto* a = reinterpret_cast<const uint32_t*>(before.constScanLine(y));
                const auto* b = reinterpret_cast<const uint32_t*>(flat.constScanLine(y));
                for (int x = x0; x < x1; ++x)
                    if (Pixel(before, a, x) != Pixel(flat, b, x)) {
                        changed = true;
                        break;
                    }
            }
            if (!changed)
                continue;
            const size_t tile = size_t(ty) * size_t(tilesX) + size_t(tx);
            // Tile bits are numbered row-major, so tile 9 is bit 1 of byte 1.
            raw[tile / 8] |= uint8_t(1u << (tile % 8));
            for (int y = y0; y < y1; ++y) {
                const auto* a = reinterpret_cast<const uint32_t*>(before.constScanLine(y));
                const auto* b = reinterpret_cast<const uint32_t*>(flat.constScanLine(y));
                for (int x = x0; x < x1; ++x) {
                    // XOR of before and after, so applying it to after restores before; it is
                    // stored low byte first.
                    const uint32_t v = Pixel(before, a, x) ^ Pixel(flat, b, x);
                    const uint8_t le[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
                    raw.insert(raw.end(), le, le + 4);
                }
            }
        }
    }
    QByteArray out;
    out.append(char(kAnnotationVersion));
    PutBE32(out, uint32_t(w));
    PutBE32(out, uint32_t(h));
    PutBE32(out, uint32_t(kTileSize));
    PutBE32(out, uint32_t(raw.size()));
    if (!AppendDeflated(out, raw.data(), raw.size(), 6))
        return {};
    return out;
}

// Rebuilds the picture before drawing from a pixels payload. It checks the header and length
// bounds, inflates, checks the length against the tile mask, then applies the XOR. On any failure
// it sets why and returns a null image.
QImage UnpackPixelsUnder(const QByteArray& data, const QImage& flattened, QString* why) {
    const auto* d = reinterpret_cast<const uint8_t*>(data.constData());
    const size_t n = size_t(data.size());
    if (n < kPixelsHeader) {
        *why = Tr("the pixel chunk is truncated");
        return {};
    }
    if (d[0] != kAnnotationVersion) {
        *why = Tr("the pixel chunk has unknown version %1").arg(d[0]);
        return {};
    }
    const uint32_t w = BE32(d + 1), h = BE32(d + 5), tile = BE32(d + 9), rawSize = BE32(d + 13);
    if (w != uint32_t(flattened.width()) || h != uint32_t(flattened.height())) {
        *why = Tr("the pixel chunk is for a picture of another size");
        return {};
    }
    // Keeping the tile size within 8..1024 bounds the tile counts and the loops below.
    if (tile < 8 || tile > 1024) {
        *why = Tr("the pixel chunk has an invalid tile size");
        return {};
    }
    const int tilesX = int((w + tile - 1) / tile), tilesY = int((h + tile - 1) / tile);
    const size_t mask = MaskBytes(tilesX, tilesY);
    // The raw length must cover at least the mask and at most the mask plus every pixel, and
    // kMaxAnnotationPixelBytes caps it before Inflate allocates.
    if (rawSize < mask || rawSize > mask + size_t(w) * h * 4 || rawSize > kMaxAnnotationPixelBytes) {
        *why = Tr("the pixel chunk claims an impossible length");
        return {};
    }
    std::vector<uint8_t> raw;
    if (!Inflate(d + kPixelsHeader, n - kPixelsHeader, rawSize, &raw)) {
        *why = Tr("the pixel chunk does not unpack");
        return {};
    }
    // Recomputes the payload length from the mask, clipping edge tiles. For example, with w=100
    // and tile=64, the second column is 36 pixels wide.
    size_t expected = mask;
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            const size_t t = size_t(ty) * size_t(tilesX) + size_t(tx);
            if (raw[t / 8] & (1u << (t % 8)))
                expected += size_t(std::min<uint32_t>(tile, w - tx * tile)) *
                            std::min<uint32_t>(tile, h - ty * tile) * 4;
        }
    // An exact match means the XOR loop below reads exactly rawSize bytes.
    if (expected != rawSize) {
        *why = Tr("the pixel chunk's length does not match its tiles");
        return {};
    }
    // copy() gives a separate image to modify, leaving flattened unchanged.
    QImage before = Direct(flattened).copy();
    if (before.isNull()) {
        *why = Tr("out of memory");
        return {};
    }
    const bool opaqueFormat = before.format() == QImage::Format_RGB32;
    bool lostAlpha = false;
    const uint8_t* p = raw.data() + mask;
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            const size_t t = size_t(ty) * size_t(tilesX) + size_t(tx);
            if (!(raw[t / 8] & (1u << (t % 8))))
                continue;
            const int x0 = tx * int(tile), x1 = std::min(int(w), x0 + int(tile));
            const int y0 = ty * int(tile), y1 = std::min(int(h), y0 + int(tile));
            for (int y = y0; y < y1; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(before.scanLine(y));
                for (int x = x0; x < x1; ++x, p += 4) {
                    const uint32_t delta =
                        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                    const uint32_t v = Pixel(before, row, x) ^ delta;
                    // A restored pixel whose alpha is not FF in an RGB32 picture shows that the
                    // earlier picture had transparency.
                    lostAlpha |= opaqueFormat && (v >> 24) != 0xFF;
                    row[x] = v;
                }
            }
        }
    // Drawing may have covered every transparent pixel; the picture before keeps its alpha.
    if (lostAlpha)
        before.reinterpretAsFormat(QImage::Format_ARGB32);
    return before;
}

// Takes the first chunk of each annotation type. It returns None when neither exists, and Refused
// with why set when only one exists or either fails a check. It returns Ok only when both unpack,
// and only then writes text and before.
AnnotationRead UnpackAnnotations(const std::vector<PngChunk>& chunks, const QImage& flattened,
                                 QByteArray* text, QImage* before, QString* why) {
    const PngChunk *objects = nullptr, *pixels = nullptr;
    for (const PngChunk& c : chunks) {
        if (c.type == kAnnotationObjectsChunk && !objects)
            objects = &c;
        else if (c.type == kAnnotationPixelsChunk && !pixels)
            pixels = &c;
    }
    if (!objects && !pixels)
        return AnnotationRead::None;
    if (!objects || !pixels) {
        *why = Tr("one of the two annotation chunks is missing");
        return AnnotationRead::Refused;
    }
    const auto* d = reinterpret_cast<const uint8_t*>(objects->data.constData());
    const size_t n = size_t(objects->data.size());
    if (n < kObjectsHeader) {
        *why = Tr("the object chunk is truncated");
        return AnnotationRead::Refused;
    }
    if (d[0] != kAnnotationVersion) {
        *why = Tr("the object chunk has unknown version %1").arg(d[0]);
        return AnnotationRead::Refused;
    }
    const uint32_t w = BE32(d + 1), h = BE32(d + 5), sum = BE32(d + 9), textSize = BE32(d + 13);
    // Width, height and pixel checksum must all match the current picture, so pixels changed since
    // the chunks were written cause a refusal.
    if (w != uint32_t(flattened.width()) || h != uint32_t(flattened.height()) ||
        sum != PixelChecksum(flattened)) {
        *why = Tr("the picture does not match its annotations (changed by another program)");
        return AnnotationRead::Refused;
    }
    // textSize is bounded before Inflate allocates that many bytes.
    if (textSize > kMaxAnnotationText) {
        *why = Tr("the object chunk claims a text too large");
        return AnnotationRead::Refused;
    }
    std::vector<uint8_t> raw;
    if (!Inflate(d + kObjectsHeader, n - kObjectsHeader, textSize, &raw)) {
        *why = Tr("the object chunk does not unpack");
        return AnnotationRead::Refused;
    }
    QImage under = UnpackPixelsUnder(pixels->data, flattened, why);
    if (under.isNull())
        return AnnotationRead::Refused;
    *text = QByteArray(reinterpret_cast<const char*>(raw.data()), qsizetype(raw.size()));
    *before = std::move(under);
    return AnnotationRead::Ok;
}

} // namespace zc::codecs

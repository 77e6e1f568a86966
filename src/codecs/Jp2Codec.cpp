// JPEG 2000 through OpenJPEG: ".jp2" files and raw ".j2k" code streams. Writing is
// lossless (reversible 5/3 wavelet), so a saved screenshot reads back unchanged. The
// resolution lives in a "res " box that OpenJPEG neither reads nor writes; we do it here.
#include "CodecInternal.h"

#include "util/ChildWork.h"

#include <openjpeg.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace zc::codecs::detail {

namespace {

Q_LOGGING_CATEGORY(lcJp2, "zc.codecs.jp2")

constexpr double kInchPerMetre = 0.0254;
// Decoding work (samples, plus code-blocks and packets weighted by what each costs the
// decoder) a file may ask for per byte, and in any case, before it is decoded apart.
constexpr double kWorkPerByte = 256;
constexpr double kWorkInProcess = 1 << 20;
// A picture the child process decodes is a small file's: within this it is done, or refused.
constexpr int kDecodeLimitMs = 1000;

struct ReadBuffer {
    const uint8_t* d;
    size_t n;
    size_t pos;
};

OPJ_SIZE_T ReadFn(void* out, OPJ_SIZE_T nb, void* user) {
    auto* b = static_cast<ReadBuffer*>(user);
    if (b->pos >= b->n)
        return OPJ_SIZE_T(-1);
    const size_t k = std::min<size_t>(nb, b->n - b->pos);
    std::memcpy(out, b->d + b->pos, k);
    b->pos += k;
    return k;
}

OPJ_OFF_T ReadSkipFn(OPJ_OFF_T nb, void* user) {
    auto* b = static_cast<ReadBuffer*>(user);
    if (nb < 0 && size_t(-nb) > b->pos)
        return -1;
    const size_t target = nb < 0 ? b->pos - size_t(-nb) : std::min(b->n, b->pos + size_t(nb));
    const OPJ_OFF_T moved = OPJ_OFF_T(target) - OPJ_OFF_T(b->pos);
    b->pos = target;
    return moved;
}

OPJ_BOOL ReadSeekFn(OPJ_OFF_T pos, void* user) {
    auto* b = static_cast<ReadBuffer*>(user);
    if (pos < 0 || size_t(pos) > b->n)
        return OPJ_FALSE;
    b->pos = size_t(pos);
    return OPJ_TRUE;
}

struct WriteBuffer {
    QByteArray data;
    size_t pos = 0;
};

OPJ_SIZE_T WriteFn(void* in, OPJ_SIZE_T nb, void* user) {
    auto* b = static_cast<WriteBuffer*>(user);
    if (b->pos + nb > size_t(b->data.size()))
        b->data.resize(qsizetype(b->pos + nb));
    std::memcpy(b->data.data() + b->pos, in, nb);
    b->pos += nb;
    return nb;
}

OPJ_OFF_T WriteSkipFn(OPJ_OFF_T nb, void* user) {
    auto* b = static_cast<WriteBuffer*>(user);
    if (nb < 0 && size_t(-nb) > b->pos)
        return -1;
    b->pos = nb < 0 ? b->pos - size_t(-nb) : b->pos + size_t(nb);
    return nb;
}

OPJ_BOOL WriteSeekFn(OPJ_OFF_T pos, void* user) {
    if (pos < 0)
        return OPJ_FALSE;
    static_cast<WriteBuffer*>(user)->pos = size_t(pos);
    return OPJ_TRUE;
}

void Quiet(const char*, void*) {}
void KeepMessage(const char* msg, void* user) {
    auto* text = static_cast<QString*>(user);
    if (text->isEmpty())
        *text = QString::fromLatin1(msg).trimmed();
}

struct Codec {
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    ~Codec() {
        if (stream)
            opj_stream_destroy(stream);
        if (codec)
            opj_destroy_codec(codec);
        if (image)
            opj_image_destroy(image);
    }
};

// The header of the box at `at`: its whole length (0 in the file means "to the end") and
// the header's own size. False when the header itself does not fit.
bool BoxHeader(const uint8_t* d, size_t at, size_t end, uint64_t* len, size_t* header) {
    if (at + 8 > end)
        return false;
    *len = uint64_t(d[at]) << 24 | uint64_t(d[at + 1]) << 16 | uint64_t(d[at + 2]) << 8 | d[at + 3];
    *header = 8;
    if (*len == 1) {
        if (at + 16 > end)
            return false;
        *len = 0;
        for (int i = 0; i < 8; ++i)
            *len = *len << 8 | d[at + 8 + i];
        *header = 16;
    } else if (*len == 0) {
        *len = end - at;
    }
    return true;
}

// Walks the boxes in [at, end) for one of type `type`; returns its payload range.
bool FindBox(const uint8_t* d, size_t at, size_t end, const char* type, size_t* begin, size_t* stop) {
    uint64_t len = 0;
    size_t header = 0;
    while (BoxHeader(d, at, end, &len, &header)) {
        if (len < header || len > end - at)
            return false;
        if (std::memcmp(d + at + 4, type, 4) == 0) {
            *begin = at + header;
            *stop = at + size_t(len);
            return true;
        }
        at += size_t(len);
    }
    return false;
}

// What a code stream's headers ask the decoder to build, whatever the file then holds.
struct DeclaredWork {
    qint64 tiles = 0;      // -1 when the SIZ marker cannot be read (the decoder then says why)
    double samples = 0;    // of all components
    double codeBlocks = 0; // each a structure the decoder allocates and visits
    double packets = 0;    // layers × precincts × components × tiles, each visited in turn
    size_t codestreamBytes = 0;
};

// The coding styles of all COD and COC segments at their most demanding: any tile or
// component may use the most levels and layers and the smallest code-blocks and precincts
// that any segment names. Starts from nothing asked for.
struct CodingStyle {
    int levels = 0, layers = 1, blockW = 10, blockH = 10;
    int precinctW[33], precinctH[33];
    CodingStyle() {
        std::fill(std::begin(precinctW), std::end(precinctW), 15);
        std::fill(std::begin(precinctH), std::end(precinctH), 15);
    }
};

// Merges one segment's style; `head` is where its levels byte lies (after Scod and SGcod in
// COD, after Ccoc and Scoc in COC), `flags` its style byte.
void TakeStyle(const uint8_t* seg, size_t len, size_t head, uint8_t flags, CodingStyle* style) {
    if (len < head + 5)
        return;
    const int levels = std::min<int>(seg[head], 32);
    style->levels = std::max(style->levels, levels);
    style->blockW = std::max(2, std::min(style->blockW, seg[head + 1] + 2));
    style->blockH = std::max(2, std::min(style->blockH, seg[head + 2] + 2));
    for (int res = 0; res <= levels; ++res) {
        const size_t at = head + 5 + size_t(res);
        const bool given = (flags & 1) && at < len;
        style->precinctW[res] = std::min(style->precinctW[res], given ? seg[at] & 0x0F : 15);
        style->precinctH[res] = std::min(style->precinctH[res], given ? seg[at] >> 4 : 15);
    }
}

void TakeSegment(const uint8_t* seg, size_t len, bool cod, size_t comps, CodingStyle* style) {
    if (cod) {
        if (len >= 5)
            style->layers = std::max(style->layers, seg[2] << 8 | seg[3]);
        TakeStyle(seg, len, 5, len ? seg[0] : 0, style);
    } else {
        const size_t index = comps < 257 ? 1 : 2;
        TakeStyle(seg, len, index + 1, len > index ? seg[index] : 0, style);
    }
}

// The reference grid of the SIZ marker: image size and offset, tile size and offset.
struct Grid {
    qint64 xs, ys, xo, yo, xt, yt, xto, yto;
};

// Adds each tile's samples, packets and code-blocks for every component's subsampling,
// over the tile's full size (the edge tiles are counted whole: an estimate that errs on
// the side of more).
void Estimate(const Grid& g, const std::vector<std::pair<int, int>>& subsampling, const CodingStyle& style,
              DeclaredWork* work) {
    const double tiles = double(work->tiles);
    const double tw = double(std::min(g.xt, g.xs - g.xto)), th = double(std::min(g.yt, g.ys - g.yto));
    for (const auto& [dx, dy] : subsampling) {
        const double cw = std::ceil(tw / dx), ch = std::ceil(th / dy);
        work->samples += std::ceil(double(g.xs - g.xo) / dx) * std::ceil(double(g.ys - g.yo) / dy);
        for (int res = 0; res <= style.levels; ++res) {
            const double scale = std::ldexp(1.0, style.levels - res);
            const double rw = std::ceil(cw / scale), rh = std::ceil(ch / scale);
            const int pw = style.precinctW[res], ph = style.precinctH[res];
            work->packets += double(style.layers) * std::ceil(rw / std::ldexp(1.0, pw)) *
                             std::ceil(rh / std::ldexp(1.0, ph)) * tiles;
            // Below the lowest resolution, bands are half the resolution's size and
            // code-blocks no larger than half a precinct.
            const int bands = res == 0 ? 1 : 3, shrink = res == 0 ? 0 : 1;
            const int bw = std::max(0, std::min(style.blockW, pw - shrink)),
                      bh = std::max(0, std::min(style.blockH, ph - shrink));
            const double bandW = std::ceil(rw / (1 << shrink)), bandH = std::ceil(rh / (1 << shrink));
            work->codeBlocks += bands * std::ceil(bandW / std::ldexp(1.0, bw)) *
                                std::ceil(bandH / std::ldexp(1.0, bh)) * tiles;
        }
    }
}

// In samples' worth of decoding time: a code-block's structures cost the decoder about as
// much as 30 samples, a packet visited (present or not) about 10.
double Cost(const DeclaredWork& work) {
    return work.samples + 32 * work.codeBlocks + 16 * work.packets;
}

// The same estimate from what the decoder read of the main header, for a stream whose
// markers we could not follow ourselves.
DeclaredWork DecoderDeclared(const opj_image_t* im, const opj_codestream_info_v2_t* info) {
    DeclaredWork work;
    if (!im || !info || !info->m_default_tile_info.tccp_info || info->tdx == 0 || info->tdy == 0)
        return work;
    work.tiles = qint64(info->tw) * qint64(info->th);
    const opj_tccp_info_t& tccp = info->m_default_tile_info.tccp_info[0];
    CodingStyle style;
    style.levels = int(std::clamp<OPJ_UINT32>(tccp.numresolutions, 1, 33)) - 1;
    style.layers = int(std::max<OPJ_UINT32>(1, info->m_default_tile_info.numlayers));
    style.blockW = int(std::clamp<OPJ_UINT32>(tccp.cblkw, 2, 10));
    style.blockH = int(std::clamp<OPJ_UINT32>(tccp.cblkh, 2, 10));
    for (int res = 0; res <= style.levels; ++res) {
        style.precinctW[res] = int(std::min<OPJ_UINT32>(tccp.prcw[res], 15));
        style.precinctH[res] = int(std::min<OPJ_UINT32>(tccp.prch[res], 15));
    }
    std::vector<std::pair<int, int>> subsampling;
    for (OPJ_UINT32 c = 0; c < im->numcomps; ++c)
        subsampling.emplace_back(std::max<int>(1, int(im->comps[c].dx)),
                                 std::max<int>(1, int(im->comps[c].dy)));
    Estimate(Grid{im->x1, im->y1, im->x0, im->y0, info->tdx, info->tdy, info->tx0, info->ty0}, subsampling,
             style, &work);
    return work;
}

// Reads the SIZ marker and every COD and COC segment of the main and tile-part headers
// (hopping from tile-part to tile-part, never into the packets). In a .jp2 file the code
// stream is the "jp2c" box; a box running past the end is taken to end with the file.
DeclaredWork Declared(const uint8_t* d, size_t n, bool jp2) {
    DeclaredWork work;
    work.tiles = -1;
    size_t at = 0;
    if (jp2) {
        for (;;) {
            uint64_t len = 0;
            size_t header = 0;
            if (!BoxHeader(d, at, n, &len, &header))
                return work;
            if (std::memcmp(d + at + 4, "jp2c", 4) == 0) {
                at += header;
                break;
            }
            if (len < header || len > n - at)
                return work;
            at += size_t(len);
        }
    }
    if (at > n || n - at < 2 + 2 + 38)
        return work;
    const uint8_t* s = d + at;
    const size_t size = n - at;
    if (s[0] != 0xFF || s[1] != 0x4F || s[2] != 0xFF || s[3] != 0x51)
        return work;
    auto u16 = [&](size_t off) { return size_t(s[off]) << 8 | s[off + 1]; };
    auto u32 = [&](size_t off) {
        return qint64(s[off]) << 24 | qint64(s[off + 1]) << 16 | qint64(s[off + 2]) << 8 | qint64(s[off + 3]);
    };
    const qint64 xs = u32(8), ys = u32(12), xo = u32(16), yo = u32(20), xt = u32(24), yt = u32(28),
                 xto = u32(32), yto = u32(36);
    if (xt == 0 || yt == 0 || xs <= xto || ys <= yto || xs <= xo || ys <= yo)
        return work;
    work.codestreamBytes = size;
    const qint64 across = (xs - xto + xt - 1) / xt, down = (ys - yto + yt - 1) / yt;
    work.tiles = across * down;
    const size_t comps = u16(40);
    std::vector<std::pair<int, int>> subsampling; // XRsiz, YRsiz
    for (size_t c = 0; c < comps && 42 + 3 * c + 2 < size; ++c)
        subsampling.emplace_back(std::max<int>(1, s[42 + 3 * c + 1]), std::max<int>(1, s[42 + 3 * c + 2]));
    CodingStyle style;
    // Marker segments from after SIZ; at a tile-part's start its Psot leads to the next.
    size_t pos = 4 + u16(4);
    for (int guard = 0; pos + 4 <= size && guard < 1 << 20; ++guard) {
        const size_t marker = u16(pos), len = u16(pos + 2);
        if (marker == 0xFF90) { // SOT: Isot, Psot, TPsot, TNsot; the header follows
            if (pos + 12 > size)
                break;
            const qint64 psot = u32(pos + 6);
            // Only this tile-part's header is read: the walk stays linear in the file.
            const size_t end = psot >= 14 ? size_t(std::min<qint64>(qint64(size), qint64(pos) + psot)) : size;
            size_t hdr = pos + 12;
            while (hdr + 4 <= end && u16(hdr) != 0xFF93) {
                const size_t m = u16(hdr), l = u16(hdr + 2);
                if (l < 2 || hdr + 2 + l > end)
                    break;
                if (m == 0xFF52 || m == 0xFF53)
                    TakeSegment(s + hdr + 4, l - 2, m == 0xFF52, comps, &style);
                hdr += 2 + l;
            }
            if (psot < 14)
                break; // to the end of the stream, or damaged: nothing more to hop to
            pos += size_t(psot);
            continue;
        }
        if (len < 2 || (marker >> 8) != 0xFF)
            break;
        if (marker == 0xFF52 || marker == 0xFF53)
            TakeSegment(s + pos + 4, std::min(len - 2, size - std::min(size, pos + 4)), marker == 0xFF52,
                        comps, &style);
        pos += 2 + len;
    }
    Estimate(Grid{xs, ys, xo, yo, xt, yt, xto, yto}, subsampling, style, &work);
    return work;
}

void ReadResolution(const uint8_t* d, size_t n, ImageParams* p) {
    size_t b = 0, e = 0, rb = 0, re = 0, cb = 0, ce = 0;
    if (!FindBox(d, 0, n, "jp2h", &b, &e) || !FindBox(d, b, e, "res ", &rb, &re))
        return;
    if (!FindBox(d, rb, re, "resd", &cb, &ce) && !FindBox(d, rb, re, "resc", &cb, &ce))
        return;
    if (ce - cb < 10)
        return;
    const uint8_t* r = d + cb;
    auto value = [](int num, int den, int exp) {
        return den ? num / double(den) * std::pow(10.0, exp) : 0.0;
    };
    const double vr = value(r[0] << 8 | r[1], r[2] << 8 | r[3], int8_t(r[8]));
    const double hr = value(r[4] << 8 | r[5], r[6] << 8 | r[7], int8_t(r[9]));
    p->dpiX = std::round(hr * kInchPerMetre);
    p->dpiY = std::round(vr * kInchPerMetre);
}

// Adds a "res " box with the capture resolution at the end of the "jp2h" box.
void AddResolution(QByteArray& file, double dpiX, double dpiY) {
    size_t b = 0, e = 0;
    const uint8_t* d = reinterpret_cast<const uint8_t*>(file.constData());
    if (dpiX <= 0 || dpiY <= 0 || !FindBox(d, 0, size_t(file.size()), "jp2h", &b, &e) ||
        std::memcmp(d + b - 4, "jp2h", 4) != 0) // our encoder writes short box headers
        return;
    auto fraction = [](double dpi, uint8_t* out, int8_t* exp) {
        double ppm = dpi / kInchPerMetre;
        int den = 1;
        *exp = 0;
        while (ppm > 65535)
            ppm /= 10, ++*exp;
        while (den < 10000 && ppm * den * 10 <= 65535)
            den *= 10;
        const int num = int(std::lround(ppm * den));
        out[0] = uint8_t(num >> 8), out[1] = uint8_t(num), out[2] = uint8_t(den >> 8), out[3] = uint8_t(den);
    };
    uint8_t resc[26] = {0, 0, 0, 26, 'r', 'e', 's', ' ', 0, 0, 0, 18, 'r', 'e', 's', 'c'};
    int8_t ve = 0, he = 0;
    fraction(dpiY, resc + 16, &ve);
    fraction(dpiX, resc + 20, &he);
    resc[24] = uint8_t(ve), resc[25] = uint8_t(he);
    const size_t boxStart = b - 8;
    const uint32_t newLen = uint32_t(e - boxStart + sizeof resc);
    file.insert(qsizetype(e), reinterpret_cast<const char*>(resc), sizeof resc);
    file[qsizetype(boxStart)] = char(newLen >> 24);
    file[qsizetype(boxStart + 1)] = char(newLen >> 16);
    file[qsizetype(boxStart + 2)] = char(newLen >> 8);
    file[qsizetype(boxStart + 3)] = char(newLen);
}

int Sample(const opj_image_comp_t& c, int x, int y, int w, int h) {
    const int cx = std::min<int>(int(qint64(x) * c.w / w), int(c.w) - 1);
    const int cy = std::min<int>(int(qint64(y) * c.h / h), int(c.h) - 1);
    int v = c.data[size_t(cy) * c.w + size_t(cx)];
    if (c.sgnd)
        v += 1 << (c.prec - 1);
    if (c.prec > 8)
        v >>= c.prec - 8;
    else if (c.prec < 8)
        v = v * 255 / ((1 << c.prec) - 1);
    return std::clamp(v, 0, 255);
}

// Decodes the whole picture in this process; fills bitsPerSample and samplesPerPixel. When
// `allowance` is above zero, a header asking for more work than that is refused.
QImage Decode(ByteReader r, bool file, double allowance, ImageParams* p, QString* e) {
    ReadBuffer buf{r.data(), r.size(), 0};
    Codec c;
    QString message;
    c.codec = opj_create_decompress(file ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    c.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!c.codec || !c.stream) {
        Fail(e, QStringLiteral("JPEG 2000: out of memory"));
        return {};
    }
    opj_set_error_handler(c.codec, KeepMessage, &message);
    opj_set_warning_handler(c.codec, Quiet, nullptr);
    opj_set_info_handler(c.codec, Quiet, nullptr);
    opj_stream_set_user_data(c.stream, &buf, nullptr);
    opj_stream_set_user_data_length(c.stream, r.size());
    opj_stream_set_read_function(c.stream, ReadFn);
    opj_stream_set_skip_function(c.stream, ReadSkipFn);
    opj_stream_set_seek_function(c.stream, ReadSeekFn);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(c.codec, &params) || !opj_read_header(c.stream, c.codec, &c.image) || !c.image) {
        Fail(e, QStringLiteral("JPEG 2000: %1").arg(message));
        return {};
    }
    const opj_image_t* im = c.image;
    const qint64 w = qint64(im->x1) - im->x0, h = qint64(im->y1) - im->y0;
    // OpenJPEG keeps 32 bits per sample of every component: count components as pixels.
    if (im->numcomps == 0 || im->numcomps > 4 || !CheckSize(w, h * im->numcomps, r.size(), 0, 0, e)) {
        if (e && e->isEmpty())
            Fail(e, QStringLiteral("JPEG 2000: %1 components not supported").arg(im->numcomps));
        return {};
    }
    // The same rule once more, on what the decoder found, in case the markers above could
    // not be read.
    opj_codestream_info_v2_t* info = opj_get_cstr_info(c.codec);
    const qint64 tiles = info ? qint64(info->tw) * qint64(info->th) : 0;
    const DeclaredWork work = allowance > 0 ? DecoderDeclared(im, info) : DeclaredWork{};
    opj_destroy_cstr_info(&info);
    if (allowance > 0 && Cost(work) > allowance)
        return Refuse(
            lcJp2(),
            QStringLiteral("JPEG 2000 of %1 bytes asking for %2 samples, %3 code-blocks and %4 packets")
                .arg(r.size())
                .arg(work.samples, 0, 'g', 4)
                .arg(work.codeBlocks, 0, 'g', 4)
                .arg(work.packets, 0, 'g', 4),
            e);
    if (tiles <= 0 || tiles * 14 > qint64(r.size())) {
        Fail(e, QStringLiteral("JPEG 2000: %1 tiles declared, more than the file holds").arg(tiles));
        return {};
    }
    if (!opj_decode(c.codec, c.stream, c.image) || !opj_end_decompress(c.codec, c.stream)) {
        Fail(e, QStringLiteral("JPEG 2000: %1")
                    .arg(message.isEmpty() ? QStringLiteral("decoding failed") : message));
        return {};
    }
    const int n = int(im->numcomps);
    for (int i = 0; i < n; ++i) {
        const opj_image_comp_t& comp = im->comps[i];
        if (!comp.data || comp.w == 0 || comp.h == 0 || comp.prec == 0 || comp.prec > 31 || comp.w > w ||
            comp.h > h) {
            Fail(e, QStringLiteral("JPEG 2000: component %1 invalid").arg(i));
            return {};
        }
    }
    const bool colour = n >= 3;
    const bool alpha = n == 2 || n == 4;
    const bool ycc = colour && im->color_space == OPJ_CLRSPC_SYCC;
    QImage image = NewImage(int(w), int(h), alpha, e);
    if (image.isNull())
        return {};
    for (int y = 0; y < int(h); ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < int(w); ++x) {
            int R = Sample(im->comps[0], x, y, int(w), int(h)), G = R, B = R;
            if (colour) {
                G = Sample(im->comps[1], x, y, int(w), int(h));
                B = Sample(im->comps[2], x, y, int(w), int(h));
                if (ycc) {
                    const double Y = R, Cb = G - 128.0, Cr = B - 128.0;
                    R = std::clamp(int(std::lround(Y + 1.402 * Cr)), 0, 255);
                    G = std::clamp(int(std::lround(Y - 0.344136 * Cb - 0.714136 * Cr)), 0, 255);
                    B = std::clamp(int(std::lround(Y + 1.772 * Cb)), 0, 255);
                }
            }
            const int A = alpha ? Sample(im->comps[n - 1], x, y, int(w), int(h)) : 255;
            out[x] = qRgba(R, G, B, A);
        }
    }
    if (p) {
        p->bitsPerSample = int(im->comps[0].prec);
        p->samplesPerPixel = n;
    }
    return image;
}

// The decoded picture as the child process hands it back: 'P', width, height, alpha, bits
// and samples per pixel (32 bits each), then the rows; or 'E' and why it failed.
QByteArray DecodeToBytes(ByteReader r, bool file) {
    ImageParams p;
    QString why;
    const QImage image = Decode(r, file, 0, &p, &why);
    if (image.isNull())
        return QByteArray("E") + why.toUtf8();
    const qint32 head[5] = {image.width(), image.height(), image.hasAlphaChannel() ? 1 : 0, p.bitsPerSample,
                            p.samplesPerPixel};
    const qsizetype row = qsizetype(image.width()) * 4;
    QByteArray out;
    out.reserve(1 + qsizetype(sizeof head) + row * image.height());
    out.append('P');
    out.append(reinterpret_cast<const char*>(head), sizeof head);
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), row);
    return out;
}

QImage FromBytes(const QByteArray& bytes, ImageParams* p, QString* e) {
    if (bytes.startsWith('E')) {
        Fail(e, QString::fromUtf8(bytes.mid(1)));
        return {};
    }
    qint32 head[5] = {};
    if (!bytes.startsWith('P') || bytes.size() < 1 + qsizetype(sizeof head)) {
        Fail(e, QStringLiteral("JPEG 2000: the decoder's answer is damaged"));
        return {};
    }
    std::memcpy(head, bytes.constData() + 1, sizeof head);
    const qint64 row = qint64(head[0]) * 4;
    if (head[0] <= 0 || head[1] <= 0 || qint64(bytes.size()) != 1 + qint64(sizeof head) + row * head[1]) {
        Fail(e, QStringLiteral("JPEG 2000: the decoder's answer is damaged"));
        return {};
    }
    QImage image = NewImage(head[0], head[1], head[2] != 0, e);
    if (image.isNull())
        return {};
    const char* rows = bytes.constData() + 1 + sizeof head;
    for (int y = 0; y < head[1]; ++y)
        std::memcpy(image.scanLine(y), rows + qint64(y) * row, size_t(row));
    if (p) {
        p->bitsPerSample = head[3];
        p->samplesPerPixel = head[4];
    }
    return image;
}

} // namespace

QImage ReadJp2(ByteReader r, ImageParams* p, QString* e) {
    const bool file = r.size() >= 12 && std::memcmp(r.data(), "\0\0\0\x0CjP  ", 8) == 0;
    // Every tile has at least one tile-part (a 12-byte SOT and a 2-byte SOD marker): a
    // header declaring more tiles than the file could hold is refused before the decoder
    // spends seconds and hundreds of megabytes on per-tile structures.
    const DeclaredWork work = Declared(r.data(), r.size(), file);
    if (work.tiles > 0 && work.tiles * 14 > qint64(work.codestreamBytes)) {
        Fail(e, QStringLiteral("JPEG 2000: %1 tiles declared, more than the file holds").arg(work.tiles));
        return {};
    }
    // The decoder's work follows the headers, not the data: a picture of 16,000 pixels a
    // side, code-blocks of 4 samples or precincts of one, in a hundred bytes, keep it busy
    // for seconds to minutes and gigabytes. A file that asks for far more than its bytes can
    // describe is decoded in a child process with a time limit; the rest here, in time that
    // grows with the file.
    // Where the markers could not be followed (the decoder will most likely refuse the
    // stream too), the decoder's own reading of the main header is held to the same rule.
    const double allowance = double(r.size()) * kWorkPerByte + kWorkInProcess;
    QImage image;
    if (work.tiles > 0 && Cost(work) > allowance) {
        QString why;
        const std::optional<QByteArray> answer =
            RunInChild([r, file] { return DecodeToBytes(r, file); }, kDecodeLimitMs, &why);
        if (!answer)
            return Refuse(lcJp2(),
                          QStringLiteral("JPEG 2000 of %1 bytes asking for %2 samples, %3 code-blocks and %4 "
                                         "packets: the decoder %5")
                              .arg(r.size())
                              .arg(work.samples, 0, 'g', 4)
                              .arg(work.codeBlocks, 0, 'g', 4)
                              .arg(work.packets, 0, 'g', 4)
                              .arg(why),
                          e);
        image = FromBytes(*answer, p, e);
    } else {
        image = Decode(r, file, work.tiles > 0 ? 0 : allowance, p, e);
    }
    if (p && !image.isNull()) {
        p->formatName = file ? QStringLiteral("JP2") : QStringLiteral("J2K");
        if (file)
            ReadResolution(r.data(), r.size(), p);
    }
    return image;
}

bool WriteJp2(const QImage& im, const ImageParams& p, bool codeStream, QByteArray* out, QString* e) {
    const bool alpha = HasTransparency(im);
    const QImage src = im.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = src.width(), h = src.height(), n = alpha ? 4 : 3;
    opj_image_cmptparm_t parms[4] = {};
    for (int i = 0; i < n; ++i) {
        parms[i].dx = parms[i].dy = 1;
        parms[i].w = OPJ_UINT32(w);
        parms[i].h = OPJ_UINT32(h);
        parms[i].prec = 8;
        parms[i].sgnd = 0;
    }
    Codec c;
    QString message;
    c.image = opj_image_create(OPJ_UINT32(n), parms, OPJ_CLRSPC_SRGB);
    if (!c.image) {
        Fail(e, QStringLiteral("JPEG 2000: out of memory"));
        return false;
    }
    c.image->x0 = c.image->y0 = 0;
    c.image->x1 = OPJ_UINT32(w);
    c.image->y1 = OPJ_UINT32(h);
    if (alpha)
        c.image->comps[3].alpha = 1;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        const size_t o = size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            c.image->comps[0].data[o + x] = qRed(row[x]);
            c.image->comps[1].data[o + x] = qGreen(row[x]);
            c.image->comps[2].data[o + x] = qBlue(row[x]);
            if (alpha)
                c.image->comps[3].data[o + x] = qAlpha(row[x]);
        }
    }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0; // lossless
    params.cp_disto_alloc = 1;
    params.tcp_mct = 1;
    while (params.numresolution > 1 && (1 << (params.numresolution - 1)) > std::min(w, h))
        --params.numresolution;
    c.codec = opj_create_compress(codeStream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    c.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    WriteBuffer buf;
    if (!c.codec || !c.stream) {
        Fail(e, QStringLiteral("JPEG 2000: out of memory"));
        return false;
    }
    opj_set_error_handler(c.codec, KeepMessage, &message);
    opj_set_warning_handler(c.codec, Quiet, nullptr);
    opj_set_info_handler(c.codec, Quiet, nullptr);
    opj_stream_set_user_data(c.stream, &buf, nullptr);
    opj_stream_set_write_function(c.stream, WriteFn);
    opj_stream_set_skip_function(c.stream, WriteSkipFn);
    opj_stream_set_seek_function(c.stream, WriteSeekFn);
    if (!opj_setup_encoder(c.codec, &params, c.image) || !opj_start_compress(c.codec, c.image, c.stream) ||
        !opj_encode(c.codec, c.stream) || !opj_end_compress(c.codec, c.stream)) {
        Fail(e, QStringLiteral("JPEG 2000: %1")
                    .arg(message.isEmpty() ? QStringLiteral("encoding failed") : message));
        return false;
    }
    *out = std::move(buf.data);
    if (!codeStream)
        AddResolution(*out, p.dpiX, p.dpiY);
    return true;
}

} // namespace zc::codecs::detail

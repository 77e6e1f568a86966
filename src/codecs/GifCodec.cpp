// GIF through giflib (LZW): reads the first frame over the logical screen, writes one
// frame whose palette of 2^bits colours comes from libimagequant.
#include "CodecInternal.h"

#include <gif_lib.h>

#include <libimagequant.h>

#include <algorithm>
#include <memory>

namespace zc::codecs::detail {

namespace {

// Category under which refused GIF files are logged through Refuse.
Q_LOGGING_CATEGORY(lcGif, "zc.codecs.gif")

struct GifSource {
    // d and n describe the whole input; pos counts bytes already handed to giflib and never
    // exceeds n.
    const uint8_t* d;
    size_t n;
    size_t pos;
};

int ReadFn(GifFileType* gif, GifByteType* out, int len) {
    auto* s = static_cast<GifSource*>(gif->UserData);
    // A negative len counts as 0 and reads are clipped to what remains, so at the end of data
    // giflib gets a short read.
    const size_t k = std::min<size_t>(size_t(std::max(len, 0)), s->n - s->pos);
    std::memcpy(out, s->d + s->pos, k);
    s->pos += k;
    return int(k);
}

int WriteFn(GifFileType* gif, const GifByteType* in, int len) {
    // Appends to the QByteArray given to EGifOpen and always reports every byte as written.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(in), len);
    return len;
}

struct GifCloser {
    // Lets unique_ptr close the decoder on every return from ReadGif; the close error is ignored.
    void operator()(GifFileType* g) const {
        int err = 0;
        DGifCloseFile(g, &err);
    }
};

} // namespace

QImage ReadGif(ByteReader r, ImageParams* p, QString* e) {
    GifSource src{r.data(), r.size(), 0};
    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, ReadFn, &err));
    if (!gif) {
        Fail(e, QStringLiteral("GIF: %1").arg(QString::fromLatin1(GifErrorString(err))));
        return {};
    }
    int transparent = -1;
    // Walks records up to the first image descriptor, consuming extensions on the way; reaching
    // the terminator first is an error.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) {
            Fail(e, QStringLiteral("GIF has no image"));
            return {};
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) {
                Fail(e, QStringLiteral("GIF extension truncated"));
                return {};
            }
            // In a graphics control extension ext[0] is the block length, bit 0 of ext[1] the
            // transparency flag and ext[4] the index; a later one overwrites an earlier.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1))
                transparent = ext[4];
            // Remaining sub-blocks must be drained before the next record can be read; ext becomes
            // null after the last.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
                    Fail(e, QStringLiteral("GIF extension truncated"));
                    return {};
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
            Fail(e, QStringLiteral("GIF image descriptor truncated"));
            return {};
        }
        break;
    }
    const GifImageDesc& d = gif->Image;
    // A 12-bit code takes 1.5 bytes, so one byte yields at most about 4096 / 1.5 ≈ 2731 pixels; a
    // 1000-byte file may declare up to 1000 × 2731 + 4096 = 2,735,096.
    const qint64 fw = d.Width, fh = d.Height;
    // One 12-bit LZW code expands to at most 4096 pixels.
    if (!CheckSize(fw, fh, r.size(), 1.0, 2731.0, e))
        return {};
    // The canvas covers both the logical screen and the frame at its offset, so a screen of
    // 100×100 with a 50×50 frame at (80,0) gives 130×100.
    const qint64 sw = std::max<qint64>(gif->SWidth, d.Left + fw),
                 sh = std::max<qint64>(gif->SHeight, d.Top + fh);
    // This check reports plain size errors directly; the expansion bound is tested on its own
    // below so that its failure goes through Refuse.
    if (!CheckSize(sw, sh, r.size(), 0, 0, e))
        return {};
    // The logical screen costs memory and a fill without a byte of data behind it: a few
    // bytes could ask for a gigabyte. It may be no larger than a frame the file could hold.
    QString why;
    if (!CheckSize(sw, sh, r.size(), 1.0, 2731.0, &why))
        return Refuse(lcGif(), QStringLiteral("GIF logical screen: %1").arg(why), e);
    // The frame's local colour table takes precedence over the global one.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    std::vector<QRgb> palette(256, qRgb(0, 0, 0)); // indices beyond the map read as black
    if (map)
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
            palette[size_t(i)] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    // A frame smaller than the canvas leaves a border it never covers, which needs alpha to stay
    // transparent.
    const bool alpha = transparent >= 0 || sw != fw || sh != fh;
    // transparent came from one byte, so it always indexes within the 256 entries.
    if (transparent >= 0)
        palette[size_t(transparent)] = 0;
    QImage image = NewImage(int(sw), int(sh), alpha, e);
    if (image.isNull())
        return {};
    // Canvas outside the frame, and rows left undecoded after truncation, keep this fill.
    image.fill(alpha ? Qt::transparent : Qt::black);
    std::vector<GifPixelType> line(static_cast<size_t>(fw));
    // Interlaced rows arrive in four passes; for a 10-row frame: 0,8; then 4; then 2,6; then
    // 1,3,5,7,9, ten rows in all.
    static const int kPassStart[4] = {0, 4, 2, 1}, kPassStep[4] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    bool truncated = false;
    for (int pass = 0; pass < passes && !truncated; ++pass) {
        for (qint64 y = d.Interlace ? kPassStart[pass] : 0; y < fh; y += d.Interlace ? kPassStep[pass] : 1) {
            if (DGifGetLine(gif.get(), line.data(), int(fw)) == GIF_ERROR) {
                truncated = true; // keep the rows decoded so far, as browsers do
                break;
            }
            // d.Top + y and d.Left + x stay inside the canvas because sw and sh were widened to
            // cover the frame.
            QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(int(d.Top + y))) + d.Left;
            for (qint64 x = 0; x < fw; ++x)
                out[x] = palette[line[size_t(x)]];
        }
    }
    if (p) {
        p->formatName = QStringLiteral("GIF");
        // Reports the colour table's depth, or 8 when the file has none.
        p->bitsPerSample = map ? map->BitsPerPixel : 8;
        p->samplesPerPixel = 1;
    }
    return image;
}

// Reduces the image to at most maxColours colours, writing one index per pixel in row order and
// the matching palette.
bool Quantize(const QImage& image, int maxColours, Palette* out, QString* e) {
    const QImage rgba = ToRgba8888(image);
    const int w = rgba.width(), h = rgba.height();
    // rows point into rgba, which lives until the function returns, after img is destroyed.
    std::vector<const uint8_t*> rows(size_t(h), nullptr);
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = rgba.constScanLine(y);
    liq_attr* attr = liq_attr_create();
    if (!attr) {
        Fail(e, QStringLiteral("colour reduction: out of memory"));
        return false;
    }
    liq_set_max_colors(attr, maxColours);
    liq_set_speed(attr, 5);
    liq_image* img = liq_image_create_rgba_rows(
        attr, reinterpret_cast<void**>(const_cast<uint8_t**>(rows.data())), w, h, 0);
    liq_result* result = nullptr;
    // Each step runs only if the previous one succeeded; ok is false from the first failure on.
    bool ok = img && liq_image_quantize(img, attr, &result) == LIQ_OK && result;
    if (ok) {
        liq_set_dithering_level(result, 1.0f);
        // One byte per pixel, w × h in all, sized before remapping writes into it.
        out->indices.resize(qsizetype(w) * h);
        ok =
            liq_write_remapped_image(result, img, out->indices.data(), size_t(out->indices.size())) == LIQ_OK;
    }
    if (ok) {
        const liq_palette* pal = liq_get_palette(result);
        out->colours.clear();
        // The palette may hold fewer colours than were allowed.
        for (unsigned i = 0; i < pal->count; ++i)
            out->colours.push_back(
                qRgba(pal->entries[i].r, pal->entries[i].g, pal->entries[i].b, pal->entries[i].a));
    } else {
        Fail(e, QStringLiteral("colour reduction failed"));
    }
    // Cleanup runs on both paths, each object destroyed only if it was created.
    if (result)
        liq_result_destroy(result);
    if (img)
        liq_image_destroy(img);
    liq_attr_destroy(attr);
    return ok;
}

bool WriteGif(const QImage& im, const ImageParams& p, QByteArray* out, QString* e) {
    const int w = im.width(), h = im.height();
    // GIF stores width and height in 16 bits.
    if (w > 65535 || h > 65535) {
        Fail(e, QStringLiteral("image too large for GIF"));
        return false;
    }
    // Only a one-sample image keeps its depth, clamped to 2..8: a 1-bit image becomes 2 bits and 4
    // colours, and colour images use 8 bits and 256.
    const int bits = p.samplesPerPixel == 1 ? std::clamp(p.bitsPerSample, 2, 8) : 8;
    Palette pal;
    if (!Quantize(im, 1 << bits, &pal, e))
        return false;
    // The table is sized to a full power of two; slots the quantizer leaves unused stay black.
    std::vector<GifColorType> colours(size_t(1) << bits, GifColorType{0, 0, 0});
    int transparent = -1;
    for (size_t i = 0; i < pal.colours.size() && i < colours.size(); ++i) {
        const QRgb c = pal.colours[i];
        colours[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
        // The first palette entry that is more than half transparent becomes the transparent
        // index; all other alpha is dropped.
        if (qAlpha(c) < 128 && transparent < 0)
            transparent = int(i);
    }
    int err = 0;
    GifFileType* gif = EGifOpen(out, WriteFn, &err);
    if (!gif) {
        Fail(e, QStringLiteral("GIF: %1").arg(QString::fromLatin1(GifErrorString(err))));
        return false;
    }
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    bool ok = map != nullptr;
    // GIF89 is chosen only when a graphics control extension will be written.
    EGifSetGifVersion(gif, transparent >= 0);
    ok = ok && EGifPutScreenDesc(gif, w, h, bits, 0, map) == GIF_OK;
    if (ok && transparent >= 0) {
        // Flags byte 1 marks the last byte as the transparent index; the two delay bytes are zero.
        const GifByteType gce[4] = {1, 0, 0, GifByteType(transparent)};
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce) == GIF_OK;
    }
    // One frame covering the whole screen, not interlaced, using the global table.
    ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    // Each row is passed straight from indices, w bytes starting at y × w.
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, reinterpret_cast<GifPixelType*>(pal.indices.data()) + size_t(y) * w, w) ==
             GIF_OK;
    GifFreeMapObject(map);
    // Closing runs even after a failure so the encoder is released; a failed close also fails the
    // write.
    if (EGifCloseFile(gif, &err) != GIF_OK)
        ok = false;
    if (!ok)
        Fail(e, QStringLiteral("GIF: encoding failed (%1)").arg(err));
    return ok;
}

} // namespace zc::codecs::detail

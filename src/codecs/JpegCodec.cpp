// JPEG through libjpeg-turbo: reading (with JFIF density and EXIF), writing at a quality
// with 4:2:0 sampling, and estimating the quality a file was written with.
#include "CodecInternal.h"
#include "imaging/LargeImage.h"

#include <QFile>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace zc::codecs::detail {

namespace {

// Error manager with libjpeg's public part first, so the library's err pointer can be cast back to
// the whole struct; jump is the setjmp target and message holds the formatted text for the caller.
struct ErrorMgr {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default exit. It formats the pending message into the struct's buffer, then
// longjmps back to the setjmp in DecodeJpeg or EncodeJpeg, where it becomes a false return.
void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorMgr*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Swallows libjpeg's warnings and trace messages so nothing is printed.
void OutputMessage(j_common_ptr) {}

// Progressive files may hold thousands of tiny scans, each a full pass over the
// coefficients; no real encoder writes more than a few dozen.
constexpr int kMaxScans = 500;

// Progress monitor called by libjpeg while it works. When decoding passes kMaxScans input scans,
// it aborts through the same longjmp path as an error, with its own message. The struct is treated
// as a decompressor only after is_decompressor confirms it.
void Progress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorMgr*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans");
        longjmp(err->jump, 1);
    }
}

// Decoder state owned by ReadJpeg. created records whether jpeg_create_decompress ran, so the
// destructor frees libjpeg's memory after a normal return or a longjmp failure alike, and never
// destroys an uncreated struct.
struct JpegRead {
    jpeg_decompress_struct cinfo{};
    ErrorMgr err{};
    jpeg_progress_mgr progress{};
    QImage image;
    bool created = false;
    ~JpegRead() {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

// Decodes the whole file into st->image as four-byte pixels, fills p when it is given, and returns
// false with e set on any libjpeg error. The error handler is installed and setjmp armed before
// jpeg_create_decompress, because every later libjpeg call may jump back here.
bool DecodeJpeg(JpegRead* st, const uint8_t* data, size_t size, ImageParams* p, QString* e) {
    jpeg_decompress_struct& c = st->cinfo;
    c.err = jpeg_std_error(&st->err.pub);
    st->err.pub.error_exit = ErrorExit;
    st->err.pub.output_message = OutputMessage;
    // setjmp returns nonzero only when ErrorExit or Progress jumps back; this branch then reports
    // the stored message.
    if (setjmp(st->err.jump)) {
        Fail(e, QStringLiteral("JPEG: %1").arg(QString::fromLatin1(st->err.message)));
        return false;
    }
    jpeg_create_decompress(&c);
    // Set right after creation so that a jump from any later step still lets the destructor clean
    // up.
    st->created = true;
    st->progress.progress_monitor = Progress;
    c.progress = &st->progress;
    // Caps libjpeg's working memory at 2 GiB (2048 << 20 bytes).
    c.mem->max_memory_to_use = 2048L << 20;
    jpeg_mem_src(&c, data, static_cast<unsigned long>(size));
    // Keeps APP1 markers, up to 0xFFFF bytes each, so EXIF can be read from marker_list after
    // decoding.
    jpeg_save_markers(&c, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&c, TRUE);
    // The header's dimensions are checked before jpeg_start_decompress allocates its buffers and
    // before the image is made.
    if (!CheckSize(c.image_width, c.image_height, size, 0, 0, e))
        return false;
    const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    // CMYK and YCCK files decode to CMYK and are converted below. Every other file decodes
    // directly to BGRA bytes written into the image rows.
    c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&c);
    st->image = NewImage(int(c.output_width), int(c.output_height), false, e);
    if (st->image.isNull())
        return false;
    // Reads one scanline per call straight into the matching image row; output_scanline advances
    // with each call.
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = st->image.scanLine(int(c.output_scanline));
        jpeg_read_scanlines(&c, &row, 1);
    }
    if (cmyk) {
        // Adobe writes CMYK inverted, which is what nearly every CMYK JPEG in the wild is.
        for (int y = 0; y < st->image.height(); ++y) {
            uint8_t* px = st->image.scanLine(y);
            for (int x = 0; x < st->image.width(); ++x, px += 4) {
                // Inverted CMYK is multiplied by K. For example, C=255, M=128, Y=0, K=255 gives
                // r=255, g=128, b=0, and K=0 gives black. The result is written back as B, G, R
                // with alpha 255.
                const int C = px[0], M = px[1], Y = px[2], K = px[3];
                const uint8_t r = uint8_t(C * K / 255), g = uint8_t(M * K / 255), b = uint8_t(Y * K / 255);
                px[0] = b, px[1] = g, px[2] = r, px[3] = 255;
            }
        }
    }
    if (p) {
        p->formatName = QStringLiteral("JPEG");
        p->bitsPerSample = 8;
        p->samplesPerPixel = c.num_components;
        // JFIF unit 1 is dots per inch and is copied as is. Unit 2 is dots per centimetre, so 118
        // becomes round(299.72) = 300 dpi. Any other unit leaves dpi untouched.
        if (c.saw_JFIF_marker && c.density_unit == 1)
            p->dpiX = c.X_density, p->dpiY = c.Y_density;
        else if (c.saw_JFIF_marker && c.density_unit == 2)
            p->dpiX = std::round(c.X_density * 2.54), p->dpiY = std::round(c.Y_density * 2.54);
        // Uses only the first saved APP1 marker that starts with the six-byte EXIF identifier and
        // has data after it.
        for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next)
            if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 &&
                std::memcmp(m->data, "Exif\0\0", 6) == 0) {
                ParseExif(m->data, m->data_length, &p->exif);
                break;
            }
    }
    // Runs after all scanlines are read; an error here still jumps back to the setjmp branch.
    jpeg_finish_decompress(&c);
    return true;
}

// The compressed bytes go straight into the caller's array: room for a typical picture from
// the start (its pages are only touched as they are written), doubled when it runs out.
struct ArrayDest {
    // pub must stay the first member so libjpeg's dest pointer can be cast back to ArrayDest.
    jpeg_destination_mgr pub{};
    QByteArray* out = nullptr;
};

// Hands libjpeg the whole pre-sized array as its output buffer, starting at byte 0.
void InitDest(j_compress_ptr c) {
    auto* d = reinterpret_cast<ArrayDest*>(c->dest);
    d->pub.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data());
    d->pub.free_in_buffer = size_t(d->out->size());
}

// libjpeg calls this only when free_in_buffer has reached zero, so the array's full size is the
// used byte count. It doubles the array, for example from 64 KiB to 128 KiB, and resumes writing
// just after the used bytes. If the size is past the limit or resize throws, it raises libjpeg's
// out-of-memory error instead.
boolean GrowDest(j_compress_ptr c) {
    auto* d = reinterpret_cast<ArrayDest*>(c->dest);
    const qsizetype used = d->out->size(); // the whole array is full
    bool grown = false;
    try {
        if (used <= std::numeric_limits<qsizetype>::max() / 4) {
            d->out->resize(used * 2);
            grown = true;
        }
    } catch (...) {
    }
    if (!grown)
        ERREXIT(c, JERR_OUT_OF_MEMORY); // leaves through the error handler's longjmp
    // The pointer is recomputed after resize, because the array's data may have moved.
    d->pub.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data()) + used;
    d->pub.free_in_buffer = size_t(d->out->size() - used);
    return TRUE;
}

// Trims the array to the bytes actually written, which is the current size minus the unused tail.
void TermDest(j_compress_ptr c) {
    auto* d = reinterpret_cast<ArrayDest*>(c->dest);
    d->out->resize(d->out->size() - qsizetype(d->pub.free_in_buffer));
}

// Encoder state on the heap, following the same created and destructor rule as JpegRead.
struct JpegWrite {
    jpeg_compress_struct cinfo{};
    ErrorMgr err{};
    ArrayDest dest;
    bool created = false;
    ~JpegWrite() {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }
};

// Compresses a Format_RGB32 image into out, using the same setjmp error path as DecodeJpeg. It
// returns false with e set when libjpeg fails.
bool EncodeJpeg(JpegWrite* st, const QImage& rgb, int quality, double dpiX, double dpiY, QByteArray* out,
                QString* e) {
    jpeg_compress_struct& c = st->cinfo;
    c.err = jpeg_std_error(&st->err.pub);
    st->err.pub.error_exit = ErrorExit;
    st->err.pub.output_message = OutputMessage;
    if (setjmp(st->err.jump)) {
        Fail(e, QStringLiteral("JPEG: %1").arg(QString::fromLatin1(st->err.message)));
        return false;
    }
    jpeg_create_compress(&c);
    st->created = true;
    // A screenshot at quality 90 takes about 1.7 bits a pixel; most photographs less.
    out->resize(std::max<qsizetype>(qsizetype(rgb.width()) * rgb.height() / 2, 64 * 1024));
    // The array was just sized at half a byte per pixel with a 64 KiB floor, so 1920×1080 starts
    // at 1,036,800 bytes; GrowDest doubles it if that runs out.
    imaging::AdviseHugePages(out->data(), size_t(out->size()));
    st->dest.out = out;
    st->dest.pub.init_destination = InitDest;
    st->dest.pub.empty_output_buffer = GrowDest;
    st->dest.pub.term_destination = TermDest;
    c.dest = &st->dest.pub;
    c.image_width = JDIMENSION(rgb.width());
    c.image_height = JDIMENSION(rgb.height());
    // RGB32 rows hold four bytes per pixel. BGRX lets libjpeg-turbo read them directly and ignore
    // the fourth byte.
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRX;
    // Defaults come first, because jpeg_set_quality and the density fields below override parts of
    // what jpeg_set_defaults sets, including its default chroma subsampling.
    jpeg_set_defaults(&c);
    // Quality is clamped to 1..100. TRUE limits table values to the baseline range of 1..255.
    jpeg_set_quality(&c, std::clamp(quality, 1, 100), TRUE);
    // Density is written as dots per inch only when both values are positive and fit the 16-bit
    // fields; otherwise the library defaults stand.
    if (dpiX > 0 && dpiY > 0 && dpiX <= 65535 && dpiY <= 65535) {
        c.density_unit = 1;
        c.X_density = UINT16(std::lround(dpiX));
        c.Y_density = UINT16(std::lround(dpiY));
    }
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // libjpeg takes non-const row pointers but only reads from them.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    // Writes the remaining data and calls TermDest, which trims out to the final length.
    jpeg_finish_compress(&c);
    return true;
}

// The example tables of the JPEG standard (Annex K), in natural order, that libjpeg scales.
constexpr uint8_t kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
// Chrominance counterpart of kLuminance, also in natural order.
constexpr uint8_t kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                      24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Maps a value's position in the file's stored (zigzag) order to its natural index;
// ReadQuantTables uses it to store tables in natural order.
constexpr uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Tables 0 and 1 of the file in natural order; false when the file is not JPEG.
bool ReadQuantTables(const uint8_t* d, size_t n, int tables[2][64], bool have[2]) {
    // Data must begin with the SOI marker bytes FF D8.
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    size_t pos = 2;
    // Walks header segments only; every step needs at least a marker and a length field in range.
    while (pos + 4 <= n) {
        if (d[pos] != 0xFF)
            return false;
        const int marker = d[pos + 1];
        // A fill byte of FF before a marker is skipped one byte at a time.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        // SOI, RSTn and TEM carry no length field and occupy just two bytes.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        const size_t len = size_t(d[pos + 2] << 8 | d[pos + 3]);
        // Stops at SOS, at EOI, or at a length that runs past the data, keeping any tables already
        // found. It still returns true, and EstimateQuality checks have[0] to see whether anything
        // was read.
        if (len < 2 || pos + 2 + len > n || marker == 0xDA || marker == 0xD9)
            break;
        if (marker == 0xDB) {
            size_t q = pos + 4;
            const size_t end = pos + 2 + len;
            while (q < end) {
                // Each table in a DQT segment starts with one byte. Its high nibble is precision
                // (nonzero means 16-bit values, 128 bytes) and its low nibble is the table id. Ids
                // 2 and 3 are stepped over without being stored.
                const int precision = d[q] >> 4, id = d[q] & 15;
                const size_t bytes = precision ? 128 : 64;
                // A table cut short by the segment's end stops parsing of this segment.
                if (q + 1 + bytes > end)
                    break;
                if (id < 2) {
                    for (int i = 0; i < 64; ++i)
                        tables[id][kZigzag[i]] =
                            precision ? (d[q + 1 + 2 * i] << 8 | d[q + 2 + 2 * i]) : d[q + 1 + i];
                    have[id] = true;
                }
                q += 1 + bytes;
            }
        }
        pos += 2 + len;
    }
    return true;
}

} // namespace

// Returns a null image on failure, with e set by DecodeJpeg.
QImage ReadJpeg(ByteReader r, ImageParams* p, QString* e) {
    auto st = std::make_unique<JpegRead>();
    if (!DecodeJpeg(st.get(), r.data(), r.size(), p, e))
        return {};
    // Moves the image out before st and its libjpeg state are destroyed.
    return std::move(st->image);
}

// Images with alpha go through ToRgb888 first, which drops the channel; every image then becomes
// Format_RGB32 for EncodeJpeg. On failure out is cleared, so no partial stream is left behind.
bool WriteJpeg(const QImage& im, const ImageParams& p, QByteArray* out, QString* e) {
    const QImage rgb = im.hasAlphaChannel() ? ToRgb888(im).convertToFormat(QImage::Format_RGB32)
                                            : im.convertToFormat(QImage::Format_RGB32);
    auto st = std::make_unique<JpegWrite>();
    if (!EncodeJpeg(st.get(), rgb, p.jpegQuality, p.dpiX, p.dpiY, out, e)) {
        out->clear();
        return false;
    }
    return true;
}

// Returns -1 when the data is not JPEG or has no table 0. Otherwise it returns a quality between 1
// and 100.
int EstimateQuality(const uint8_t* d, size_t n) {
    int tables[2][64] = {};
    bool have[2] = {false, false};
    if (!ReadQuantTables(d, n, tables, have) || !have[0])
        return -1;
    // The quality whose scaled tables lie nearest to the file's: exact for libjpeg files.
    int best = -1;
    long bestDistance = 0;
    for (int q = 1; q <= 100; ++q) {
        // libjpeg's quality scaling: below 50 the scale is 5000/q, otherwise 200−2q. At q=75 the
        // scale is 50, so a base value of 16 becomes (16·50+50)/100 = 8. At q=25 the scale is 200,
        // so 16 becomes 32.
        const long scale = q < 50 ? 5000 / q : 200 - 2 * q;
        long distance = 0;
        for (int t = 0; t < 2; ++t) {
            if (!have[t])
                continue;
            const uint8_t* base = t ? kChrominance : kLuminance;
            for (int i = 0; i < 64; ++i) {
                // Clamped to 1..255 as baseline tables are. The distance sums absolute differences
                // over whichever of the two tables the file holds.
                const long v = std::clamp((base[i] * scale + 50) / 100, 1L, 255L);
                distance += std::abs(v - tables[t][i]);
            }
        }
        // The strict less-than keeps the lowest quality among equal distances.
        if (best < 0 || distance < bestDistance)
            best = q, bestDistance = distance;
    }
    return best;
}

} // namespace zc::codecs::detail

namespace zc::codecs {

// Public entry point over EstimateQuality for data already in memory.
int EstimateJpegQuality(const QByteArray& bytes) {
    return detail::EstimateQuality(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

// Returns -1 when the file cannot be opened. Only the first 4 MiB are read, so tables placed later
// are not found.
int EstimateJpegQuality(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The tables sit in the header, after at most a few EXIF and ICC blocks.
    return EstimateJpegQuality(file.read(4 << 20));
}

} // namespace zc::codecs

// PNG: reading through libpng; writing with libpng's row-filter choice and libdeflate
// (level 6), which compresses a screenshot several times faster than zlib at the same size.
// Large pictures are filtered and deflated in bands of rows on every core, joined into one stream.
#include "CodecInternal.h"
#include "DeflateStreams.h"
#include "PngAnnotationChunks.h"
#include "PngRowFilters.h"
#include "imaging/LargeImage.h"

#include <libdeflate.h>
#include <png.h>
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace zc::codecs::detail {

namespace {

constexpr double kInchPerMetre = 0.0254;

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
    char message[128];
};

void ReadCallback(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > s->size - s->pos)
        png_error(png, "PNG data truncated");
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
}

void ErrorCallback(png_structp png, png_const_charp msg) {
    auto* s = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", msg);
    png_longjmp(png, 1);
}

void WarningCallback(png_structp, png_const_charp) {}

struct PngRead {
    PngSource src;
    png_structp png = nullptr;
    png_infop info = nullptr;
    QImage image;
    std::vector<png_bytep> rows;
    ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Everything that must survive the longjmp lives in `st`, outside this frame's registers.
bool DecodePng(PngRead* st, ImageParams* p, QString* e) {
    if (setjmp(png_jmpbuf(st->png))) {
        Fail(e, QStringLiteral("PNG: %1").arg(QString::fromLatin1(st->src.message)));
        return false;
    }
    png_set_read_fn(st->png, &st->src, ReadCallback);
    png_read_info(st->png, st->info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(st->png, st->info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    const int channels = png_get_channels(st->png, st->info);
    // Deflate turns one byte into at most 1032.
    if (!CheckSize(w, h, st->src.size, std::max(1.0, channels * depth / 8.0), 1032.0, e))
        return false;
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(st->png, st->info, PNG_INFO_tRNS);
    png_set_expand(st->png);
    png_set_strip_16(st->png);
    png_set_gray_to_rgb(st->png);
    png_set_bgr(st->png);
    if (!alpha)
        png_set_filler(st->png, 0xFF, PNG_FILLER_AFTER);
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(st->png);
    png_read_update_info(st->png, st->info);
    st->image = NewImage(int(w), int(h), alpha, e);
    if (st->image.isNull())
        return false;
    st->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        st->rows[y] = st->image.scanLine(int(y));
    png_read_image(st->png, st->rows.data());
    png_read_end(st->png, nullptr);
    if (p) {
        p->formatName = QStringLiteral("PNG");
        p->bitsPerSample = depth;
        p->samplesPerPixel = channels;
        png_uint_32 xppm = 0, yppm = 0;
        int unit = 0;
        if (png_get_pHYs(st->png, st->info, &xppm, &yppm, &unit) && unit == PNG_RESOLUTION_METER) {
            p->dpiX = std::round(xppm * kInchPerMetre);
            p->dpiY = std::round(yppm * kInchPerMetre);
        }
    }
    return true;
}

void AppendChunk(QByteArray& out, const char* type, const uint8_t* data, size_t n) {
    WriteBE32(out, uint32_t(n));
    const qsizetype start = out.size();
    out.append(type, 4);
    if (n)
        out.append(reinterpret_cast<const char*>(data), qsizetype(n));
    const uint32_t crc =
        libdeflate_crc32(0, reinterpret_cast<const uint8_t*>(out.constData()) + start, n + 4);
    WriteBE32(out, crc);
}

// One row of the image as packed RGB or RGBA bytes.
void PackRow(const QImage& src, int y, bool alpha, uint8_t* dst) {
    const QRgb* p = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    const int w = src.width();
    if (alpha) {
        for (int x = 0; x < w; ++x, dst += 4)
            dst[0] = uint8_t(qRed(p[x])), dst[1] = uint8_t(qGreen(p[x])), dst[2] = uint8_t(qBlue(p[x])),
            dst[3] = uint8_t(qAlpha(p[x]));
    } else {
        RowToRgb(p, dst, w);
    }
}

// Filters rows [y0, y1) into `out`. Filtering reads only input pixels, so any band of rows
// can be filtered on its own: its first row's "row above" is packed again here.
struct RowFilter {
    const QImage* src;
    const Palette* pal; // palette indices when `src` is null
    bool alpha;
    int bpp;
    size_t rowBytes;

    void run(int y0, int y1, uint8_t* out) const {
        if (src->isNull()) { // palette rows stay unfiltered: differences of indices mean nothing
            for (int y = y0; y < y1; ++y) {
                uint8_t* dst = out + size_t(y - y0) * (rowBytes + 1);
                dst[0] = 0;
                std::memcpy(dst + 1, pal->indices.constData() + size_t(y) * rowBytes, rowBytes);
            }
            return;
        }
        std::vector<uint8_t> rows(rowBytes * 2, 0);
        if (y0 > 0)
            PackRow(*src, y0 - 1, alpha, rows.data() + ((y0 - 1) & 1) * rowBytes);
        for (int y = y0; y < y1; ++y) {
            uint8_t* cur = rows.data() + (y & 1) * rowBytes;
            const uint8_t* prev = rows.data() + ((y - 1) & 1) * rowBytes; // zeros above row 0
            PackRow(*src, y, alpha, cur);
            FilterRow(cur, prev, rowBytes, bpp, out + size_t(y - y0) * (rowBytes + 1));
        }
    }
};

constexpr size_t kHugePage = imaging::kHugePageBytes;
constexpr bool kHeapOnly = imaging::kLargeBuffersFromHeap;

// Uninitialised scratch memory of its own mapping, given back to the system when it goes (a
// program that stays running keeps none of it), and with `huge`, on huge pages where the kernel
// has them: every fresh 4 KB page costs a fault on first touch, and a band of a 4K picture's
// rows is 800 of them.
class Scratch {
  public:
    Scratch(size_t bytes, bool huge) {
        bytes = std::max<size_t>(bytes, 1);
        huge = huge && bytes >= kHugePage / 2;
        // Whole huge pages, all inside the mapping: a partial one at the end would be 4 KB pages.
        const size_t length = huge ? (bytes + kHugePage - 1) & ~(kHugePage - 1) : bytes;
        if (kHeapOnly) {
            mem_.reset(new uint8_t[bytes]);
            data_ = mem_.get();
            return;
        }
        length_ = length + (huge ? kHugePage : 0);
        map_ = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map_ == MAP_FAILED) {
            map_ = nullptr;
            throw std::bad_alloc();
        }
        const auto at = (reinterpret_cast<std::uintptr_t>(map_) + (huge ? kHugePage - 1 : 0)) &
                        ~(huge ? kHugePage - 1 : 0);
        data_ = reinterpret_cast<uint8_t*>(at);
        if (huge)
            ::madvise(data_, length, MADV_HUGEPAGE);
    }
    Scratch(Scratch&& o) noexcept
        : map_(std::exchange(o.map_, nullptr)), length_(o.length_), mem_(std::move(o.mem_)), data_(o.data_) {}
    Scratch& operator=(Scratch&& o) noexcept {
        std::swap(map_, o.map_);
        std::swap(length_, o.length_);
        std::swap(mem_, o.mem_);
        std::swap(data_, o.data_);
        return *this;
    }
    ~Scratch() {
        if (map_)
            ::munmap(map_, length_);
    }
    uint8_t* data() const { return data_; }

  private:
    void* map_ = nullptr;
    size_t length_ = 0;
    std::unique_ptr<uint8_t[]> mem_;
    uint8_t* data_ = nullptr;
};

// The zlib stream's deflate data, made in bands of rows: each band is filtered and deflated on
// its own (by whichever worker takes it next), ends on a sync flush unless it is the last, and
// is placed in the output after the band before it. The first band is deflated straight into
// the output; the others into buffers that are used again once their bytes are placed, so the
// memory touched is about one band's rows per worker and the file itself.
class BandedDeflate {
  public:
    BandedDeflate(const RowFilter& rows, int height, int bands, int level)
        : rows_(rows), h_(height), bands_(bands), level_(level), done_(size_t(bands)) {
        size_t rawMost = 0;
        for (int k = 0; k < bands_; ++k)
            rawMost = std::max(rawMost, BandBytes(k));
        rawMost_ = rawMost;
        // The same bound for every band: bound(n) grows with n, and no band exceeds rawMost.
        bandBound_ = libdeflate_deflate_compress_bound(nullptr, rawMost_) + 5;
    }
    // Bytes the output must have room for.
    size_t Capacity() const { return bandBound_ * size_t(bands_); }

    // Deflates every band into `out` (Capacity() bytes) on up to `workers` threads, this one
    // included. False when memory runs out.
    bool Run(uint8_t* out, int workers) {
        out_ = out;
        // libdeflate chooses its Adler-32 routine on first use and stores the choice unguarded:
        // it is made here, before two workers race to make it.
        const uint8_t none = 0;
        libdeflate_adler32(1, &none, 0);
        {
            std::vector<std::jthread> helpers;
            try {
                for (int k = 1; k < std::min(workers, bands_); ++k)
                    helpers.emplace_back([this] { Work(); });
            } catch (const std::exception&) { // fewer threads to be had: fewer workers
            }
            Work();
        }
        return !failed_ && next_ == bands_;
    }
    size_t Size() const { return placed_; }
    uint32_t Adler() const { return adler_; }

  private:
    struct Done {
        std::optional<Scratch> bytes; // none for the first band, deflated in place
        size_t size = 0;
        uint32_t adler = 1;
        bool ready = false;
    };

    // The row where band `k` starts. Of four or more bands, the last two are half the size of the
    // others: the worker that runs out of bands first then waits for a short band, not a long
    // one (3–5 % off a 4K encode on two cores, for the same number of stream joins).
    int RowAt(int k) const {
        const int64_t halves = 2 * int64_t(bands_) - 2;
        if (bands_ < 4 || h_ < 2 * halves)
            return int(int64_t(h_) * k / bands_);
        const int64_t at = k <= bands_ - 2 ? 2 * int64_t(k) : int64_t(bands_) - 2 + k;
        return int(int64_t(h_) * at / halves);
    }
    size_t BandBytes(int k) const { return size_t(RowAt(k + 1) - RowAt(k)) * (rows_.rowBytes + 1); }

    void Work() noexcept {
        try {
            std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> comp(
                libdeflate_alloc_compressor(level_), libdeflate_free_compressor);
            if (!comp) {
                failed_ = true;
                return;
            }
            std::optional<Scratch> raw;
            for (int k = claimed_++; k < bands_ && !failed_; k = claimed_++) {
                if (!raw)
                    raw.emplace(rawMost_, true);
                const size_t n = BandBytes(k);
                rows_.run(RowAt(k), RowAt(k + 1), raw->data());
                Done d;
                d.adler = libdeflate_adler32(1, raw->data(), n);
                uint8_t* dst = out_;
                if (k > 0) {
                    d.bytes = TakeBuffer();
                    dst = d.bytes->data();
                }
                d.size = libdeflate_deflate_compress(comp.get(), raw->data(), n, dst, bandBound_);
                if (d.size && k < bands_ - 1)
                    d.size = EndWithSyncFlush(dst, d.size, bandBound_);
                if (!d.size) {
                    failed_ = true;
                    return;
                }
                Place(k, std::move(d));
            }
        } catch (...) { // out of memory: the caller reports it
            failed_ = true;
        }
    }

    Scratch TakeBuffer() {
        {
            std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                Scratch b = std::move(spare_.back());
                spare_.pop_back();
                return b;
            }
        }
        // On huge pages too: a band's few hundred kilobytes would otherwise fault in 4 KB at a
        // time, a hundred and more faults an encode.
        return Scratch(bandBound_, true);
    }

    // Band `k` is deflated: it and any bands after it that were waiting for it go into the output.
    void Place(int k, Done d) {
        std::lock_guard lock(mutex_);
        d.ready = true;
        done_[size_t(k)] = std::move(d);
        for (; next_ < bands_ && done_[size_t(next_)].ready; ++next_) {
            Done& b = done_[size_t(next_)];
            if (b.bytes) {
                std::memcpy(out_ + placed_, b.bytes->data(), b.size);
                spare_.push_back(std::move(*b.bytes));
                b.bytes.reset();
            }
            placed_ += b.size;
            adler_ = uint32_t(adler32_combine(adler_, b.adler, z_off_t(BandBytes(next_))));
        }
    }

    const RowFilter& rows_;
    const int h_, bands_, level_;
    size_t rawMost_ = 0, bandBound_ = 0;
    uint8_t* out_ = nullptr;
    std::atomic<int> claimed_ = 0;
    std::atomic<bool> failed_ = false;
    std::mutex mutex_; // guards everything below
    std::vector<Done> done_;
    std::vector<Scratch> spare_;
    int next_ = 0; // the first band not yet placed
    size_t placed_ = 0;
    uint32_t adler_ = 1;
};

constexpr int kDeflateLevel = 6;
// Bands of about this much filtered data: enough for deflate's statistics and window, and
// small enough that each worker's rows stay in a few huge pages reused band after band.
constexpr size_t kBandBytes = size_t(4) << 20;
constexpr unsigned kMaxWorkers = 8;

unsigned Cores() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
}

// True when every chunk up to IEND lies inside the data. libpng allocates (and clears) the
// length a text chunk declares before reading it: 1.7 GB for a 150-byte file whose read
// would fail at that chunk anyway.
bool ChunksInside(const uint8_t* d, size_t n) {
    size_t at = 8;
    while (at + 12 <= n) {
        const size_t length =
            size_t(d[at]) << 24 | size_t(d[at + 1]) << 16 | size_t(d[at + 2]) << 8 | d[at + 3];
        if (length > n - at - 12)
            return false;
        if (std::memcmp(d + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + length;
    }
    return false;
}

} // namespace

int DefaultPngBands(int height, size_t rowBytes, int workers) {
    // One core, or too little data to share out: one stream.
    const size_t total = (rowBytes + 1) * size_t(std::max(height, 0));
    const size_t n = workers > 0 ? size_t(workers) : Cores();
    if (n < 2 || total < 2 * kBandBytes)
        return 1;
    return int(std::max(n, (total + kBandBytes - 1) / kBandBytes));
}

QImage ReadPng(ByteReader r, ImageParams* p, QString* e) {
    if (!ChunksInside(r.data(), r.size())) {
        Fail(e, QStringLiteral("PNG: PNG data truncated"));
        return {};
    }
    auto st = std::make_unique<PngRead>();
    st->src = PngSource{r.data(), r.size(), 0, {0}};
    st->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st->src, ErrorCallback, WarningCallback);
    if (!st->png || !(st->info = png_create_info_struct(st->png))) {
        Fail(e, QStringLiteral("PNG: out of memory"));
        return {};
    }
    // Ancillary chunks are capped so a file cannot make libpng hoard memory.
    png_set_user_limits(st->png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_cache_max(st->png, 128);
    png_set_chunk_malloc_max(st->png, 8u << 20);
    png_set_crc_action(st->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (!DecodePng(st.get(), p, e))
        return {};
    if (p)
        p->privateChunks = CollectPrivateChunks(r.data(), r.size());
    return std::move(st->image);
}

bool WritePng(const QImage& im, const ImageParams& params, QByteArray* out, QString* e) {
    const size_t rowBytes = size_t(std::max(im.width(), 0)) * (params.samplesPerPixel == 1 ? 1 : 4);
    return WritePngInBands(im, params, DefaultPngBands(im.height(), rowBytes, 0), out, e);
}

bool WritePngInBands(const QImage& im, const ImageParams& params, int bands, QByteArray* out, QString* e,
                     int workers) {
    const int w = im.width(), h = im.height();
    const bool paletted = params.samplesPerPixel == 1;
    Palette pal;
    QImage src;
    int bpp = 1;
    bool alpha = false;
    if (paletted) {
        if (!Quantize(im, 256, &pal, e))
            return false;
        bands = 1; // quantising dominates, and its rows are cheap to deflate
    } else {
        alpha = HasTransparency(im);
        // The alpha is dropped only when every pixel is opaque, so no flattening is needed.
        src = im.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        bpp = alpha ? 4 : 3;
    }
    bands = std::clamp(bands, 1, std::max(h, 1));
    workers = workers > 0 ? workers : int(Cores());
    const RowFilter rows{&src, &pal, alpha, bpp, size_t(w) * bpp};

    // Everything before the deflate data, and everything after it but the checksums.
    QByteArray head, tail;
    head.append("\x89PNG\r\n\x1a\n", 8);
    uint8_t ihdr[13] = {uint8_t(w >> 24),
                        uint8_t(w >> 16),
                        uint8_t(w >> 8),
                        uint8_t(w),
                        uint8_t(h >> 24),
                        uint8_t(h >> 16),
                        uint8_t(h >> 8),
                        uint8_t(h),
                        8,
                        uint8_t(paletted ? 3 : (alpha ? 6 : 2)),
                        0,
                        0,
                        0};
    AppendChunk(head, "IHDR", ihdr, sizeof ihdr);
    if (params.dpiX > 0 && params.dpiY > 0) {
        const uint32_t x = uint32_t(std::lround(params.dpiX / kInchPerMetre));
        const uint32_t y = uint32_t(std::lround(params.dpiY / kInchPerMetre));
        const uint8_t phys[9] = {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8),
                                 uint8_t(x),       uint8_t(y >> 24), uint8_t(y >> 16),
                                 uint8_t(y >> 8),  uint8_t(y),       1};
        AppendChunk(head, "pHYs", phys, sizeof phys);
    }
    if (paletted) {
        std::vector<uint8_t> plte, trns;
        for (QRgb c : pal.colours) {
            plte.insert(plte.end(), {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))});
            trns.push_back(uint8_t(qAlpha(c)));
        }
        AppendChunk(head, "PLTE", plte.data(), plte.size());
        while (!trns.empty() && trns.back() == 255)
            trns.pop_back();
        if (!trns.empty())
            AppendChunk(head, "tRNS", trns.data(), trns.size());
    }
    // One IDAT holding one zlib stream: the header, the bands' blocks, and the Adler-32 of all rows.
    const qsizetype idat = head.size();
    WriteBE32(head, 0); // the length, once known
    head.append("IDAT", 4);
    head.append("\x78\x9c", 2);
    if (!paletted)
        for (const PngChunk& c : params.privateChunks)
            if (WritablePrivateChunk(c))
                AppendChunk(tail, c.type.constData(), reinterpret_cast<const uint8_t*>(c.data.constData()),
                            size_t(c.data.size()));
    AppendChunk(tail, "IEND", nullptr, 0);

    const auto encode = [&](int n) -> bool {
        BandedDeflate deflate(rows, h, n, kDeflateLevel);
        const size_t capacity = size_t(head.size()) + deflate.Capacity() + 8 + size_t(tail.size());
        if (capacity > size_t(std::numeric_limits<qsizetype>::max()) - size_t(out->size()))
            return false;
        const qsizetype base = out->size();
        // The output is written once, front to back: uninitialised, on huge pages where possible.
        out->resize(base + qsizetype(capacity));
        auto* at = reinterpret_cast<uint8_t*>(out->data()) + base;
        imaging::AdviseHugePages(at, capacity);
        std::memcpy(at, head.constData(), size_t(head.size()));
        if (!deflate.Run(at + head.size(), workers)) {
            out->resize(base);
            return false;
        }
        const size_t packed = 2 + deflate.Size() + 4;
        if (packed > 0x7FFFFFFFu) {
            out->resize(base);
            return false;
        }
        uint8_t* end = at + head.size() + deflate.Size();
        const uint32_t adler = deflate.Adler();
        const uint8_t be[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8),
                               uint8_t(adler)};
        std::memcpy(end, be, 4);
        end += 4;
        uint8_t* length = at + idat;
        length[0] = uint8_t(packed >> 24), length[1] = uint8_t(packed >> 16),
        length[2] = uint8_t(packed >> 8), length[3] = uint8_t(packed);
        const uint32_t crc = libdeflate_crc32(0, length + 4, packed + 4);
        const uint8_t crcBytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
        std::memcpy(end, crcBytes, 4);
        end += 4;
        std::memcpy(end, tail.constData(), size_t(tail.size()));
        end += tail.size();
        out->resize(base + qsizetype(end - at));
        out->squeeze(); // gives back the unused room (a shrinking realloc; nothing is copied)
        return true;
    };
    try {
        if (encode(bands) || (bands > 1 && encode(1)))
            return true;
    } catch (const std::bad_alloc&) {
    }
    Fail(e, QStringLiteral("PNG: out of memory"));
    return false;
}

} // namespace zc::codecs::detail

// Format detection, dispatch to the codecs, atomic file writes, and the dialog texts.
#include "ImageCodecs.h"

#include "CodecInternal.h"
#include "PngRowFilters.h"
#include "imaging/LargeImage.h"
#include "util/OrvikUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <sys/mman.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <atomic>
#include <limits>

namespace zc::codecs {

namespace {

// Largest pixel count a decoder may accept, read by every thread; the default 2^28 is 268,435,456
// pixels, such as 16384 × 16384.
std::atomic<qint64> g_pixelLimit{qint64(1) << 28};

// The length check comes first, so a short buffer is simply no match.
bool StartsWith(const QByteArray& b, const char* magic, int n) {
    return b.size() >= n && std::memcmp(b.constData(), magic, size_t(n)) == 0;
}

// Little-endian; the caller must ensure at + 1 lies inside b.
uint32_t Le16(const QByteArray& b, int at) {
    return uint8_t(b[at]) | (uint32_t(uint8_t(b[at + 1])) << 8);
}

// TGA has no signature: accept only a header whose every field is one a TGA writer produces.
bool LooksLikeTga(const QByteArray& b) {
    // 18 bytes is the fixed header that the checks below read.
    if (b.size() < 18)
        return false;
    const int cmapType = uint8_t(b[1]), type = uint8_t(b[2]), depth = uint8_t(b[16]);
    const int cmapDepth = uint8_t(b[7]);
    // Colour-map type must be 0 or 1, and the width at byte 12 and height at byte 14 must be
    // non-zero.
    if (cmapType > 1 || Le16(b, 12) == 0 || Le16(b, 14) == 0)
        return false;
    // Types 1..3 are uncompressed and 9..11 their RLE forms; each pair admits only the pixel
    // depths listed.
    switch (type) {
    case 1:
    case 9:
        return cmapType == 1 && depth == 8 &&
               (cmapDepth == 15 || cmapDepth == 16 || cmapDepth == 24 || cmapDepth == 32);
    case 2:
    case 10:
        return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    case 3:
    case 11:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

bool LooksLikePcx(const QByteArray& b) {
    // Needs the whole 128-byte header, whose first byte must be 0x0A.
    if (b.size() < 128 || uint8_t(b[0]) != 0x0A)
        return false;
    const int version = uint8_t(b[1]), encoding = uint8_t(b[2]), bpp = uint8_t(b[3]);
    // Of versions 0..5, version 1 is rejected; encoding must be 0 or 1.
    return (version <= 5 && version != 1) && encoding <= 1 && (bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8);
}

// Routes each detected type to its reader; Pdf, Unknown and any other type without a reader fall
// through to the unknown-format error.
QImage Decode(FileType type, const uint8_t* data, size_t size, ImageParams* p, QString* e) {
    detail::ByteReader r(data, size);
    switch (type) {
    case FileType::Bmp:
        return detail::ReadBmp(r, p, e);
    case FileType::Cur:
    case FileType::Ico:
        return detail::ReadIco(r, p, e);
    case FileType::Gif:
        return detail::ReadGif(r, p, e);
    case FileType::Jpeg:
        return detail::ReadJpeg(r, p, e);
    case FileType::Jp2:
    case FileType::J2k:
        return detail::ReadJp2(r, p, e);
    case FileType::Pcx:
        return detail::ReadPcx(r, p, e);
    case FileType::Png:
        return detail::ReadPng(r, p, e);
    case FileType::Pnm:
        return detail::ReadPnm(r, p, e);
    case FileType::Psd:
        return detail::ReadPsd(r, p, e);
    case FileType::Tga:
        return detail::ReadTga(r, p, e);
    case FileType::Tiff:
        return detail::ReadTiff(r, p, e);
    case FileType::Wmf:
        return detail::ReadWmf(r, p, e);
    default:
        break;
    }
    detail::Fail(e, QString::fromUtf8(kUnknownFormatText));
    return {};
}

// Uses a local ImageParams when the caller passes none, so readers can always write through p; it
// is reset first, so nothing from an earlier read survives.
QImage DecodeBytes(const uint8_t* data, size_t size, ImageParams* params, QString* error) {
    ImageParams local;
    ImageParams* p = params ? params : &local;
    *p = ImageParams{};
    p->dpiX = p->dpiY = 0;
    // Detection sees at most the first 4096 bytes, wrapped without copying.
    const QByteArray head =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(std::min<size_t>(size, 4096)));
    const FileType type = DetectFormat(head);
    p->fileType = type;
    QImage image = Decode(type, data, size, p, error);
    // Guarantees a non-empty message whenever the result is null and the caller asked for one.
    if (image.isNull() && error && error->isEmpty())
        *error = QString::fromUtf8(kUnknownFormatText);
    return image;
}

} // namespace

// Each CheckSize call reads the current value, so a change applies to checks made after it.
void SetReadPixelLimit(qint64 pixels) {
    g_pixelLimit = pixels;
}
qint64 ReadPixelLimit() {
    return g_pixelLimit;
}

FileType DetectFormat(const QByteArray& b) {
    if (StartsWith(b, "\x89PNG\r\n\x1a\n", 8))
        return FileType::Png;
    if (StartsWith(b, "\xFF\xD8\xFF", 3))
        return FileType::Jpeg;
    if (StartsWith(b, "GIF87a", 6) || StartsWith(b, "GIF89a", 6))
        return FileType::Gif;
    if (StartsWith(b, "BM", 2) && b.size() >= 26)
        return FileType::Bmp;
    if (StartsWith(b, "II*\0", 4) || StartsWith(b, "MM\0*", 4))
        return FileType::Tiff;
    if (StartsWith(b, "\0\0\0\x0CjP  \r\n\x87\n", 12))
        return FileType::Jp2;
    if (StartsWith(b, "\xFF\x4F\xFF\x51", 4))
        return FileType::J2k;
    if (StartsWith(b, "8BPS", 4))
        return FileType::Psd;
    if (StartsWith(b, "\0\0\1\0", 4) && b.size() >= 6 && Le16(b, 4) > 0)
        return FileType::Ico;
    if (StartsWith(b, "\0\0\2\0", 4) && b.size() >= 6 && Le16(b, 4) > 0)
        return FileType::Cur;
    if (b.size() >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' &&
        (b[2] == ' ' || b[2] == '\n' || b[2] == '\r' || b[2] == '\t' || b[2] == '#'))
        return FileType::Pnm;
    if (StartsWith(b, "\xD7\xCD\xC6\x9A", 4) || StartsWith(b, "\x01\0\x09\0", 4) ||
        StartsWith(b, "\x02\0\x09\0", 4))
        return FileType::Wmf;
    if (StartsWith(b, "%PDF", 4))
        return FileType::Pdf;
    if (LooksLikePcx(b))
        return FileType::Pcx;
    if (LooksLikeTga(b))
        return FileType::Tga;
    return FileType::Unknown;
}

QImage ReadImage(const QByteArray& bytes, ImageParams* params, QString* error) {
    if (error)
        error->clear();
    return DecodeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), params,
                       error);
}

QImage ReadImage(const QString& path, ImageParams* params, QString* error) {
    if (error)
        error->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        detail::Fail(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        if (params)
            *params = ImageParams{};
        return {};
    }
    const qint64 size = file.size();
    // An empty file, or one whose size cannot be known, is reported as an unknown format.
    if (size <= 0) {
        detail::Fail(error, QString::fromUtf8(kUnknownFormatText));
        if (params)
            *params = ImageParams{};
        return {};
    }
    // Mapping spares a copy of large files (all its pages at once rather than a fault per
    // few pages); pipes and odd file systems fall back to reading.
    if (size < qint64(std::numeric_limits<ssize_t>::max())) {
        // MAP_POPULATE asks the kernel to fault every page in at once; the mapping is released
        // right after decoding, whatever the outcome.
        void* mapped = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.handle(), 0);
        if (mapped != MAP_FAILED) {
            QImage image = DecodeBytes(static_cast<const uint8_t*>(mapped), size_t(size), params, error);
            ::munmap(mapped, size_t(size));
            return image;
        }
    }
    // The read fallback holds the whole file in a QByteArray, so files over INT_MAX / 2 bytes,
    // about 1 GiB, are refused.
    if (size > std::numeric_limits<int>::max() / 2) {
        detail::Fail(error, QStringLiteral("file too large"));
        return {};
    }
    const QByteArray bytes = file.readAll();
    return DecodeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), params,
                       error);
}

// Clears out and error first, so a failed write never leaves stale bytes or an old message.
bool WriteImage(const QImage& image, QByteArray* out, FileType type, const ImageParams& p, QString* error) {
    if (error)
        error->clear();
    out->clear();
    if (image.isNull()) {
        detail::Fail(error, QStringLiteral("empty image"));
        return false;
    }
    switch (type) {
    case FileType::Bmp:
        return detail::WriteBmp(image, p, out, error);
    case FileType::Gif:
        return detail::WriteGif(image, p, out, error);
    case FileType::Jpeg:
        return detail::WriteJpeg(image, p, out, error);
    case FileType::Jp2:
        // Jp2 and J2k share one writer, told apart by the boolean, which is true only for J2k.
        return detail::WriteJp2(image, p, false, out, error);
    case FileType::J2k:
        return detail::WriteJp2(image, p, true, out, error);
    case FileType::Pcx:
        return detail::WritePcx(image, p, out, error);
    case FileType::Png:
        return detail::WritePng(image, p, out, error);
    case FileType::Pnm:
        return detail::WritePpm(image, p, out, error);
    case FileType::Tga:
        return detail::WriteTga(image, p, out, error);
    case FileType::Tiff:
        return detail::WriteTiff(image, p, out, error);
    case FileType::Pdf:
        return detail::WritePdf(image, p, out, error);
    default:
        break;
    }
    detail::Fail(error, QStringLiteral("no writer for this format"));
    return false;
}

// Encodes fully in memory before touching the file, so a failed encode leaves any existing file as
// it was.
bool WriteImage(const QImage& image, const QString& path, FileType type, const ImageParams& p,
                QString* error) {
    QByteArray bytes;
    if (!WriteImage(image, &bytes, type, p, error))
        return false;
    QString why;
    if (!WriteFileWhole(path, bytes, &why)) {
        detail::Fail(error, QStringLiteral("cannot write %1: %2").arg(path, why));
        return false;
    }
    return true;
}

FileType WriteTypeForExtension(const QString& fileName) {
    // Only the last suffix counts, compared in lower case: photo.TIFF gives Tiff, archive.tar.gz
    // gives Unknown.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    static const std::pair<const char*, FileType> table[] = {
        {"bmp", FileType::Bmp},   {"gif", FileType::Gif}, {"jpg", FileType::Jpeg}, {"jpeg", FileType::Jpeg},
        {"jpe", FileType::Jpeg},  {"jp2", FileType::Jp2}, {"j2k", FileType::J2k},  {"pcx", FileType::Pcx},
        {"png", FileType::Png},   {"ppm", FileType::Pnm}, {"tga", FileType::Tga},  {"tif", FileType::Tiff},
        {"tiff", FileType::Tiff}, {"pdf", FileType::Pdf},
    };
    for (const auto& [name, type] : table)
        if (ext == QLatin1String(name))
            return type;
    return FileType::Unknown;
}

QString SaveDialogFilter() {
    // Labels and pattern lists alternate, all separated by |.
    return QStringLiteral(
        "BMP 格式 (*.bmp)|*.bmp|GIF 格式 (*.gif)|*.gif"
        "|JPEG 格式 (*.jpg)|*.jpg|JPEG2000 (*.jp2)|*.jp2|JPEG2000 编码流 (*.j2k)|*.j2k"
        "|PCX 格式 (*.pcx)|*.pcx|PNG 格式 (*.png)|*.png|PPM 格式 (*.ppm)|*.ppm|TGA 格式 (*.tga)|*.tga"
        "|TIFF 格式 (*.tif;*.tiff)|*.tif;*.tiff"
        "|Adobe PDF 格式 (*.pdf)|*.pdf");
}

namespace {

// Builds an all-formats entry followed by one entry per format; PSD appears in both only when
// withPsd is set.
QString OpenFilter(bool withPsd) {
    struct Entry {
        const char* name;
        const char* patterns;
    };
    static const Entry entries[] = {
        {"BMP", "*.bmp"},
        {"CUR", "*.cur"},
        {"GIF", "*.gif"},
        {"ICO", "*.ico"},
        {"JPEG", "*.jpg;*.jpeg;*.jpe"},
        {"JPEG2000", "*.jp2;*.j2k"},
        {"PCX", "*.pcx"},
        {"PNG", "*.png"},
        {"PPM", "*.ppm"},
        {"PSD", "*.psd"},
        {"TGA", "*.tga"},
        {"TIFF", "*.tif;*.tiff"},
        {"WMF", "*.wmf"},
    };
    QString all =
        QStringLiteral("*.jpg;*.jpe;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.cur;*.ico;*.png;*.pcx;*.jp2;*.j2k;"
                       "*.tga;*.ppm;*.wmf");
    if (withPsd)
        all += QStringLiteral(";*.psd");
    QString text = QStringLiteral("所有格式|") + all;
    for (const Entry& e : entries) {
        if (!withPsd && std::strcmp(e.name, "PSD") == 0)
            continue;
        const QString patterns = QLatin1String(e.patterns);
        // For {"GIF", "*.gif"} this appends "|GIF 格式 (*.gif)|*.gif", the patterns shown in the
        // label and repeated as the filter.
        text += QStringLiteral("|%1 格式 (%2)|%2").arg(QLatin1String(e.name), patterns);
    }
    return text;
}

} // namespace

QString OpenDialogFilter() {
    return OpenFilter(false);
}
QString WatermarkOpenDialogFilter() {
    return OpenFilter(true);
}

const QStringList& ImageExtensions() {
    // Entries are upper case with a leading dot.
    static const QStringList list = {".JPG", ".JPE", ".JPEG", ".BMP", ".GIF", ".TIF", ".TIFF", ".CUR",
                                     ".ICO", ".PNG", ".PCX",  ".JP2", ".J2K", ".TGA", ".PDF"};
    return list;
}

namespace detail {

// Logs the specific reason under the codec's category but gives the caller only the generic
// unknown-format text; the null result lets readers write return Refuse(...).
QImage Refuse(const QLoggingCategory& category, const QString& why, QString* error) {
    qCWarning(category, "file refused: %s", qUtf8Printable(why));
    Fail(error, QString::fromUtf8(kUnknownFormatText));
    return {};
}

// Checks in order: each side positive and at most 0x7FFFFF, the pixel limit, row width, then
// whether the file could hold that many pixels; with sides that small, w * h fits easily in
// qint64.
bool CheckSize(qint64 w, qint64 h, size_t fileBytes, double bytesPerPixel, double maxExpansion,
               QString* error) {
    if (w <= 0 || h <= 0 || w > 0x7FFFFF || h > 0x7FFFFF) {
        Fail(error, QStringLiteral("invalid image size %1 x %2").arg(w).arg(h));
        return false;
    }
    if (w * h > g_pixelLimit) {
        Fail(error, QStringLiteral("image of %1 x %2 pixels exceeds the limit").arg(w).arg(h));
        return false;
    }
    // QImage rows are addressed with int byte counts.
    if (w * 4 > std::numeric_limits<int>::max() / 2) {
        Fail(error, QStringLiteral("image too wide"));
        return false;
    }
    // Allows fileBytes × maxExpansion + 4096 bytes of pixels at bytesPerPixel each; a maxExpansion
    // of 0 or less skips this test.
    if (maxExpansion > 0 &&
        double(w) * double(h) * bytesPerPixel > double(fileBytes) * maxExpansion + 4096.0) {
        Fail(error, QStringLiteral("declared size %1 x %2 exceeds what the file holds").arg(w).arg(h));
        return false;
    }
    return true;
}

QImage NewImage(int w, int h, bool alpha, QString* error) {
    // ARGB32 with alpha, RGB32 without, so rows are 32-bit QRgb either way; a null image reports
    // out of memory.
    QImage image =
        imaging::AllocateLargeImage(QSize(w, h), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        Fail(error, QStringLiteral("out of memory for %1 x %2").arg(w).arg(h));
    return image;
}

QImage ToRgb888(const QImage& image) {
    // Already packed RGB is returned as is.
    if (image.format() == QImage::Format_RGB888)
        return image;
    QImage flat = image;
    if (image.hasAlphaChannel()) {
        // Transparent pixels over white, as the editor shows them.
        flat = QImage(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    QImage rgb = imaging::AllocateLargeImage(flat.size(), QImage::Format_RGB888);
    // If the large allocation fails, Qt's own conversion is tried instead.
    if (rgb.isNull())
        return flat.convertToFormat(QImage::Format_RGB888);
    // RowToRgb reads 32-bit QRgb rows, so any other format is converted first.
    if (flat.format() != QImage::Format_RGB32 && flat.format() != QImage::Format_ARGB32)
        flat = flat.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < flat.height(); ++y)
        RowToRgb(reinterpret_cast<const QRgb*>(flat.constScanLine(y)), rgb.scanLine(y), flat.width());
    return rgb;
}

namespace {

// Starts at x so the vector path can hand over its leftover pixels; alpha is dropped, so
// 0xFF336699 becomes the bytes 33 66 99.
void RowToRgbFrom(const QRgb* __restrict in, uint8_t* __restrict out, int x, int width) {
    for (; x < width; ++x) {
        const QRgb c = in[x];
        out[3 * x] = uint8_t(c >> 16);
        out[3 * x + 1] = uint8_t(c >> 8);
        out[3 * x + 2] = uint8_t(c);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels at a time: each 128-bit lane's four B, G, R, A pixels become twelve R, G, B bytes,
// and the two lanes' twelve are brought together. Each store writes 32 bytes, 24 of them its
// own; the other 8 are written again by the next group, so the last groups are left to the
// byte-by-byte loop.
__attribute__((target("avx2"))) void RowToRgbAvx2(const QRgb* __restrict in, uint8_t* __restrict out,
                                                  int width) {
    const __m256i shuffle = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, //
                                             2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i together = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    int x = 0;
    // A store at 3x reaches byte 3x + 31, so it needs 3x + 32 ≤ 3·width, that is x + 11 ≤ width;
    // for width 19 groups start at 0 and 8 (bytes up to 55 of 57) and pixels 16..18 go byte by
    // byte.
    for (; x + 11 <= width; x += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i rgb = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, shuffle), together);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 3 * x), rgb);
    }
    RowToRgbFrom(in, out, x, width);
}
#endif

void RowToRgbPlain(const QRgb* __restrict in, uint8_t* __restrict out, int width) {
    RowToRgbFrom(in, out, 0, width);
}

using RowToRgbFn = void (*)(const QRgb*, uint8_t*, int);

// Picks the AVX2 version only in a GCC-style x86-64 build and when UseAvx2() returns true at run
// time.
RowToRgbFn ChosenRowToRgb() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx2())
        return RowToRgbAvx2;
#endif
    return RowToRgbPlain;
}

} // namespace

void RowToRgb(const QRgb* __restrict in, uint8_t* __restrict out, int width) {
    // Chosen once, on the first call, and reused afterwards.
    static const RowToRgbFn chosen = ChosenRowToRgb();
    chosen(in, out, width);
}

void RgbToRow(const uint8_t* __restrict in, QRgb* __restrict out, int width) {
    // Every output pixel is made fully opaque.
    for (int x = 0; x < width; ++x)
        out[x] = 0xFF000000u | uint32_t(in[3 * x]) << 16 | uint32_t(in[3 * x + 1]) << 8 | in[3 * x + 2];
}

QImage ToRgba8888(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGBA8888);
}

// A format without an alpha channel answers false at once; otherwise the scan stops at the first
// pixel that is not fully opaque, so an opaque image costs a full pass.
bool HasTransparency(const QImage& image) {
    if (!image.hasAlphaChannel())
        return false;
    // Converting to ARGB32 puts every format's alpha in the top byte, where qAlpha reads it.
    const QImage a = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return true;
    }
    return false;
}

} // namespace detail

} // namespace zc::codecs

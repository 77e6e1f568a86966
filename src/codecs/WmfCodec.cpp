// Windows metafiles, played by libwmf at the picture's own size (96 pixels per inch), in a
// child process with a time limit: the player does whatever the records ask, however long.
#include "CodecInternal.h"

#include "util/ChildWork.h"

#include <QLoggingCategory>
#include <QPainter>

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace zc::codecs::detail {

namespace {

// A vector picture states its size freely; this keeps a hostile one from asking for
// gigabytes before a single record is played.
constexpr qint64 kMaxWmfPixels = 64LL * 1024 * 1024;
constexpr double kScreenDpi = 96.0;
// Playing a picture of the largest size takes well under a second; a file that keeps the
// player busy longer is refused.
constexpr int kPlayLimitMs = 1000;

Q_LOGGING_CATEGORY(lcWmf, "zc.codecs.wmf")

struct ApiDeleter {
    void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};
using ApiPtr = std::unique_ptr<wmfAPI, ApiDeleter>;

QImage Unknown(QString* e) {
    Fail(e, QString::fromUtf8(kUnknownFormatText));
    return {};
}

// The player trusts the header: it allocates the largest record the header announces
// before reading any, so a few bytes could make it ask for gigabytes.
bool HeaderIsPlausible(ByteReader r) {
    uint32_t key = 0;
    if (!r.le32(key))
        return false;
    if (!r.seek(key == 0x9AC6CDD7u ? 22 : 0))
        return false;
    uint32_t type = 0, headerWords = 0, version = 0, fileWords = 0, objects = 0, maxRecord = 0;
    if (!r.le16(type) || !r.le16(headerWords) || !r.le16(version) || !r.le32(fileWords) || !r.le16(objects) ||
        !r.le32(maxRecord))
        return false;
    const size_t wordsLeft = (r.size() - r.pos() + 2) / 2;
    return (type == 1 || type == 2) && headerWords == 9 && maxRecord >= 3 && maxRecord <= wordsLeft;
}

// Where the records start: after the optional placeable header and the 9-word header.
size_t HeaderEnd(ByteReader r) {
    uint32_t key = 0;
    r.le32(key);
    return (key == 0x9AC6CDD7u ? 22 : 0) + 18;
}

// The player's cost grows with the square of a pen's width and of a font's height, and a
// record may ask for 32,767 units: minutes of work for a picture of a few hundred pixels. A
// pen or a glyph larger than the whole picture shows the same as one the picture's size,
// so both are cut to the largest extent the file gives its picture (its page, its window).
// Whatever still takes too long meets the time limit of the player's process.
void ClampRecords(std::vector<unsigned char>& bytes, size_t offset) {
    const auto get16 = [&bytes](size_t at) { return int16_t(uint16_t(bytes[at] | (bytes[at + 1] << 8))); };
    const auto put16 = [&bytes](size_t at, int v) {
        bytes[at] = uint8_t(v & 0xFF);
        bytes[at + 1] = uint8_t((v >> 8) & 0xFF);
    };
    int extent = 0;
    if (offset == 40) { // placeable: the page in the file's own units
        extent = std::max(std::abs(get16(10) - get16(6)), std::abs(get16(12) - get16(8)));
    }
    std::vector<size_t> sizes; // where a pen's width or a font's height lies
    for (size_t at = offset; at + 6 <= bytes.size();) {
        const uint32_t words = uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) |
                               (uint32_t(bytes[at + 2]) << 16) | (uint32_t(bytes[at + 3]) << 24);
        const uint16_t function = uint16_t(bytes[at + 4] | (bytes[at + 5] << 8));
        if (words < 3 || function == 0 || words > (bytes.size() - at) / 2)
            break;
        const size_t params = at + 6, end = at + size_t(words) * 2;
        if (function == 0x020C && params + 4 <= end) // SetWindowExt: y, x
            extent = std::max({extent, std::abs(int(get16(params))), std::abs(int(get16(params + 2)))});
        else if (function == 0x02FA && params + 4 <= end) // CreatePenIndirect: style, width.x
            sizes.push_back(params + 2);
        else if (function == 0x02FB && params + 2 <= end) // CreateFontIndirect: height
            sizes.push_back(params);
        at = end;
    }
    if (extent <= 0)
        return;
    for (const size_t at : sizes) {
        const int v = get16(at);
        if (std::abs(v) > extent)
            put16(at, v < 0 ? -extent : extent);
    }
}

// Everything the player is asked to do, on a copy of the file's bytes. Runs in a child
// process: the answer is 'P' + the played page as PNG, or 'E' + why it was refused.
QByteArray PlayToPng(std::vector<unsigned char>& bytes) {
    const auto refuse = [](const QString& why) { return QByteArray("E") + why.toUtf8(); };
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    // Quiet: the library would otherwise print its complaints about a damaged file.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI* raw = nullptr;
    if (wmf_api_create(&raw, flags, &options) != wmf_E_None || !raw) {
        if (raw)
            wmf_api_destroy(raw);
        return refuse(QStringLiteral("the player would not start"));
    }
    ApiPtr api(raw);
    if (wmf_mem_open(api.get(), bytes.data(), long(bytes.size())) != wmf_E_None)
        return refuse(QStringLiteral("unreadable records"));
    wmfD_Rect bbox{};
    if (wmf_scan(api.get(), 0, &bbox) != wmf_E_None)
        return refuse(QStringLiteral("unreadable records"));
    unsigned int width = 0, height = 0;
    if (wmf_display_size(api.get(), &width, &height, kScreenDpi, kScreenDpi) != wmf_E_None)
        return refuse(QStringLiteral("no picture size"));
    QString why;
    if (!CheckSize(width, height, bytes.size(), 4, 0, &why))
        return refuse(why);
    if (qint64(width) * height > kMaxWmfPixels)
        return refuse(QStringLiteral("metafile of %1 x %2 pixels exceeds the limit").arg(width).arg(height));
    // The player measures in points. A placeable metafile names its page: that is the
    // picture, blank margins included; any other is as large as what it draws.
    const wmfAPI* a = api.get();
    if (a->File && a->File->placeable && a->File->pmh && a->File->pmh->Inch > 0) {
        const double toPoints = 72.0 / a->File->pmh->Inch;
        const wmfPlaceableMetaHeader& page = *a->File->pmh;
        if (page.Right > page.Left && page.Bottom > page.Top) {
            bbox.TL.x = float(page.Left * toPoints);
            bbox.TL.y = float(page.Top * toPoints);
            bbox.BR.x = float(page.Right * toPoints);
            bbox.BR.y = float(page.Bottom * toPoints);
        }
    }
    // The device writes the played page as a PNG into a memory stream and frees its own
    // bitmap; taking its bitmap directly would leave that memory to us with no way to free it.
    char* pngData = nullptr;
    size_t pngSize = 0;
    FILE* stream = open_memstream(&pngData, &pngSize);
    if (!stream)
        return refuse(QStringLiteral("no memory for the page"));
    wmf_gd_t* device = WMF_GD_GetData(api.get());
    device->type = wmf_gd_png;
    device->bbox = bbox;
    device->width = width;
    device->height = height;
    device->file = stream;
    device->flags |= WMF_GD_OUTPUT_FILE;
    const bool played = (device->flags & WMF_GD_SUPPORTS_PNG) && wmf_play(api.get(), 0, &bbox) == wmf_E_None;
    api.reset(); // the page is written when the player closes
    std::fclose(stream);
    QByteArray answer = played && pngSize > 0 ? QByteArray("P") + QByteArray(pngData, qsizetype(pngSize))
                                              : refuse(QStringLiteral("the records did not play"));
    std::free(pngData);
    return answer;
}

} // namespace

QImage ReadWmf(ByteReader r, ImageParams* p, QString* e) {
    if (r.size() < 18 || r.size() > size_t(std::numeric_limits<long>::max()) || !HeaderIsPlausible(r))
        return Unknown(e);
    // The player reads from the buffer only; the copy keeps the caller's bytes untouched.
    std::vector<unsigned char> bytes(r.data(), r.data() + r.size());
    ClampRecords(bytes, HeaderEnd(r));
    QString why;
    const std::optional<QByteArray> answer =
        RunInChild([&bytes] { return PlayToPng(bytes); }, kPlayLimitMs, &why);
    if (!answer || answer->isEmpty()) {
        qCWarning(lcWmf, "metafile refused: the player %s", qUtf8Printable(why));
        return Unknown(e);
    }
    if (answer->front() != 'P') {
        qCWarning(lcWmf, "metafile refused: %s", answer->constData() + 1);
        return Unknown(e);
    }
    ImageParams pngParams;
    const QImage page = ReadPng(
        ByteReader(reinterpret_cast<const uint8_t*>(answer->constData() + 1), size_t(answer->size() - 1)),
        &pngParams, e);
    if (page.isNull() || qint64(page.width()) * page.height() > kMaxWmfPixels)
        return Unknown(e);
    // A metafile has a white page under it.
    QImage image = NewImage(page.width(), page.height(), false, e);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, page);
    }
    if (p) {
        p->dpiX = p->dpiY = kScreenDpi;
        p->fileType = FileType::Wmf;
        p->formatName = QStringLiteral("WMF");
    }
    return image;
}

} // namespace zc::codecs::detail

// Windows metafiles, played by libwmf at the picture's own size (96 pixels per inch).
#include "CodecInternal.h"

#include <QPainter>

#include <libwmf/api.h>
#include <libwmf/gd.h>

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

} // namespace

QImage ReadWmf(ByteReader r, ImageParams* p, QString* e) {
    if (r.size() < 18 || r.size() > size_t(std::numeric_limits<long>::max()) || !HeaderIsPlausible(r))
        return Unknown(e);
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    // Quiet: the library would otherwise print its complaints about a damaged file.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI* raw = nullptr;
    if (wmf_api_create(&raw, flags, &options) != wmf_E_None || !raw) {
        if (raw)
            wmf_api_destroy(raw);
        return Unknown(e);
    }
    ApiPtr api(raw);
    // The player reads from the buffer only; the copy keeps the caller's bytes untouched.
    std::vector<unsigned char> bytes(r.data(), r.data() + r.size());
    if (wmf_mem_open(api.get(), bytes.data(), long(bytes.size())) != wmf_E_None)
        return Unknown(e);
    wmfD_Rect bbox{};
    if (wmf_scan(api.get(), 0, &bbox) != wmf_E_None)
        return Unknown(e);
    unsigned int width = 0, height = 0;
    if (wmf_display_size(api.get(), &width, &height, kScreenDpi, kScreenDpi) != wmf_E_None)
        return Unknown(e);
    if (!CheckSize(width, height, r.size(), 4, 0, e))
        return {};
    if (qint64(width) * height > kMaxWmfPixels) {
        Fail(e, QStringLiteral("metafile of %1 x %2 pixels exceeds the limit").arg(width).arg(height));
        return {};
    }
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
        return Unknown(e);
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
    const QByteArray png = played ? QByteArray(pngData, qsizetype(pngSize)) : QByteArray();
    std::free(pngData);
    if (png.isEmpty())
        return Unknown(e);
    ImageParams pngParams;
    const QImage page = ReadPng(
        ByteReader(reinterpret_cast<const uint8_t*>(png.constData()), size_t(png.size())), &pngParams, e);
    if (page.size() != QSize(int(width), int(height)))
        return Unknown(e);
    // A metafile has a white page under it.
    QImage image = NewImage(int(width), int(height), false, e);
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

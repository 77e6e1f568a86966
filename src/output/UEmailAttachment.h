#pragma once
// The picture as the e-mail window attaches it: the format and quality lists, the encoding
// into memory with a decoded copy that shows what the encoding lost, the size text and the
// file name. UI-free; the window only shows what these return.
#include "codecs/ImageCodecs.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace zc {

enum class EmailFormat { Bmp = 0, Gif = 1, Jpg = 2, Png = 3, Tif = 4, Pdf = 5 };

// The list items, in list order.
const QStringList& EmailFormatNames(); // "BMP", "GIF", "JPG", "PNG", "TIF", "PDF"
const QStringList& JpegQualityNames(); // "30" .. "100"
const QStringList& GifColourNames();   // "4" .. "256"
inline constexpr const char* kPng16M = "16M";
inline constexpr const char* kPng256 = "256";

// Stored list indexes outside their lists become PNG, "90" and "256".
struct EmailChoice {
    int format = 3;
    int jpegQuality = 6;
    int gifColours = 6;
    bool png16M = true;
};
EmailChoice RepairEmailChoice(int format, int jpegQuality, int gifColours, bool png16M);

// "bmp", "gif", "jpg", "png", "tif", "pdf".
QString EmailExtension(int format);

struct EncodedAttachment {
    bool ok = false;
    QByteArray bytes;
    QImage preview; // what the file shows: the bytes decoded again where they lose anything (PDF: its JPEG)
};

// Encodes `image` (resolution `dpiX` × `dpiY`) as the chosen format. `qualityText`: the JPEG
// quality as the list shows it, 90 when it is no number. `gifIndex` 0..6 gives 2^(k + 2)
// colours.
EncodedAttachment EncodeAttachment(const QImage& image, double dpiX, double dpiY, int format,
                                   const QString& qualityText, int gifIndex, bool png16M);

// The same in two halves, so the slow one can run away from the window: the file (with the
// preview only where the format loses nothing), then the preview of a lossy file.
EncodedAttachment EncodeAttachmentFile(const QImage& image, double dpiX, double dpiY, int format,
                                       const QString& qualityText, int gifIndex, bool png16M);
QImage DecodeAttachmentPreview(const QImage& image, const QByteArray& bytes, int format);

// ceil(bytes / 1024) with the user's thousands separators, then "KB".
QString AttachmentSizeText(qint64 bytes);

} // namespace zc

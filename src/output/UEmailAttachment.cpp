/*
 * Turns the editor's picture into attachment bytes in one of six formats, each picked by its list
 * index, and pairs them with a picture of what the recipient will see. EncodeAttachmentFile writes
 * the bytes and fills the preview itself only for BMP, TIFF and 16M PNG; DecodeAttachmentPreview
 * decodes the rest, and EncodeAttachment chains the two. The name lists fix the index meanings
 * that RepairEmailChoice, EmailExtension and the encoder's switch all rely on.
 */
#include "output/UEmailAttachment.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace zc {

using codecs::FileType;

const QStringList& EmailFormatNames() {
    static const QStringList names{"BMP", "GIF", "JPG", "PNG", "TIF", "PDF"};
    return names;
}

const QStringList& JpegQualityNames() {
    static const QStringList names{"30", "40", "50", "60", "70", "80", "90", "100"};
    return names;
}

const QStringList& GifColourNames() {
    static const QStringList names{"4", "8", "16", "32", "64", "128", "256"};
    return names;
}

EmailChoice RepairEmailChoice(int format, int jpegQuality, int gifColours, bool png16M) {
    EmailChoice c;
    // A stored index outside its list falls back to index 3 (PNG), 6 ("90") or 6 ("256"); a format
    // of 7 or -1, for example, gives 3.
    c.format = format >= 0 && format < EmailFormatNames().size() ? format : 3;
    c.jpegQuality = jpegQuality >= 0 && jpegQuality < JpegQualityNames().size() ? jpegQuality : 6;
    c.gifColours = gifColours >= 0 && gifColours < GifColourNames().size() ? gifColours : 6;
    c.png16M = png16M;
    return c;
}

QString EmailExtension(int format) {
    // The index is clamped, so -1 gives "bmp" and 9 gives "pdf".
    return EmailFormatNames().value(std::clamp(format, 0, 5)).toLower();
}

EncodedAttachment EncodeAttachmentFile(const QImage& image, double dpiX, double dpiY, int format,
                                       const QString& qualityText, int gifIndex, bool png16M) {
    EncodedAttachment out;
    if (image.isNull())
        return out;
    codecs::ImageParams p;
    p.dpiX = dpiX;
    p.dpiY = dpiY;
    bool ok = false;
    const int quality = qualityText.trimmed().toInt(&ok);
    // Text that is no number gives 90; a number is forced into 1..100, so "150" gives 100. The PDF
    // case overrides this below.
    p.jpegQuality = ok ? std::clamp(quality, 1, 100) : 90;
    FileType type = FileType::Png;
    switch (static_cast<EmailFormat>(std::clamp(format, 0, 5))) {
    case EmailFormat::Bmp:
        type = FileType::Bmp;
        break;
    case EmailFormat::Gif:
        type = FileType::Gif;
        p.samplesPerPixel = 1;
        // Index k gives k + 2 bits: 0 gives 2 bits (4 colours), 6 gives 8 bits (256 colours),
        // matching the GIF list.
        p.bitsPerSample = std::clamp(gifIndex, 0, 6) + 2;
        break;
    case EmailFormat::Jpg:
        type = FileType::Jpeg;
        break;
    case EmailFormat::Png:
        type = FileType::Png;
        p.bitsPerSample = 8;
        // Three samples for 16M colours, one for the 256-colour palette; only the 16M case counts
        // as lossless below.
        p.samplesPerPixel = png16M ? 3 : 1;
        break;
    case EmailFormat::Tif:
        type = FileType::Tiff;
        break;
    case EmailFormat::Pdf:
        // The page carries the picture as a JPEG at quality 90.
        type = FileType::Pdf;
        p.jpegQuality = 90;
        p.pdfCompression = codecs::PdfCompression::Jpeg;
        if (dpiX > 0 && dpiY > 0) {
            // Pixels divided by dots per inch, times 72 points: 1000 pixels at 96 dpi make a
            // 750-point page. Without both resolutions the page size is left unset.
            p.pdfPageWidth = std::round(image.width() / dpiX * 72);
            p.pdfPageHeight = std::round(image.height() / dpiY * 72);
        }
        break;
    }
    out.ok = codecs::WriteImage(image, &out.bytes, type, p);
    // A lossless file decodes to the picture itself: only palettes and JPEG lose anything
    // worth showing.
    if (out.ok && (type == FileType::Bmp || type == FileType::Tiff || (type == FileType::Png && png16M)))
        out.preview = image;
    return out;
}

QImage DecodeAttachmentPreview(const QImage& image, const QByteArray& bytes, int format) {
    // For PDF the `bytes` are not read at all; every other format decodes them directly.
    if (format != int(EmailFormat::Pdf))
        return codecs::ReadImage(bytes);
    // The JPEG inside the page, made again the way the PDF writer makes it.
    codecs::ImageParams jpeg;
    jpeg.jpegQuality = 90;
    QByteArray jpegBytes;
    if (!codecs::WriteImage(image, &jpegBytes, FileType::Jpeg, jpeg))
        return {};
    return codecs::ReadImage(jpegBytes);
}

EncodedAttachment EncodeAttachment(const QImage& image, double dpiX, double dpiY, int format,
                                   const QString& qualityText, int gifIndex, bool png16M) {
    EncodedAttachment out = EncodeAttachmentFile(image, dpiX, dpiY, format, qualityText, gifIndex, png16M);
    // The preview is decoded only when the file step left it empty, and the result counts as
    // failed when neither step yields a picture.
    if (out.ok && out.preview.isNull())
        out.preview = DecodeAttachmentPreview(image, out.bytes, format);
    out.ok = out.ok && !out.preview.isNull();
    return out;
}

QString AttachmentSizeText(qint64 bytes) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const qint64 kb = (std::max<qint64>(0, bytes) + 1023) / 1024;
    return locale.toString(kb) + QStringLiteral("KB");
}

} // namespace zc

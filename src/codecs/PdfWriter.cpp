// A one-page PDF holding one image that fills the page: JPEG (DCTDecode) or Flate data.
// The page has the image's physical size unless the caller sets it.
#include "CodecInternal.h"

#include <zlib.h>

#include <cmath>

namespace zc::codecs::detail {

namespace {

// Formats a number with two decimals, then strips trailing zeros and a bare point: 595.20 becomes
// "595.2" and 842.00 becomes "842".
QByteArray Number(double v) {
    QByteArray t = QByteArray::number(v, 'f', 2);
    while (t.endsWith('0'))
        t.chop(1);
    if (t.endsWith('.'))
        t.chop(1);
    return t;
}

} // namespace

// Builds the PDF in out: five objects (catalog, page tree, page, image and content stream), then
// an xref table of their byte offsets and the trailer. Object numbers follow append order, so the
// references 2 0 R, 4 0 R and 5 0 R depend on this order.
bool WritePdf(const QImage& im, const ImageParams& p, QByteArray* out, QString* e) {
    const int w = im.width(), h = im.height();
    double pageW = p.pdfPageWidth, pageH = p.pdfPageHeight;
    if (!(pageW > 0 && pageH > 0)) {
        // With no page size given, the size in points is pixels / dpi × 72, assuming 72 dpi when a
        // value is missing. For example, 2480 px at 300 dpi gives 595 points.
        const double dx = p.dpiX > 0 ? p.dpiX : 72, dy = p.dpiY > 0 ? p.dpiY : 72;
        pageW = std::round(w / dx * 72), pageH = std::round(h / dy * 72);
    }
    // Readers reject pages outside 3..14400 points.
    pageW = std::clamp(pageW, 3.0, 14400.0);
    pageH = std::clamp(pageH, 3.0, 14400.0);

    QByteArray data;
    QByteArray filter;
    if (p.pdfCompression == PdfCompression::Jpeg) {
        // The JPEG bytes go into the stream unchanged, under the DCTDecode filter.
        if (!WriteJpeg(im, p, &data, e))
            return false;
        filter = "/DCTDecode";
    } else {
        // Flate path: RGB rows are packed without padding, compressed at zlib level 6 into a
        // buffer of compressBound size, then trimmed to the compressed length.
        const QImage rgb = ToRgb888(im);
        QByteArray raw;
        raw.reserve(qsizetype(w) * h * 3);
        for (int y = 0; y < h; ++y)
            raw.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(w) * 3);
        uLongf size = compressBound(uLong(raw.size()));
        data.resize(qsizetype(size));
        if (compress2(reinterpret_cast<Bytef*>(data.data()), &size,
                      reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()), 6) != Z_OK) {
            Fail(e, QStringLiteral("PDF: compression failed"));
            return false;
        }
        data.resize(qsizetype(size));
        filter = "/FlateDecode";
    }

    // The content stream scales the unit-square image to the page with cm and draws it.
    const QByteArray content = "q " + Number(pageW) + " 0 0 " + Number(pageH) + " 0 0 cm /Im0 Do Q\n";
    std::vector<qsizetype> offsets;
    out->reserve(data.size() + 1024);
    out->append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    auto object = [&](const QByteArray& body) {
        // Records each object's starting byte offset for the xref table; an object's number is its
        // 1-based position.
        offsets.push_back(out->size());
        out->append(QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "\nendobj\n");
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(pageW) + " " + Number(pageH) +
           "] /Resources << /XObject << /Im0 4 0 R >> /ProcSet [/PDF /ImageC] >> /Contents 5 0 R >>");
    object("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(w) + " /Height " +
           QByteArray::number(h) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter " + filter +
           " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream");
    object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream");
    const qsizetype xref = out->size();
    // The xref starts with free entry 0, so its count and Size are the object count plus one. Each
    // offset is written as a 10-digit, zero-padded field.
    out->append("xref\n0 " + QByteArray::number(qsizetype(offsets.size() + 1)) + "\n0000000000 65535 f \n");
    for (qsizetype o : offsets)
        out->append(QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n");
    out->append("trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size() + 1)) +
                " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    return true;
}

} // namespace zc::codecs::detail

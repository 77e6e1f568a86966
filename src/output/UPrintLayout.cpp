/*
 * Computes where a picture lands on the printable area, and draws it there. PrintImageRect turns a
 * layout in inches into a rectangle, working from the width and height the margins leave free.
 * PageCapacity, PageCount and PreparePage cut a long picture into strips of pixels, one per page.
 * PrintImageToPage and PrintPreviewRenderer::DrawPrintPreview both place a part through
 * PrintImageRect: the first on a printer painter, the second on a miniature sheet whose size and
 * resolution are scaled down together. Gamma goes through a 256-entry lookup table, and the text
 * helpers read, step and convert the numbers in the window's edits.
 */
#include "output/UPrintLayout.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace zc {
namespace {

// Margins wider than the sheet would leave no room, or less than none: the picture keeps at
// least a tenth of the printable area, as the page division does, so it never vanishes.
double Available(double page, double a, double b) {
    // Example: on an 8-inch-wide area, margins of 5 and 5 inches would leave -2, so 0.8 inch is
    // used.
    return std::max(page / 10.0, page - a - b);
}

// Places a length within the available span after the leading margin. Example: margin 1, available
// 6 and length 4 give 1 for Start, 3 for End and 2 for Centre.
double Place(PrintAlign align, double margin, double available, double length) {
    switch (align) {
    case PrintAlign::Start:
        return margin;
    case PrintAlign::End:
        return margin + available - length;
    case PrintAlign::Centre:
        break;
    }
    return margin + (available - length) / 2;
}

int Round(double v) {
    return int(std::lround(v));
}

// Maps each channel value to 255·(i/255)^(1/gamma), rounded. Example: gamma 2 turns 64 into 128,
// while 0 and 255 stay as they are.
std::array<uchar, 256> GammaTable(double gamma) {
    std::array<uchar, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = uchar(std::clamp(Round(255.0 * std::pow(i / 255.0, 1.0 / gamma)), 0, 255));
    return t;
}

void ApplyGammaIn(QImage& image, double gamma, QRect area) {
    // A gamma of 1 (within rounding), a gamma of 0 or less, or a null image leaves the image
    // untouched.
    if (gamma <= 0 || std::abs(gamma - 1) < 1e-9 || image.isNull())
        return;
    // The loop below reads pixels as 32-bit QRgb values with straight colour, so other formats are
    // converted first.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The area is clipped to the image so that the scan-line loops stay inside it.
    area &= image.rect();
    const std::array<uchar, 256> t = GammaTable(gamma);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = line[x];
            line[x] = qRgba(t[qRed(c)], t[qGreen(c)], t[qBlue(c)], qAlpha(c));
        }
    }
}

// A one-pixel dashed frame that inverts what lies under it, so it shows on any picture.
void InvertDashedFrame(QImage& image, QRect frame) {
    if (frame.width() < 1 || frame.height() < 1)
        return;
    auto invert = [&](int x, int y, int i) {
        // With i counting along the frame, pixels 0 and 1 of every four are inverted and 2 and 3
        // are skipped, giving dashes two pixels long; points outside the image are skipped. The
        // XOR flips the three colour bytes and keeps alpha.
        if (i % 4 >= 2 || !image.rect().contains(x, y))
            return;
        auto* p = reinterpret_cast<QRgb*>(image.scanLine(y)) + x;
        *p ^= 0x00ffffff;
    };
    // The counter runs on round the frame, so the dash pattern continues across corners; the
    // height and width tests keep a one-pixel-high or one-pixel-wide frame from being walked
    // twice.
    int i = 0;
    for (int x = frame.left(); x <= frame.right(); ++x, ++i)
        invert(x, frame.top(), i);
    for (int y = frame.top() + 1; y <= frame.bottom(); ++y, ++i)
        invert(frame.right(), y, i);
    if (frame.height() > 1)
        for (int x = frame.right() - 1; x >= frame.left(); --x, ++i)
            invert(x, frame.bottom(), i);
    if (frame.width() > 1)
        for (int y = frame.bottom() - 1; y > frame.top(); --y, ++i)
            invert(frame.left(), y, i);
}

// Scales a rectangle in inches by the resolution of each axis.
QRectF ToPixels(const QRectF& inches, QSizeF dpi) {
    return {inches.x() * dpi.width(), inches.y() * dpi.height(), inches.width() * dpi.width(),
            inches.height() * dpi.height()};
}

} // namespace

void AlignmentOfPosition(int button, PrintAlign* vertical, PrintAlign* horizontal) {
    // Example: button 7 gives (7-1)/3 = 2 and (7-1)%3 = 0, that is End vertically and Start
    // horizontally: the lower left.
    if (button < 1 || button > 9)
        button = 5;
    *vertical = static_cast<PrintAlign>((button - 1) / 3);
    *horizontal = static_cast<PrintAlign>((button - 1) % 3);
}

QSizeF GetPrinterDPI(double reportedX, double reportedY) {
    // The negated comparisons also catch NaN.
    if (!(reportedX > 0) || !(reportedY > 0))
        return {300, 300};
    return {reportedX, reportedY};
}

QRectF PrintImageRect(const PrintPicture& picture, const PrinterPage& page, const PrintLayout& l) {
    const QSizeF dpi = GetPrinterDPI(page.dpiX, page.dpiY);
    // Example: a 2400 by 3000-pixel area at 300 dpi is 8 by 10 inches; margins of 1 inch all round
    // leave 6 by 8.
    const double aw = Available(page.width / dpi.width(), l.left, l.right);
    const double ah = Available(page.height / dpi.height(), l.top, l.bottom);
    const double W = picture.pixels.width(), H = picture.pixels.height();
    double w = 0, h = 0;
    switch (l.size) {
    // The picture's own dpi sets the size, falling back to the printer's when the picture's is 1
    // or less.
    case PrintSizeMode::Normal:
        w = W / (picture.dpiX > 1 ? picture.dpiX : dpi.width());
        h = H / (picture.dpiY > 1 ? picture.dpiY : dpi.height());
        break;
    case PrintSizeMode::Fit:
        if (W > 0 && H > 0) {
            // Continuing the example: a 1200 by 600 picture is 4 by 2 inches at printer dpi. f =
            // min(6/4, 8/2) = 1.5 gives 6 by 3 inches, which centred lies at (1, 3.5).
            const double w0 = W / dpi.width(), h0 = H / dpi.height();
            const double f = std::min(aw / w0, ah / h0);
            w = w0 * f;
            h = h0 * f;
        }
        break;
    case PrintSizeMode::Stretch:
        w = aw;
        h = ah;
        break;
    case PrintSizeMode::Specified:
        w = l.width;
        h = l.height;
        break;
    }
    // Modes that leave the size at 0, such as Fit with an empty picture, give a zero-sized
    // rectangle at the aligned point.
    return {Place(l.horizontal, l.left, aw, w), Place(l.vertical, l.top, ah, h), w, h};
}

QSizeF FitBoxToAspect(QSize pixels, QSizeF box) {
    const double W = pixels.width(), H = pixels.height();
    double w = box.width(), h = box.height();
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return box;
    // The side with more pixels per unit of box limits the box. Example: 1000 by 500 pixels in a 6
    // by 4 box gives 166.7 against 125, so the width stays 6 and the height becomes 3.
    if (W / w >= H / h)
        h = H / (W / w);
    else
        w = W / (H / h);
    return {w, h};
}

void ApplyGamma(QImage& image, double gamma) {
    ApplyGammaIn(image, gamma, image.rect());
}

PageStrips PageCapacity(const PrintPicture& picture, const PrinterPage& page, const PrintLayout& l) {
    const QSizeF dpi = GetPrinterDPI(page.dpiX, page.dpiY);
    const double dx = dpi.width(), dy = dpi.height();
    // Pixel version of Available, with the margins rounded to whole printer pixels.
    const int aw = std::max(page.width / 10, page.width - Round(l.left * dx) - Round(l.right * dx));
    const int ah = std::max(page.height / 10, page.height - Round(l.top * dy) - Round(l.bottom * dy));
    const double W = picture.pixels.width(), H = picture.pixels.height();
    PageStrips s;
    if (l.size == PrintSizeMode::Normal) {
        // In Normal mode a strip holds the picture pixels that fill the available inches at the
        // picture's dpi. Example: 1800 available printer pixels at 300 dpi hold 6 inches, which is
        // 576 pixels of a 96-dpi picture.
        s.columns = Round((picture.dpiX > 1 ? picture.dpiX : dx) * aw / dx);
        s.rows = Round((picture.dpiY > 1 ? picture.dpiY : dy) * ah / dy);
    } else {
        double bw = aw, bh = ah;
        if (l.size == PrintSizeMode::Specified) {
            // A specified box under ten printer pixels on a side falls back to the available area
            // on that side.
            bw = Round(l.width * dx);
            bh = Round(l.height * dy);
            if (bw < 10)
                bw = aw;
            if (bh < 10)
                bh = ah;
        }
        if (bw > 0 && bh > 0) {
            // The other modes scale the picture so that its full height fills the box for a
            // horizontal strip, or its full width for a vertical one; the strip is the picture
            // length that then fills the other side. Example: H 1000 and a 2000 by 1000 box give
            // 2000 columns.
            s.columns = Round(H / bh * bw);
            s.rows = Round(bh * W / bw);
        }
    }
    // A page always takes at least one line, or the division would never end.
    s.columns = std::max(1, s.columns);
    s.rows = std::max(1, s.rows);
    return s;
}

int PageCount(const PrintPicture& picture, const PrinterPage& page, const PrintLayout& layout,
              PrintDivision division) {
    if (division == PrintDivision::None || picture.pixels.isEmpty())
        return 1;
    const PageStrips s = PageCapacity(picture, page, layout);
    const qint64 length =
        division == PrintDivision::Vertical ? picture.pixels.height() : picture.pixels.width();
    const qint64 strip = division == PrintDivision::Vertical ? s.rows : s.columns;
    // Ceiling division in 64 bits. Example: 2500 pixels in strips of 1000 give 3 pages.
    return int(std::max<qint64>(1, (length + strip - 1) / strip));
}

QRect PreparePage(int n, const PrintPicture& picture, const PrinterPage& page, const PrintLayout& layout,
                  PrintDivision division) {
    const QRect whole(QPoint(0, 0), picture.pixels);
    if (division == PrintDivision::None)
        return whole;
    // Example: with strips of 1000 rows on a 2500-row picture, page 3 covers rows 2000 to 2500, a
    // strip 500 high; the last strip is cut at the picture's edge.
    if (n < 1 || n > PageCount(picture, page, layout, division))
        n = 1;
    const PageStrips s = PageCapacity(picture, page, layout);
    if (division == PrintDivision::Vertical) {
        const int y0 = s.rows * (n - 1), y1 = std::min(s.rows * n, picture.pixels.height());
        return {0, y0, picture.pixels.width(), y1 - y0};
    }
    const int x0 = s.columns * (n - 1), x1 = std::min(s.columns * n, picture.pixels.width());
    return {x0, 0, x1 - x0, picture.pixels.height()};
}

PrintLayout LayoutForPart(const PrintLayout& layout, QSize partPixels, bool keepAspect) {
    PrintLayout l = layout;
    // Only Specified is changed; the other modes already follow the part's proportions or fill the
    // area.
    if (keepAspect && l.size == PrintSizeMode::Specified) {
        const QSizeF box = FitBoxToAspect(partPixels, {l.width, l.height});
        l.width = box.width();
        l.height = box.height();
    }
    return l;
}

void PrintImageToPage(QPainter& painter, const QImage& image, QRect part, double dpiX, double dpiY,
                      const PrinterPage& page, const PrintLayout& layout) {
    // The part is clipped to the image, and an empty part prints nothing.
    part &= image.rect();
    if (part.isEmpty())
        return;
    const QRectF target = ToPixels(PrintImageRect({part.size(), dpiX, dpiY}, page, layout),
                                   GetPrinterDPI(page.dpiX, page.dpiY));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source image is const and ApplyGamma changes pixels in place, so only the printed part
    // is copied and corrected; without gamma the part is drawn straight from the source.
    if (layout.gamma > 0 && std::abs(layout.gamma - 1) > 1e-9) {
        QImage corrected = image.copy(part);
        ApplyGamma(corrected, layout.gamma);
        painter.drawImage(target, corrected);
    } else {
        painter.drawImage(target, image, QRectF(part));
    }
    painter.restore();
}

void PrintPreviewRenderer::SetImage(const QImage& image, double dpiX, double dpiY) {
    // The reduced copies average premultiplied pixels; a picture with transparency lies on
    // white paper like everything else.
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)
        image_ = image;
    else
        image_ = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
    // The conversion above happens once per picture; Picture() and the pyramid both describe the
    // converted copy, so they change together on each SetImage.
    picture_ = {image_.size(), dpiX, dpiY};
    pyramid_.Reset(image_);
}

QImage PrintPreviewRenderer::DrawPrintPreview(int maxWidth, int maxHeight, const PrinterPage& page,
                                              const PrintLayout& layout, QRect part) {
    if (page.width <= 0 || page.height <= 0)
        return {};
    const QSizeF dpi = GetPrinterDPI(page.dpiX, page.dpiY);
    // The 5 pixels held back leave room for the shadow that printpreview draws 4 pixels below and
    // right of the sheet. Example: a 2400 by 3300 page in 220 by 236 gives s = min(0.0896, 0.07) =
    // 0.07, a 168 by 231 sheet at 21 dpi.
    const double s = std::min(double(maxWidth - 5) / page.width, double(maxHeight - 5) / page.height);
    if (!(s > 0))
        return {};
    PrinterPage mini;
    mini.width = std::max(1, int(s * page.width));
    mini.height = std::max(1, int(s * page.height));
    // The miniature's dpi is scaled by the same factor, truncated to a whole number and kept at
    // least 1, so lengths in inches shrink with the sheet.
    mini.dpiX = std::max(1, int(s * dpi.width()));
    mini.dpiY = std::max(1, int(s * dpi.height()));
    QImage out(mini.width, mini.height, QImage::Format_RGB32);
    out.fill(Qt::white);

    part &= image_.rect();
    if (!part.isEmpty()) {
        const QRectF target =
            ToPixels(PrintImageRect({part.size(), picture_.dpiX, picture_.dpiY}, mini, layout),
                     QSizeF(mini.dpiX, mini.dpiY));
        double levelScale = 1;
        // The ratio of drawn width to part width, capped at 1, chooses a reduced copy. The part's
        // coordinates are multiplied by the scale that LevelFor reports, to find the same part in
        // that copy.
        const double scale = std::min(1.0, target.width() / part.width());
        const QImage& level = pyramid_.LevelFor(scale, &levelScale);
        const QRectF source(part.x() * levelScale, part.y() * levelScale, part.width() * levelScale,
                            part.height() * levelScale);
        {
            QPainter p(&out);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, level, source);
        }
        // The paper stays white under any gamma, so only the picture's pixels need the curve.
        ApplyGammaIn(out, layout.gamma, target.toAlignedRect());
    }
    // Margins on the miniature; the -1 makes x1 and y1 the last pixels inside, since a QRect built
    // from two points includes both.
    const int x0 = Round(layout.left * mini.dpiX), y0 = Round(layout.top * mini.dpiY);
    const int x1 = mini.width - Round(layout.right * mini.dpiX) - 1;
    const int y1 = mini.height - Round(layout.bottom * mini.dpiY) - 1;
    InvertDashedFrame(out, QRect(QPoint(x0, y0), QPoint(x1, y1)));
    return out;
}

double ReadDecimal(const QString& text, double fallback) {
    const QString t = text.trimmed();
    bool ok = false;
    // Tries the user's locale first and then the C locale, so that both "1,5" in a comma locale
    // and "1.5" are read.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // Infinite or NaN results count as unreadable.
    return ok && std::isfinite(v) ? v : fallback;
}

QString FormatDecimal(double value) {
    // Values that print as 0.00 are set to exactly 0.
    if (std::abs(value) < 0.005)
        value = 0; // no "-0.00"
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

QString StepDecimal(const QString& text, double delta, double fallback) {
    // Rounding to hundredths after the step keeps repeated steps on two-decimal values. Example:
    // "0.29" plus 0.01 gives 0.30; a result below zero gives 0.00.
    const double v = std::round((ReadDecimal(text, fallback) + delta) * 100) / 100;
    return FormatDecimal(std::max(0.0, v));
}

QString ConvertLengthText(const QString& text, bool toCentimetres) {
    // NaN as the fallback marks text that could not be read, which is returned unchanged.
    const double v = ReadDecimal(text, std::nan(""));
    if (std::isnan(v))
        return text;
    // Inches times 2.54, or centimetres times 1/2.54.
    return FormatDecimal(toCentimetres ? v * kCentimetresPerInch : v * 0.3937007874015748);
}

} // namespace zc

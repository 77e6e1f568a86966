#pragma once
// Page arithmetic of the print window: where the picture lands on the paper and how large,
// how a long picture is cut into pages, the gamma curve, and the miniature page of the
// preview. UI-free: the printer comes in as its printable area and resolution, and every
// length in inches (the window converts centimetres before calling).
#include "imaging/ImagePyramid.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

class QPainter;

namespace zc {

enum class PrintSizeMode { Normal = 0, Fit = 1, Stretch = 2, Specified = 3 };
enum class PrintDivision { None = 0, Vertical = 1, Horizontal = 2 };
// Along one axis: top or left, centre, bottom or right.
enum class PrintAlign { Start = 0, Centre = 1, End = 2 };

// The printable area of the sheet as the printer reports it.
struct PrinterPage {
    int width = 0, height = 0; // pixels
    double dpiX = 300, dpiY = 300;
};

// How the picture is placed; lengths in inches.
struct PrintLayout {
    double left = 0, top = 0, right = 0, bottom = 0;
    PrintAlign vertical = PrintAlign::Centre, horizontal = PrintAlign::Centre;
    PrintSizeMode size = PrintSizeMode::Fit;
    double width = 6, height = 4; // the box of the specified-size mode
    double gamma = 1;             // 1 = none
};

// The picture being laid out: its pixel size and resolution (dots per inch).
struct PrintPicture {
    QSize pixels;
    double dpiX = 96, dpiY = 96;
};

// Position buttons 1..9 (row by row from the top left) to alignments; anything else is the
// centre.
void AlignmentOfPosition(int button, PrintAlign* vertical, PrintAlign* horizontal);

// The printer's resolution, 300 × 300 when it cannot be read (0 or less).
QSizeF GetPrinterDPI(double reportedX, double reportedY);

// Where the picture lies on the printable area, in inches from its top-left corner.
QRectF PrintImageRect(const PrintPicture& picture, const PrinterPage& page, const PrintLayout& layout);

// The specified-size box shrunk to the picture's proportions, keeping its limiting side.
QSizeF FitBoxToAspect(QSize pixels, QSizeF box);

// Output = input^(1/gamma) on each colour channel; a gamma of 0 or less changes nothing.
void ApplyGamma(QImage& image, double gamma);

// ---- division of a long picture into pages ----
struct PageStrips {
    int columns = 1; // strip width of a horizontal division
    int rows = 1;    // strip height of a vertical division
};
PageStrips PageCapacity(const PrintPicture& picture, const PrinterPage& page, const PrintLayout& layout);
int PageCount(const PrintPicture& picture, const PrinterPage& page, const PrintLayout& layout,
              PrintDivision division);
// The part of the picture printed on page `n` (1-based; outside 1..count it is page 1).
QRect PreparePage(int n, const PrintPicture& picture, const PrinterPage& page, const PrintLayout& layout,
                  PrintDivision division);

// The layout a page actually gets: in specified-size mode with the aspect ratio kept, the
// box shrinks to the part printed on it.
PrintLayout LayoutForPart(const PrintLayout& layout, QSize partPixels, bool keepAspect);

// Prints `part` of `image` on a painter whose unit is one printer pixel and whose origin is
// the top-left of the printable area. `dpiX`, `dpiY`: the picture's resolution.
void PrintImageToPage(QPainter& painter, const QImage& image, QRect part, double dpiX, double dpiY,
                      const PrinterPage& page, const PrintLayout& layout);

// The miniature of a whole sheet for the preview: white, `part` of the picture laid out on
// it, the margins outlined by a dashed line that inverts the pixels under it. It draws from
// reduced copies of the picture made once and kept, so redrawing after a control change
// costs about as much as the miniature's own pixels.
class PrintPreviewRenderer {
  public:
    // `image` is shared, not copied; its resolution is the picture's.
    void SetImage(const QImage& image, double dpiX, double dpiY);
    const PrintPicture& Picture() const { return picture_; }
    const QImage& Image() const { return image_; }
    QImage DrawPrintPreview(int maxWidth, int maxHeight, const PrinterPage& page, const PrintLayout& layout,
                            QRect part);

  private:
    QImage image_;
    PrintPicture picture_;
    imaging::ImagePyramid pyramid_;
};

// ---- numbers in the window's edits ----
inline constexpr double kCentimetresPerInch = 2.54;
// The number as the user typed it (the user's decimal separator, or a point), `fallback`
// when it cannot be read.
double ReadDecimal(const QString& text, double fallback);
// Two decimals, as every length and the gamma are shown.
QString FormatDecimal(double value);
// An up-down step: `delta` added, never below 0, written with two decimals.
QString StepDecimal(const QString& text, double delta, double fallback);
// A length rewritten for a change of unit (inches <-> centimetres); unreadable stays as is.
QString ConvertLengthText(const QString& text, bool toCentimetres);

} // namespace zc

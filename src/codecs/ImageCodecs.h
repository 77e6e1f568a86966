// Image file input and output for the editor, auto-save, e-mail and the viewers.
//
// Reading: the format is always detected from the bytes, never from the file name.
// Every reader returns a QImage in Format_RGB32 (opaque) or Format_ARGB32 (the file
// carries transparency), or a null image with an error text; hostile files are refused
// before any large allocation (see SetReadPixelLimit).
//
// Writing: to a memory buffer, or to a path through a temporary file in the same
// folder that replaces the target only once it is complete, so a failed write never
// leaves a half-written file behind.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace zc::codecs {

enum class FileType {
    Unknown,
    Bmp,
    Cur,
    Gif,
    Ico,
    Jpeg,
    Jp2, // JPEG 2000 file (.jp2)
    J2k, // JPEG 2000 code stream (.j2k)
    Pcx,
    Png,
    Pnm, // PPM/PGM/PBM; written as binary PPM (P6)
    Psd,
    Tga,
    Tiff,
    Wmf, // read only
    Pdf, // written only
};

enum class PdfCompression { Jpeg, Flate };

// EXIF values the viewer shows. A field that the file lacks keeps its "absent" value:
// empty text, 0 for the numbers, -1 for the codes.
struct ExifInfo {
    bool present = false;
    QString make, model, software, dateTime;
    double exposureTime = 0, exposureBias = 0, fNumber = 0, maxApertureValue = 0, focalLength = 0;
    bool hasExposureBias = false, hasMaxAperture = false;
    int exposureProgram = -1, isoSpeed = -1, flash = -1, meteringMode = -1;
    // Only when isoSpeed is absent and the make says Canon: the ISO setting from the
    // maker note's camera settings (when they have at least 33 entries), as entry 16
    // minus 15: 0 auto, 1..4 for ISO 50, 100, 200, 400; -1 when not found.
    int canonIsoCode = -1;
};

// An ancillary, private PNG chunk (type like "zcAN": lower-case first and second letters).
struct PngChunk {
    QByteArray type; // four ASCII letters
    QByteArray data;
};

// Parameters of one file: what a reader found, and what a writer is asked to produce.
struct ImageParams {
    FileType fileType = FileType::Unknown;
    // GIF: 1 sample of 2..8 bits → a palette of 2^bits colours (4..256).
    // PNG: 3 samples (true colour, alpha kept when the image has any) or 1 sample
    // (256-colour palette). Other writers choose their own layout.
    int bitsPerSample = 8;
    int samplesPerPixel = 3;
    int jpegQuality = 90; // 1..100, JPEG and the JPEG inside a PDF
    // PDF page size in points; 0 means "from the resolution": pixels / dpi × 72.
    double pdfPageWidth = 0, pdfPageHeight = 0;
    PdfCompression pdfCompression = PdfCompression::Jpeg;
    double dpiX = 96, dpiY = 96; // 0 after reading when the file holds no resolution
    QString formatName;          // set by readers: "JPEG", "PNG", "TIF", "PXM", "JP2", ...
    ExifInfo exif;
    // PNG: the private ancillary chunks read from the file; written before IEND of a true-colour
    // PNG (a palette would change the pixels they may describe). Other formats ignore them.
    std::vector<PngChunk> privateChunks;
};

// The error text for a file no reader accepts; callers show their own message around it.
inline constexpr const char* kUnknownFormatText = "无法识别的格式!";

FileType DetectFormat(const QByteArray& head);

QImage ReadImage(const QString& path, ImageParams* params = nullptr, QString* error = nullptr);
QImage ReadImage(const QByteArray& bytes, ImageParams* params = nullptr, QString* error = nullptr);

// Writes `image` as `type`; true on success. Fields of `params` used: see ImageParams.
bool WriteImage(const QImage& image, const QString& path, FileType type, const ImageParams& params,
                QString* error = nullptr);
bool WriteImage(const QImage& image, QByteArray* out, FileType type, const ImageParams& params,
                QString* error = nullptr);

// The writer for a file name's extension (".jpg", ".TIFF", ...); Unknown when none.
FileType WriteTypeForExtension(const QString& fileName);

// Quality 1..100 that libjpeg would have been given to produce the file's quantisation
// tables, or -1 when the file is not a JPEG file or cannot be read.
int EstimateJpegQuality(const QString& path);
int EstimateJpegQuality(const QByteArray& bytes);

// Largest image (width × height) a reader accepts; 2^28 by default. Tests and fuzzers
// lower it so that every accepted allocation stays small.
void SetReadPixelLimit(qint64 pixels);
qint64 ReadPixelLimit();

// Dialog filter texts ("name|patterns|name|patterns...").
QString SaveDialogFilter();
QString OpenDialogFilter();
// The open filter of the watermark picker, which also offers PSD files.
QString WatermarkOpenDialogFilter();
// Upper-case extensions the save commands accept, in their fixed order.
const QStringList& ImageExtensions();

} // namespace zc::codecs

// Shared pieces of the individual codecs; not part of the module's interface.
#pragma once

#include "ImageCodecs.h"

#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zc::codecs::detail {

// Bounds-checked little/big-endian reader over a byte range. Every getter fails
// (returns false) instead of reading past the end.
class ByteReader {
  public:
    ByteReader(const uint8_t* data, size_t size) : d_(data), n_(size) {}
    size_t pos() const { return pos_; }
    size_t size() const { return n_; }
    size_t left() const { return n_ - pos_; }
    const uint8_t* here() const { return d_ + pos_; }
    const uint8_t* data() const { return d_; }
    bool seek(size_t p) {
        if (p > n_)
            return false;
        pos_ = p;
        return true;
    }
    bool skip(size_t k) { return k <= left() ? (pos_ += k, true) : false; }
    bool u8(uint32_t& v) {
        if (left() < 1)
            return false;
        v = d_[pos_++];
        return true;
    }
    bool le16(uint32_t& v) {
        if (left() < 2)
            return false;
        v = d_[pos_] | (uint32_t(d_[pos_ + 1]) << 8);
        pos_ += 2;
        return true;
    }
    bool le32(uint32_t& v) {
        if (left() < 4)
            return false;
        v = d_[pos_] | (uint32_t(d_[pos_ + 1]) << 8) | (uint32_t(d_[pos_ + 2]) << 16) |
            (uint32_t(d_[pos_ + 3]) << 24);
        pos_ += 4;
        return true;
    }
    bool be16(uint32_t& v) {
        if (left() < 2)
            return false;
        v = (uint32_t(d_[pos_]) << 8) | d_[pos_ + 1];
        pos_ += 2;
        return true;
    }
    bool be32(uint32_t& v) {
        if (left() < 4)
            return false;
        v = (uint32_t(d_[pos_]) << 24) | (uint32_t(d_[pos_ + 1]) << 16) | (uint32_t(d_[pos_ + 2]) << 8) |
            d_[pos_ + 3];
        pos_ += 4;
        return true;
    }

  private:
    const uint8_t* d_;
    size_t n_;
    size_t pos_ = 0;
};

inline void Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Refuses a file whose fields ask for work far beyond what its size can justify: the caller
// gets the usual "unknown format" text, the log (under `category`) the reason.
QImage Refuse(const QLoggingCategory& category, const QString& why, QString* error);

// Refuses sizes of zero, above the pixel limit, or needing more than `maxExpansion`
// decoded bytes per byte of file (the format's best possible compression ratio; 0 when
// the format has no useful bound).
bool CheckSize(qint64 w, qint64 h, size_t fileBytes, double bytesPerPixel, double maxExpansion,
               QString* error);

// A blank image of the given size, or a null image with an error when it cannot be had.
QImage NewImage(int w, int h, bool alpha, QString* error);

// Converts any image into the 8-bit RGB(A) rows the writers consume.
QImage ToRgb888(const QImage& image);
// One row between 0xAARRGGBB pixels and packed R, G, B bytes (alpha dropped / made opaque).
void RowToRgb(const QRgb* __restrict in, uint8_t* __restrict out, int width);
void RgbToRow(const uint8_t* __restrict in, QRgb* __restrict out, int width);
QImage ToRgba8888(const QImage& image);
bool HasTransparency(const QImage& image);

// Colour reduction shared by the GIF and palette PNG writers (libimagequant).
struct Palette {
    std::vector<QRgb> colours; // ARGB
    QByteArray indices;        // width × height, row-major
};
bool Quantize(const QImage& image, int maxColours, Palette* out, QString* error);

inline void WriteBE32(QByteArray& out, uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}
inline void WriteLE16(QByteArray& out, uint32_t v) {
    const char b[2] = {char(v), char(v >> 8)};
    out.append(b, 2);
}
inline void WriteLE32(QByteArray& out, uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(b, 4);
}

// Readers: `data` is the whole file. Each fills the params it knows.
QImage ReadBmp(ByteReader data, ImageParams* p, QString* e);
QImage ReadIco(ByteReader data, ImageParams* p, QString* e); // ICO and CUR
QImage ReadGif(ByteReader data, ImageParams* p, QString* e);
QImage ReadJpeg(ByteReader data, ImageParams* p, QString* e);
QImage ReadJp2(ByteReader data, ImageParams* p, QString* e); // JP2 file or J2K stream
QImage ReadPcx(ByteReader data, ImageParams* p, QString* e);
QImage ReadPng(ByteReader data, ImageParams* p, QString* e);
QImage ReadPnm(ByteReader data, ImageParams* p, QString* e);
QImage ReadPsd(ByteReader data, ImageParams* p, QString* e);
QImage ReadTga(ByteReader data, ImageParams* p, QString* e);
QImage ReadTiff(ByteReader data, ImageParams* p, QString* e);
QImage ReadWmf(ByteReader data, ImageParams* p, QString* e); // placeable or plain metafile
// BMP without its 14-byte file header (ICO entries store it this way); `heightHalved`
// for icon entries whose header height covers the AND mask too.
QImage ReadDib(ByteReader data, bool iconEntry, ImageParams* p, QString* e);

bool WriteBmp(const QImage& im, const ImageParams& p, QByteArray* out, QString* e);
bool WriteGif(const QImage& im, const ImageParams& p, QByteArray* out, QString* e);
bool WriteJpeg(const QImage& im, const ImageParams& p, QByteArray* out, QString* e);
bool WriteJp2(const QImage& im, const ImageParams& p, bool codeStream, QByteArray* out, QString* e);
bool WritePcx(const QImage& im, const ImageParams& p, QByteArray* out, QString* e);
bool WritePng(const QImage& im, const ImageParams& p, QByteArray* out, QString* e);
// True-colour rows filtered and deflated in `bands` bands (clamped to 1..height; palette pictures
// take one) on up to `workers` threads (0: one per core); the file is the same picture whatever
// the counts. WritePng takes bands of a few MB on every core for large pictures.
bool WritePngInBands(const QImage& im, const ImageParams& p, int bands, QByteArray* out, QString* e,
                     int workers = 0);
// The bands WritePng takes for rows of `rowBytes` on `workers` threads (0: one per core).
int DefaultPngBands(int height, size_t rowBytes, int workers);
bool WritePpm(const QImage& im, const ImageParams& p, QByteArray* out, QString* e);
bool WriteTga(const QImage& im, const ImageParams& p, QByteArray* out, QString* e);
bool WriteTiff(const QImage& im, const ImageParams& p, QByteArray* out, QString* e);
bool WritePdf(const QImage& im, const ImageParams& p, QByteArray* out, QString* e);

// EXIF from an APP1 payload (starting with "Exif\0\0").
void ParseExif(const uint8_t* data, size_t size, ExifInfo* out);

} // namespace zc::codecs::detail

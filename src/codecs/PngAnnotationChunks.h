#pragma once
// The bytes of the two private PNG chunks that keep a picture's annotations editable, and the
// PNG-level helpers that carry private chunks in and out of a file. UI-free.
//
// zcAN — the objects:
//   u8 version (1) · u32 width · u32 height · u32 checksum of the flattened pixels ·
//   u32 length of the text · raw deflate of the text (UTF-8; its form is the caller's)
// zcPX — the pixels under the objects as they were before they were drawn:
//   u8 version (1) · u32 width · u32 height · u32 tile size · u32 unpacked length ·
//   raw deflate of: one bit per tile (row-major, least significant bit first) marking the tiles
//   where drawing changed a pixel, then for each marked tile in order its pixels, row by row,
//   as 32-bit little-endian (before XOR flattened) values; unchanged pixels pack to zeros.
// Integers are big-endian as everywhere in PNG. Pixel values are 0xAARRGGBB, alpha 0xFF for
// pictures without an alpha channel.
//
// The second letter in lower case marks the chunks private; the fourth in upper case marks them
// unsafe to copy, so a program that edits the pixels drops them instead of carrying stale data.
#include "codecs/ImageCodecs.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zc::codecs {

inline constexpr char kAnnotationObjectsChunk[] = "zcAN";
inline constexpr char kAnnotationPixelsChunk[] = "zcPX";
inline constexpr int kAnnotationVersion = 1;
// Limits on what a file may make the reader unpack.
inline constexpr size_t kMaxAnnotationText = size_t(64) << 20;
inline constexpr size_t kMaxAnnotationPixelBytes = size_t(1) << 30;

// ---- private chunks in a PNG stream ----
// Four ASCII letters, the first two lower case (ancillary, private).
bool IsPrivateAncillaryType(const QByteArray& type);
// A private ancillary chunk small enough for PNG's 31-bit length.
bool WritablePrivateChunk(const PngChunk& chunk);
// The private ancillary chunks of a PNG stream whose CRC is right, in file order; damaged ones
// and anything after a broken length are left out.
std::vector<PngChunk> CollectPrivateChunks(const uint8_t* data, size_t size);

// ---- the annotation chunks ----
// CRC-32 of the pixels as 0xAARRGGBB values, row by row (alpha 0xFF without an alpha channel),
// so a picture and its PNG round trip agree whatever their in-memory format.
uint32_t PixelChecksum(const QImage& image);

// zcAN's data.
QByteArray PackAnnotationText(QSize size, uint32_t checksum, const QByteArray& text);
// zcPX's data: where `before` and `flattened` (same size) differ. Empty when the sizes differ.
QByteArray PackPixelsUnder(const QImage& before, const QImage& flattened);

enum class AnnotationRead {
    None,    // no annotation chunk: a plain picture
    Ok,      // the text and the picture before drawing
    Refused, // damaged, foreign or not this picture's: `why` says which
};
// Reads the chunks of `flattened` (the picture decoded from the same file, or kept in memory).
AnnotationRead UnpackAnnotations(const std::vector<PngChunk>& chunks, const QImage& flattened,
                                 QByteArray* text, QImage* before, QString* why);
// The picture before drawing from zcPX's data and the flattened picture; null with `why` set
// when the data is damaged or belongs to another picture.
QImage UnpackPixelsUnder(const QByteArray& data, const QImage& flattened, QString* why);

} // namespace zc::codecs

#pragma once
// The drawing board's objects as text (UTF-8 JSON), kept inside saved pictures so the objects
// can be edited again. UI-free.
//
// Form, version 1:
//   { "format": "zembrite-annotations", "version": 1, "objects": [ object, ... ] }
// Objects in stacking order, bottom first. Each object:
//   "kind": "text" | "polyline" | "line" | "box" | "ellipse" | "picture"
//   "left", "top", "right", "bottom": integers (bitmap pixels, inclusive; may lie outside the picture)
//   "pen": { "color", "width", "solid" } · "brush": { "color", "solid" } · "highlight": bool
//   "end": "none" | "arrow" · "transparency": 0..255 · "name": string
//   "shadow": { "enabled", "radius", "offsetX", "offsetY", "intensity" }
//   "points": [[x, y], ...] fractions of the box (polylines)
//   "textDefaults": { "font" (QFont::toString), "color", "align" (Qt::Alignment bits), "lineSpacing" }
//   "border": { "color", "width", "solid" }
//   "text": rich text as HTML (text boxes with a document)
//   "picture": base64 PNG (pictures)
// Colours are "#AARRGGBB". Readers refuse another "format" or a newer "version"; unknown keys
// are ignored, missing ones take the defaults of a new object.
#include "view/VectorObject.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace zc {

inline constexpr int kVectorTextVersion = 1;
// Bounds on what a text may make the reader build.
inline constexpr int kMaxVectorObjects = 10000;
inline constexpr int kMaxPolylinePoints = 200000;
inline constexpr int kMaxRichTextChars = 4 << 20;
inline constexpr int kMaxObjectPictureSide = 16384;
inline constexpr qint64 kMaxObjectPicturePixels = qint64(1) << 26;

QByteArray VectorObjectsToText(const std::vector<VectorObject>& objects);
// False with `why` (English, for the log) when the text is not a form this version reads.
bool VectorObjectsFromText(const QByteArray& text, std::vector<VectorObject>* objects, QString* why);

} // namespace zc

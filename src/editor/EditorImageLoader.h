#pragma once
// The one place where the editor reads image files, through the program's codec module.
#include "codecs/ImageCodecs.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zc {

// Largest image the editor takes on: its pixels, fifteen compressed undo steps and the
// working copies of an operation must fit in memory together.
inline constexpr qint64 kMaxEditorImageBytes = qint64(1) << 31; // 2 GiB of 32-bit pixels

// Reads an image, the format detected from the content. `data` non-null: read from those
// bytes (a dropped file held in memory) instead of the file. Returns a null image and a
// message in `error` when the file cannot be read or the image is too large to edit.
// `params`, when given, receives what the reader found (the file type among them).
QImage LoadImageForEditor(const QString& path, QString* error, const QByteArray* data = nullptr,
                          codecs::ImageParams* params = nullptr);

// Whether an image of this size can be edited; when not, `error` says why.
bool EditorCanHold(QSize size, QString* error);

} // namespace zc

#pragma once
// The one place where the editor reads image files, through the program's codec module.
#include "codecs/ImageCodecs.h"

#include <QByteArray>
#include <QImage>
#include <QLoggingCategory>
#include <QString>

// The readers' technical reasons for files that could not be opened.
Q_DECLARE_LOGGING_CATEGORY(lcOpen)

namespace zc {

// Largest image the editor takes on: its pixels, fifteen compressed undo steps and the
// working copies of an operation must fit in memory together.
inline constexpr qint64 kMaxEditorImageBytes = qint64(1) << 31; // 2 GiB of 32-bit pixels

// Reads an image, the format detected from the content. `data` non-null: read from those
// bytes (a dropped file held in memory) instead of the file. Returns a null image and a
// message for the user in `error` (Chinese: the file is missing or unreadable, the format
// unknown or damaged, the image too large, memory short) when it cannot be edited.
// `params`, when given, receives what the reader found (the file type among them).
QImage LoadImageForEditor(const QString& path, QString* error, const QByteArray* data = nullptr,
                          codecs::ImageParams* params = nullptr);

// Whether an image of this size can be edited; when not, `error` says why.
bool EditorCanHold(QSize size, QString* error);

} // namespace zc

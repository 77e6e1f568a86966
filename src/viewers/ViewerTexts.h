#pragma once
// What the viewers write about a picture: the file lines and the EXIF grid of the
// full-screen viewer, and the file sizes of the two-pane preview. Pure functions of the
// reader's parameters and the file's own data, so they are tested without a display.
#include "codecs/ImageCodecs.h"

#include <QDateTime>
#include <QSize>
#include <QString>

#include <array>

namespace zc::viewers {

// A number with at most two decimals and no trailing zeros: 2.80 → "2.8", 5.00 → "5".
QString ShortNumber(double value);

// 10240 bytes and more: whole KB rounded up, with thousands separators; 1..10239: the
// bytes and " 字节"; 0 (or a size nobody knows) "N/A".
QString FormatFileSize(qint64 bytes);

// The lines of the "文件信息" group; "N/A" where a value is unknown.
struct FileInfoTexts {
    QString name, folder, type, size, date, quality;
};
FileInfoTexts FormatFileInfo(const QString& fileName, QSize pixels, qint64 fileBytes,
                             const QDateTime& fileDate, const codecs::ImageParams& params);

inline constexpr int kExifRows = 13;
// The grid's name column, row by row.
const std::array<const char*, kExifRows>& ExifRowNames();
// The grid's value column; empty where the file has no value.
std::array<QString, kExifRows> ExifRowValues(const codecs::ExifInfo& exif);

} // namespace zc::viewers

#pragma once
// What the panel hands the full-screen viewer: the decoded picture with what the reader
// found, the file's own size and date (of the in-memory copy when the file was dropped
// from a browser), and how to reach the settings dialog and the lens settings.
#include "codecs/ImageCodecs.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>

namespace zc {

class TProgramSettings;

struct ViewedFile {
    QImage image;
    QString fileName;
    codecs::ImageParams params;
    qint64 fileBytes = 0; // 0 when unknown
    QDateTime fileDate;   // invalid when unknown
    // Read for the lens and the wheel; may be null (the defaults then apply).
    const TProgramSettings* settings = nullptr;
    // F12: the settings dialog, shown modally over the viewer; may be empty.
    std::function<void()> openSettings;
};

} // namespace zc

#pragma once
// Writing a capture to a file named by the caller (the command line's "file:PATH"): the format
// from the extension, the auto-save's presets for it, and a free name unless replacing the
// file was asked for. No widgets here.
#include <QImage>
#include <QString>

namespace zc {

class TProgramSettings;

struct PathSaveResult {
    bool ok = false;
    QString file;  // the name written (" (2)"… added when the name was taken)
    QString error; // why not, for the user
};

PathSaveResult SaveCaptureToPath(const QImage& image, const QString& path, bool overwrite,
                                 const TProgramSettings& settings);

} // namespace zc

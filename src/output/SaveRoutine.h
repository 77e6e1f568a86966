#pragma once
// Writing a picture to a file, shared by the editor's save commands and the capture's
// delivery: the writer presets, the save dialog's proposal, the write of the chosen name,
// and the auto-save by template. Every file is written beside its target and renamed over
// it only once complete, so a failed save leaves no half-written file. No widgets here.
#include "output/SaveDialogRequest.h"
#include "output/UFileTemplate.h"
#include "settings/UProgramSettings.h"

#include <QImage>
#include <QString>

namespace zc {

inline constexpr const char* kSaveEmptyImageText = "不能保存一个空图象。";
inline constexpr const char* kCannotSaveText = "无法保存文件，它可能是只读的或正被其他程序使用。";
inline constexpr const char* kNoOutputFolderText = "输出文件夹不存在或路径无效! 请首先在设置中纠错此问题。";

// The save dialog's filter, title and the writer's presets for `image` (JPEG quality from
// the settings, repaired to 90 when out of range; resolution; the PDF page of the picture's
// physical size).
void PrepareSaveRequest(SaveDialogRequest& request, const QString& title, const QImage& image,
                        TProgramSettings& settings);

// The writer for a name the user chose; a name without a known extension gets the one of
// the chosen filter entry. Unknown when neither gives one.
codecs::FileType ChosenFileType(QString& file, const SaveDialogRequest& request);

// Writes `image` as `type`; PDF pages carry JPEG data at quality 90. A name that would leave
// its folder, or a folder, fails like any other write.
bool WriteImageFile(const QImage& image, const QString& file, codecs::FileType type,
                    codecs::ImageParams params);

struct ChosenSave {
    bool ok = false;
    QString file; // the name written (with the filter's extension added where needed)
    codecs::FileType type = codecs::FileType::Unknown;
};
// Writes the name chosen in `request` and records what the settings remember of it (last
// folder, JPEG quality unless it is the loaded file's own `loadedQuality`, and the PNG
// colour depth when `rememberPngDepth`). The caller shows kCannotSaveText when it fails.
ChosenSave SaveChosenFile(const QImage& image, const SaveDialogRequest& request, TProgramSettings& settings,
                          int loadedQuality = -1, bool rememberPngDepth = true);

// The `NewImageSaveFormat` a saved file leaves behind: its extension when the editor writes
// it, else ".jpg".
QString SaveFormatOf(const QString& file, const QStringList& imageExtensions);

enum class AutoSaveResult { Saved, NoFolder, WriteFailed };
// Names a file in `AutoOutputFolder` from the template and writes `image` there in the
// auto-save format. `file` receives the name (also when the write failed).
AutoSaveResult AutoSaveImage(const QImage& image, TProgramSettings& settings,
                             const FileNameEnvironment& names, QString* file);

} // namespace zc

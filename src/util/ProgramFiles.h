#pragma once
// Where the program finds the files it ships with (the default watermark, the tips picture,
// the help page, the sound and text recognition modules). The program's own folder comes first: the build
// folder and a portable copy keep everything beside the program. An installed program
// (PREFIX/bin/zembrite-capture) finds its data in PREFIX/share/zembrite-capture and its module
// in PREFIX/lib/zembrite-capture, both reached from the program's folder so that a prefix can
// be moved or unpacked anywhere.
#include <QString>
#include <QStringList>

namespace zc {

inline constexpr char kWatermarkFileName[] = "ZBLogo.png";
inline constexpr char kTipsFileName[] = "Tips.db";
inline constexpr char kHelpFileName[] = "GrabletHelp.html";
inline constexpr char kSoundModuleFileName[] = "zembrite-sound.so";
inline constexpr char kOcrModuleFileName[] = "zembrite-ocr.so";

enum class ProgramFileKind { Data, Module };

// The folders searched, in order, each with a trailing "/": `programFolder` itself, then
// the installed folder of that kind. Empty when `programFolder` is empty.
QStringList ProgramFileFolders(const QString& programFolder, ProgramFileKind kind);
// The first existing file `name` in those folders; empty when there is none.
QString FindProgramFile(const QString& programFolder, const QString& name,
                        ProgramFileKind kind = ProgramFileKind::Data);
// The same from the running program's folder.
QString FindProgramFile(const QString& name, ProgramFileKind kind = ProgramFileKind::Data);
// Logs under "zc.data" where each shipped file was found (info) or that it is missing with
// the folders searched (warning), so that an incomplete installation shows at start and not
// only when the user first opens the help or the watermark.
void LogProgramFiles(const QString& programFolder);

} // namespace zc

#pragma once
// Captures asked for on the command line: the options, their checks, the help and version
// texts, the exit codes, and the request as the running program receives it. No widgets
// and no display here; what needs the screen (a region on the desktop) is checked later.
#include "capture/CaptureCommand.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace zc {

// What the process exits with.
enum class ExitCode : int {
    Delivered = 0,
    Cancelled = 1, // Esc in an overlay, or Cancel in the save dialog
    Usage = 2,     // unknown option, malformed value
    Failed = 4,    // not delivered (the message says why), or no display
};

constexpr int ToInt(ExitCode c) {
    return static_cast<int>(c);
}

// Which part of the screen a capture takes besides the panel's own commands.
enum class CaptureArea {
    Command, // what the command itself takes (the full-screen command: the monitor under the pointer)
    Desktop, // the whole virtual desktop
    Region,  // a rectangle given in screen coordinates
};

// Where the picture goes; Settings: the destination chosen in the program.
enum class RequestDestination { Settings, Editor, Clipboard, AutoSave, File, Printer, Text };

struct CaptureRequest {
    CaptureCommand Command = CaptureCommand::None;
    CaptureArea Area = CaptureArea::Command;
    QRect Region;
    RequestDestination Destination = RequestDestination::Settings;
    QString File; // absolute, for RequestDestination::File
    std::optional<int> DelaySeconds;
    std::optional<bool> Pointer;
    bool NoEffects = false;
    bool Overwrite = false;
};

struct CommandLine {
    enum class Action {
        Panel,   // no capture options: the program as usual
        Capture, // a capture request
        Help,
        Version,
        ReadText, // --ocr IMAGE: the text of an image file on stdout
        Error,    // `Error` says why, one line
    };
    Action What = Action::Panel;
    QString Error;
    CaptureRequest Request;
    QString ImageFile; // for ReadText, absolute
};

inline constexpr int kMaxDelaySeconds = 3600;

// Reads the arguments after the program's name. `workingFolder` makes a relative file
// name absolute (the running program has a folder of its own). `home` expands a leading
// "~/" in a file name, which the shell does not do after "file:".
CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingFolder,
                             const QString& home = QString());

// Whether the arguments ask for anything beyond the panel's own start ("-SILENT").
bool IsCommandLineRequest(const QStringList& arguments);

// Whether the process these arguments start may read text itself: not when it only prints
// help or a version, nor for a capture that goes explicitly to a file, the clipboard or the
// printer (a capture that ends in the editor may be read there).
bool MayRecognizeTextItself(const CommandLine& line);

// The request again as arguments, file names absolute: what a second process sends to the
// running one, which reads it back with ParseCommandLine.
QStringList ToArguments(const CaptureRequest& request);

QString HelpText(const QString& programName);
QString VersionText();

} // namespace zc

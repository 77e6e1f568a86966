/*
 * Runs a start with capture options: help, version and usage errors are printed directly, --ocr
 * reads an image's text in this process, and a capture request goes first to a running instance
 * over its socket, else to a forked child of this process. The parent waits on a pipe for one
 * framed reply from the child, prints it and exits with its code. Text from a Delivered outcome
 * goes to stdout; any other outcome goes to stderr, prefixed with the program name. A scrolling
 * capture instead starts the program detached with -SILENT and polls it until it answers.
 */
#include "app/CommandLineMain.h"

#include "app/CommandLine.h"
#include "app/CommandTable.h"
#include "app/StandaloneCapture.h"
#include "codecs/ImageCodecs.h"
#include "ocr/TextRecognizer.h"
#include "platform/PlatformApi.h"
#include "platform/desktop/InstanceMessage.h"
#include "platform/desktop/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zc {
namespace {

const char* const kProgram = "zembrite-capture";

// Empty text prints nothing, whatever the code.
void PrintOutcome(int code, const QString& text) {
    if (text.isEmpty())
        return;
    if (code == ToInt(ExitCode::Delivered)) {
        std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "%s: %s\n", kProgram, text.toLocal8Bit().constData());
    }
}

int Failed(const QString& text) {
    PrintOutcome(ToInt(ExitCode::Failed), text);
    return ToInt(ExitCode::Failed);
}

// Passes the request on to the running program and reports its answer; nullopt when no
// program answers the socket after all.
std::optional<int> AskRunningProgram(const CaptureRequest& request) {
    // Default code, returned with the Broken case's message if the exchange does not complete.
    int code = ToInt(ExitCode::Failed);
    QString text;
    // Answered prints the running program's own outcome; Broken becomes a Failed exit here; only
    // NoInstance yields nullopt, so the caller captures in this process.
    switch (SingleInstance::SendRequest(ToArguments(request), &code, &text)) {
    case SingleInstance::RequestResult::Answered:
        PrintOutcome(code, text);
        return code;
    case SingleInstance::RequestResult::Broken:
        return Failed(QStringLiteral("运行中的程序未完成此次捕捉"));
    case SingleInstance::RequestResult::NoInstance:
        break;
    }
    return std::nullopt;
}

// This process captures in a child of its own and waits only for the outcome: the child
// may go on serving the clipboard or showing an editor after the caller has been answered.
int CaptureHere(int& argc, char** argv, const CaptureRequest& request) {
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of any program the child later executes.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return Failed(QStringLiteral("无法启动捕捉"));
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return Failed(QStringLiteral("无法启动捕捉"));
    }
    // Child: keeps only the write end, and the answer callback writes one encoded reply frame,
    // resuming after partial writes and EINTR and giving up on any other error or a zero write.
    if (child == 0) {
        ::close(pipeFds[0]);
        int out = pipeFds[1];
        const RequestAnswer answer = [&out](ExitCode code, const QString& text) {
            const QByteArray frame = EncodeReply(ToInt(code), text);
            for (qsizetype sent = 0; sent < frame.size();) {
                const ssize_t n = ::write(out, frame.constData() + sent, size_t(frame.size() - sent));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                sent += n;
            }
            ::close(out);
            // Marks the pipe as closed so the check after the capture does not close it again; a
            // later call writes nothing.
            out = -1;
            // Whatever this process does from now on, the caller's pipes are not held open.
            const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            if (null >= 0) {
                ::dup2(null, STDIN_FILENO);
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
                ::close(null);
            }
        };
        // The child's exit code travels back up through RunCommandLine, like the parent's.
        const int code = RunStandaloneCapture(argc, argv, request, answer);
        // A capture that never answered closes the pipe here, so the parent reads end-of-file and
        // reports an abort.
        if (out >= 0)
            ::close(out);
        return code;
    }
    ::close(pipeFds[1]);
    // Parent: must close its write end first, or a child that dies without answering would leave
    // the read below waiting forever. Reads stop once the frame is complete, on any other reader
    // state, or on end-of-file or error.
    FrameReader reader(kReplyMagic, kMaxReplyPayload);
    char bytes[4096];
    while (reader.Current() == FrameReader::State::NeedMore) {
        const ssize_t n = ::read(pipeFds[0], bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reader.Feed(QByteArray(bytes, n));
    }
    ::close(pipeFds[0]);
    // End-of-file before a complete frame, a frame the reader rejects, and a payload that does not
    // decode all count as an aborted capture.
    const std::optional<Reply> reply = reader.Current() == FrameReader::State::Complete
                                           ? DecodeReplyPayload(reader.Payload())
                                           : std::nullopt;
    if (!reply)
        return Failed(QStringLiteral("捕捉意外中止"));
    // The caller sees the child's code and text just as if a running program had answered.
    PrintOutcome(reply->ExitCode, reply->Text);
    return reply->ExitCode;
}

// --ocr IMAGE: the image file's text on stdout, in this process (no display needed).
int ReadImageText(const QString& file) {
    QString error;
    // The codec's error, when it gives one, is appended after a separator.
    const QImage image = codecs::ReadImage(file, nullptr, &error);
    if (image.isNull())
        return Failed(QStringLiteral("无法读取图像 \"%1\"%2")
                          .arg(file, error.isEmpty() ? QString() : QStringLiteral("：") + error));
    const ocr::RecognitionOutcome r = ocr::Recognize(image);
    if (!r.ok)
        return Failed(r.error);
    // A truncated read warns on stderr with the number of pixel rows read, then still prints what
    // was read and exits Delivered.
    if (r.text.truncated)
        std::fprintf(stderr, "%s: %s\n", kProgram,
                     QStringLiteral("图像过大，只识别了上面 %1 行像素")
                         .arg(r.text.rowsRead)
                         .toLocal8Bit()
                         .constData());
    const QString text = r.text.Joined();
    // Recognized text is written as UTF-8, whereas other messages use the local encoding; empty
    // text prints nothing but still succeeds.
    if (!text.isEmpty())
        std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    return ToInt(ExitCode::Delivered);
}

QString OwnProgram() {
    // The link target of /proc/self/exe is the running binary, so the detached start runs this
    // same executable.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

} // namespace

int RunCommandLine(int& argc, char** argv, const QStringList& arguments) {
    // The working folder makes relative file names absolute, and HOME expands a leading "~/".
    const CommandLine cl = ParseCommandLine(arguments, QDir::currentPath(), qEnvironmentVariable("HOME"));
    switch (cl.What) {
    case CommandLine::Action::Help:
        std::fputs(HelpText(QString::fromLocal8Bit(kProgram)).toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Error:
    // A Panel result also counts as a usage error here, reported with the parser's Error line.
    case CommandLine::Action::Panel:
        std::fprintf(stderr, "%s: %s\n", kProgram, cl.Error.toLocal8Bit().constData());
        return ToInt(ExitCode::Usage);
    case CommandLine::Action::ReadText:
        return ReadImageText(cl.ImageFile);
    case CommandLine::Action::Capture:
        break;
    }
    const CaptureRequest& request = cl.Request;

    // The running program does the work when there is one.
    int lockFd = -1;
    // If the lock is held, another instance exists and is asked first; when it does not answer,
    // the capture falls through to this process.
    if (!SingleInstance::TryAcquire(&lockFd)) {
        if (const std::optional<int> code = AskRunningProgram(request))
            return *code;
    } else if (lockFd >= 0) {
        ::close(lockFd); // not the program: a later start must find the lock free
    }

    if (request.Command == CaptureCommand::Scrolling) {
        if (!ScrollingCaptureAvailable())
            return Failed(QStringLiteral("滚动捕捉尚未提供"));
        // The scrolling capture lives in the panel: start the program, then ask it.
        QString why;
        // The display is checked before the program is started, since the panel it starts needs a
        // screen.
        if (!platform::DisplayReachable(&why))
            return Failed(why);
        if (!QProcess::startDetached(OwnProgram(), {QStringLiteral("-SILENT")}))
            return Failed(QStringLiteral("无法启动程序"));
        // It answers once its panel is up and listening.
        for (int waited = 0; waited < 10000; waited += 100) {
            if (const std::optional<int> code = AskRunningProgram(request))
                return *code;
            QThread::msleep(100);
        }
        return Failed(QStringLiteral("程序未能启动"));
    }

    QString why;
    // Checked before forking, so a missing display fails with a message rather than inside the
    // child.
    if (!platform::DisplayReachable(&why))
        return Failed(why);
    return CaptureHere(argc, argv, request);
}

} // namespace zc

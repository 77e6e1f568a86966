/*
 * Reads the program's arguments into a CommandLine, which holds help, version, an error, text
 * reading from an image file, or a capture request with its mode, destination and options.
 * ToArguments writes a request back as arguments of the same form. The two mode and destination
 * tables serve both directions, so a name added to a table is both parsed and written. HelpText
 * and VersionText give the texts printed for --help and --version.
 */
#include "app/CommandLine.h"

#include "codecs/ImageCodecs.h"

#include <QDir>
#include <QRegularExpression>

#ifndef ZC_VERSION
// Used when the build defines no version.
#define ZC_VERSION "0"
#endif

namespace zc {
namespace {

struct ModeRow {
    const char* name;
    CaptureCommand command;
    CaptureArea area;
};

// "full" and "monitor" both take the full screen and differ only in area; region captures are not
// listed here and are read and written apart.
constexpr ModeRow kModes[] = {
    {"full", CaptureCommand::FullScreen, CaptureArea::Desktop},
    {"monitor", CaptureCommand::FullScreen, CaptureArea::Command},
    {"active", CaptureCommand::ActiveWindow, CaptureArea::Command},
    {"window", CaptureCommand::WindowObject, CaptureArea::Command},
    {"rect", CaptureCommand::Rectangle, CaptureArea::Command},
    {"freehand", CaptureCommand::Freehand, CaptureArea::Command},
    {"scrolling", CaptureCommand::Scrolling, CaptureArea::Command},
};

struct DestinationRow {
    const char* name;
    RequestDestination destination;
};

// "file" means auto-save by the settings; "file:path" is read separately as the File destination.
constexpr DestinationRow kDestinations[] = {
    {"editor", RequestDestination::Editor}, {"clipboard", RequestDestination::Clipboard},
    {"file", RequestDestination::AutoSave}, {"print", RequestDestination::Printer},
    {"text", RequestDestination::Text},
};

// Coordinates and sizes far beyond any desktop are refused before they can overflow.
constexpr int kMaxCoordinate = 1000000;

// Example: "10,-20,300,200" gives QRect(10, -20, 300, 200). A minus sign on the width does not
// match the pattern, a width of 0 is refused, and seven digits fit an int, so the bound check
// comes after toInt.
bool ReadRegion(const QString& text, QRect* region) {
    static const QRegularExpression form(QStringLiteral("^(-?\\d{1,7}),(-?\\d{1,7}),(\\d{1,7}),(\\d{1,7})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    const int x = m.captured(1).toInt(), y = m.captured(2).toInt();
    const int w = m.captured(3).toInt(), h = m.captured(4).toInt();
    if (w < 1 || h < 1 || w > kMaxCoordinate || h > kMaxCoordinate || qAbs(x) > kMaxCoordinate ||
        qAbs(y) > kMaxCoordinate)
        return false;
    *region = QRect(x, y, w, h);
    return true;
}

// Returns an empty string when no row has this command and area pair.
QString ModeText(const CaptureRequest& r) {
    if (r.Area == CaptureArea::Region)
        return QStringLiteral("region:%1,%2,%3,%4")
            .arg(r.Region.x())
            .arg(r.Region.y())
            .arg(r.Region.width())
            .arg(r.Region.height());
    for (const ModeRow& m : kModes)
        if (m.command == r.Command && m.area == r.Area)
            return QString::fromLatin1(m.name);
    return {};
}

CommandLine Fail(const QString& why) {
    CommandLine out;
    out.What = CommandLine::Action::Error;
    out.Error = why;
    return out;
}

} // namespace

// Only arguments that start with "--", or that are exactly "-h", count, so "-SILENT" or no
// arguments at all start the panel.
bool IsCommandLineRequest(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a.startsWith(QLatin1String("--")) || a == QLatin1String("-h"))
            return true;
    return false;
}

CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingFolder,
                             const QString& home) {
    CommandLine out;
    // Panel-start arguments return out untouched.
    if (!IsCommandLineRequest(arguments))
        return out;
    CaptureRequest& r = out.Request;
    bool mode = false, captureOption = false;
    // When an option repeats, it overwrites the request's field, so the last one wins.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString option = arguments[i];
        QString value;
        bool hasValue = false;
        // "--to=file:a.png" as well as "--to file:a.png".
        if (option.startsWith(QLatin1String("--")) && option.contains(QLatin1Char('='))) {
            // Splits at the first '=' only: "--to=file:a=b.png" gives the value "file:a=b.png".
            value = option.section(QLatin1Char('='), 1);
            option = option.section(QLatin1Char('='), 0, 0);
            hasValue = true;
        }
        // Takes the next argument even if it looks like an option, so in "--to --delay" the value
        // is "--delay", which is then refused as an unknown destination.
        const auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= arguments.size())
                return false;
            value = arguments[++i];
            return true;
        };
        // False only in the "=" form: "--help=x" fails.
        const auto noValue = [&] { return !hasValue; };
        // Help and version return at once, so later arguments go unchecked.
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            if (!noValue())
                return Fail(QStringLiteral("%1 不带参数").arg(option));
            out.What = CommandLine::Action::Help;
            return out;
        }
        if (option == QLatin1String("--version")) {
            if (!noValue())
                return Fail(QStringLiteral("%1 不带参数").arg(option));
            out.What = CommandLine::Action::Version;
            return out;
        }
        if (option == QLatin1String("--capture")) {
            if (!takeValue())
                return Fail(QStringLiteral("--capture 缺少捕捉方式"));
            bool known = false;
            if (value.startsWith(QLatin1String("region:"))) {
                if (!ReadRegion(value.mid(7), &r.Region))
                    return Fail(
                        QStringLiteral("区域格式错误: \"%1\"（应为 region:X,Y,宽,高，宽和高至少为 1）")
                            .arg(value));
                r.Command = CaptureCommand::FullScreen;
                r.Area = CaptureArea::Region;
                known = true;
            }
            // A "region:" value matches no name here, so known stays as the region branch set it.
            for (const ModeRow& m : kModes)
                if (value == QLatin1String(m.name)) {
                    r.Command = m.command;
                    r.Area = m.area;
                    known = true;
                }
            if (!known)
                return Fail(QStringLiteral("未知的捕捉方式: \"%1\"").arg(value));
            mode = true;
        } else if (option == QLatin1String("--to")) {
            if (!takeValue())
                return Fail(QStringLiteral("--to 缺少输出目标"));
            // Set before the value is checked; an unknown value fails anyway.
            captureOption = true;
            bool known = false;
            for (const DestinationRow& d : kDestinations)
                if (value == QLatin1String(d.name)) {
                    r.Destination = d.destination;
                    r.File.clear();
                    known = true;
                }
            // Plain "file" was matched in the loop above; only the prefixed form reaches this
            // branch.
            if (value.startsWith(QLatin1String("file:"))) {
                QString path = value.mid(5);
                if (path.isEmpty())
                    return Fail(QStringLiteral("file: 后缺少文件名"));
                // Example: "~/a.png" with home "/home/u" becomes "/home/u/a.png". Relative paths
                // resolve against workingFolder, and cleanPath folds ".." and duplicate slashes.
                if (path.startsWith(QLatin1String("~/")) && !home.isEmpty())
                    path = home + path.mid(1);
                path = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
                // A value ending in '/' names a folder; otherwise the extension has to name a type
                // that can be written.
                if (value.endsWith(QLatin1Char('/')) ||
                    codecs::WriteTypeForExtension(path) == codecs::FileType::Unknown)
                    return Fail(
                        QStringLiteral(
                            "无法从扩展名确定图像格式: \"%1\"（可用 .png .jpg .bmp .gif .tif .pdf 等）")
                            .arg(value.mid(5)));
                r.Destination = RequestDestination::File;
                r.File = path;
                known = true;
            }
            if (!known)
                return Fail(QStringLiteral("未知的输出目标: \"%1\"").arg(value));
        } else if (option == QLatin1String("--delay")) {
            if (!takeValue())
                return Fail(QStringLiteral("--delay 缺少秒数"));
            // At most five digits, so toInt cannot overflow; "-1" or "2.5" fails the pattern and
            // becomes -1, which the range check refuses.
            static const QRegularExpression digits(QStringLiteral("^\\d{1,5}$"));
            const int seconds = digits.match(value).hasMatch() ? value.toInt() : -1;
            if (seconds < 0 || seconds > kMaxDelaySeconds)
                return Fail(
                    QStringLiteral("延迟应为 0 到 %1 的整数秒: \"%2\"").arg(kMaxDelaySeconds).arg(value));
            r.DelaySeconds = seconds;
            captureOption = true;
        } else if (option == QLatin1String("--pointer") || option == QLatin1String("--no-pointer")) {
            if (!noValue())
                return Fail(QStringLiteral("%1 不带参数").arg(option));
            r.Pointer = option == QLatin1String("--pointer");
            captureOption = true;
        } else if (option == QLatin1String("--no-effects")) {
            if (!noValue())
                return Fail(QStringLiteral("%1 不带参数").arg(option));
            r.NoEffects = true;
            captureOption = true;
        } else if (option == QLatin1String("--ocr")) {
            // "--ocr=" leaves the value empty and fails here.
            if (!takeValue() || value.isEmpty())
                return Fail(QStringLiteral("--ocr 缺少图像文件"));
            QString path = value;
            if (path.startsWith(QLatin1String("~/")) && !home.isEmpty())
                path = home + path.mid(1);
            // Only resolved here; whether the file exists is not checked.
            out.ImageFile = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
        } else if (option == QLatin1String("--overwrite")) {
            if (!noValue())
                return Fail(QStringLiteral("%1 不带参数").arg(option));
            r.Overwrite = true;
            captureOption = true;
        } else {
            // Reports the argument as given, including any "=value" part.
            return Fail(QStringLiteral("未知的选项: \"%1\"（--help 列出全部选项）").arg(arguments[i]));
        }
    }
    // Reading text from a file excludes every capture option, --capture included.
    if (!out.ImageFile.isEmpty()) {
        if (mode || captureOption)
            return Fail(QStringLiteral("--ocr 不能与捕捉选项同用"));
        out.What = CommandLine::Action::ReadText;
        return out;
    }
    if (!mode)
        return Fail(captureOption ? QStringLiteral("缺少 --capture 捕捉方式")
                                  : QStringLiteral("未知的选项（--help 列出全部选项）"));
    out.What = CommandLine::Action::Capture;
    return out;
}

// Help, version and errors give false; a capture gives false for the clipboard, auto-save, file
// and printer destinations; every other case gives true.
bool MayRecognizeTextItself(const CommandLine& line) {
    switch (line.What) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
    case CommandLine::Action::Error:
        return false;
    case CommandLine::Action::Capture:
        switch (line.Request.Destination) {
        case RequestDestination::Clipboard:
        case RequestDestination::AutoSave:
        case RequestDestination::File:
        case RequestDestination::Printer:
            return false;
        default:
            return true;
        }
    default:
        return true;
    }
}

// Writes arguments that ParseCommandLine reads back into the same request. A command and area pair
// missing from kModes gives an empty mode, which the parser refuses as unknown.
QStringList ToArguments(const CaptureRequest& r) {
    QStringList out{QStringLiteral("--capture"), ModeText(r)};
    switch (r.Destination) {
    // Writes no --to.
    case RequestDestination::Settings:
        break;
    case RequestDestination::File:
        out << QStringLiteral("--to") << QStringLiteral("file:") + r.File;
        break;
    default:
        // AutoSave is written as "file" through this table.
        for (const DestinationRow& d : kDestinations)
            if (d.destination == r.Destination)
                out << QStringLiteral("--to") << QString::fromLatin1(d.name);
        break;
    }
    // Optional choices are written only when the request made them; a false Pointer writes
    // --no-pointer.
    if (r.DelaySeconds)
        out << QStringLiteral("--delay") << QString::number(*r.DelaySeconds);
    if (r.Pointer)
        out << (*r.Pointer ? QStringLiteral("--pointer") : QStringLiteral("--no-pointer"));
    if (r.NoEffects)
        out << QStringLiteral("--no-effects");
    if (r.Overwrite)
        out << QStringLiteral("--overwrite");
    return out;
}

// %1 is the program name and %2 the largest delay that --delay accepts.
QString HelpText(const QString& program) {
    return QStringLiteral(
               "用法: %1 --capture 方式 [--to 目标] [--delay 秒] [--pointer|--no-pointer] [--no-effects] "
               "[--overwrite]\n"
               "       %1 --ocr 图像文件       识别图像中的文字，输出到标准输出\n"
               "       %1 [-SILENT]            启动捕捉面板（已在运行时显示它）\n"
               "\n"
               "捕捉方式:\n"
               "  full                 整个桌面\n"
               "  monitor              鼠标所在的显示器\n"
               "  active               活动窗口\n"
               "  window               选择窗口 / 对象\n"
               "  rect                 选择矩形区域\n"
               "  freehand             手绘区域\n"
               "  scrolling            滚动窗口\n"
               "  region:X,Y,宽,高     屏幕上的这个矩形\n"
               "\n"
               "输出目标（默认: 设置中的输出）:\n"
               "  editor               编辑器\n"
               "  clipboard            剪贴板（程序未运行时，本进程保留图像直到其他程序占用剪贴板）\n"
               "  file                 自动保存（设置中的文件夹、文件名模板和格式）\n"
               "  file:路径            此文件，格式取自扩展名；已有同名文件时另起名 \"名称 (2).png\"…\n"
               "  print                打印机\n"
               "  text                 识别出的文字到剪贴板，并输出到标准输出\n"
               "\n"
               "选项:\n"
               "  --delay 秒           捕捉前等待（0 到 %2）\n"
               "  --pointer            包括鼠标指针\n"
               "  --no-pointer         不包括鼠标指针\n"
               "  --no-effects         不加边缘效果、水印和题注\n"
               "  --overwrite          file:路径 覆盖已有的文件\n"
               "  --help               显示此帮助\n"
               "  --version            显示版本\n"
               "\n"
               "写入的文件的完整路径输出到标准输出。\n"
               "退出码: 0 已送达，1 已取消，2 参数错误，4 未能送达或无法连接显示。\n")
        .arg(program)
        .arg(kMaxDelaySeconds);
}

QString VersionText() {
    return QStringLiteral("zembrite-capture %1\n").arg(QStringLiteral(ZC_VERSION));
}

} // namespace zc

// The program driven from a shell: command lines and what they leave behind (exit code,
// the path on stdout, the file's pixels, the clipboard), once with no program running and
// once passed to a running one over its socket.
#include "app/CommandTable.h"
#include "settings/UProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/DesktopTools.h"

using namespace zc::fixtures;

namespace {

// code stays −1 unless the process exited normally; out and err are trimmed of surrounding
// whitespace.
struct Outcome {
    int code = -1;
    QString out, err;
};

// Each test gets its own temporary folder holding the working directory, the settings and the
// program's environment. A random pattern is painted on the root window so that captured pixels
// can be compared with their source.
class CommandLineX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(qgetenv("DISPLAY"), QByteArray()) << "needs an X display";
        ASSERT_TRUE(dir.isValid());
        // Relative file: targets land in work, because every run uses it as its working directory.
        QDir().mkpath(dir.filePath("work"));
        env = PrivateProgramEnvironment(dir.path());
        // Sound, notification, pointer, effects and caption are switched off so that a capture's
        // pixels equal the pattern's exactly; the settings are written before any program run.
        zc::TProgramSettings s(96);
        s.AudioNotification = false;
        s.ShowNotification = false;
        s.DisplayMouseCursor = false;
        s.UseEffects = false;
        s.UseCaption = false;
        s.CaptureDestination = 1;
        ASSERT_TRUE(zc::WriteSettingsFile(s, dir.filePath("config/Zembrite/QVX")));
        ShowPattern();
    }
    // Editors that kept an undelivered capture: ours to end.
    static void CloseEditors() {
        // Each visible window of class zembrite-capture is found with xdotool and its process
        // killed, then the call waits up to 5 seconds for all of them to be gone. A window whose
        // process id can't be read is skipped.
        for (const QString& w : Visible({"--classname", "^zembrite-capture$"})) {
            const QString pid = RunTool("xdotool", {"getwindowpid", w});
            if (!pid.isEmpty())
                RunTool("kill", {pid});
        }
        EXPECT_TRUE(WaitFor([] { return Visible({"--classname", "^zembrite-capture$"}).isEmpty(); }, 5000));
    }
    void TearDown() override {
        CloseEditors();
        // Putting text on the clipboard takes it from any process still serving a capture, so that
        // process can exit.
        RunTool("sh", {"-c", "echo x | xclip -selection clipboard -i"});
        // The running program is asked to terminate and is killed only if it hasn't finished
        // within 5 seconds.
        if (instance && instance->state() != QProcess::NotRunning) {
            instance->terminate();
            if (!instance->waitForFinished(5000))
                instance->kill();
            instance->waitForFinished(5000);
        }
    }
    // A noisy picture on the root window, so every pixel of a grab says where it came from.
    void ShowPattern() {
        pattern = QImage(1920, 1080, QImage::Format_RGB32);
        // A fixed seed gives the same pattern on every run; each pixel is opaque with random RGB
        // bits.
        QRandomGenerator random(29);
        for (int y = 0; y < pattern.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(pattern.scanLine(y));
            for (int x = 0; x < pattern.width(); ++x)
                line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
        const QString file = dir.filePath("pattern.png");
        ASSERT_TRUE(pattern.save(file));
        // ImageMagick's display paints the file onto the root window. The wait compares only the
        // top-left 64 by 64 block, for up to 10 seconds, and the failure message compares the
        // whole screen.
        RunTool("display", {"-window", "root", file});
        ASSERT_TRUE(WaitFor(
            [&] { return Mismatch(Screen().copy(0, 0, 64, 64), pattern.copy(0, 0, 64, 64)).empty(); }, 10000))
            << "the pattern did not reach the screen: " << Mismatch(Screen(), pattern);
    }
    // Where two pictures first differ; empty when their pixels are the same.
    static std::string Mismatch(const QImage& a, const QImage& b) {
        // Alpha is ignored by masking to the low 24 bits; pixels are scanned row by row, so the
        // difference reported is the topmost, then the leftmost.
        if (a.size() != b.size())
            return "sizes differ";
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff))
                    return QStringLiteral("at %1,%2: %3 against %4 (%5, %6)")
                        .arg(x)
                        .arg(y)
                        .arg(a.pixel(x, y), 0, 16)
                        .arg(b.pixel(x, y), 0, 16)
                        .arg(a.format())
                        .arg(b.format())
                        .toStdString();
        return {};
    }
    static QImage Screen() {
        QProcess p;
        // ImageMagick's import writes the root window as PNG to stdout; if it fails the result is
        // a null image, which then fails Mismatch on size.
        p.start("import", {"-window", "root", "png:-"});
        p.waitForFinished(10000);
        return QImage::fromData(p.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    }
    Outcome Run(const QStringList& args, const QProcessEnvironment* other = nullptr) {
        QProcess p;
        // other replaces the whole environment, which the display tests use to remove or change
        // DISPLAY.
        p.setProcessEnvironment(other ? *other : env);
        p.setWorkingDirectory(dir.filePath("work"));
        p.start(QStringLiteral(ZC_PROGRAM), args);
        EXPECT_TRUE(p.waitForStarted(5000));
        EXPECT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
        Outcome o;
        // A crash or kill reads as −1, so it never passes for a real exit code.
        o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        o.err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return o;
    }
    void StartInstance() {
        instance = std::make_unique<QProcess>();
        instance->setProcessEnvironment(env);
        // The instance's stderr goes to the test's own output. The instance counts as ready once
        // its local socket under run/Grablet accepts a connection, tried in 200 ms attempts.
        instance->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        instance->start(QStringLiteral(ZC_PROGRAM), {"-SILENT"});
        ASSERT_TRUE(instance->waitForStarted(5000));
        ASSERT_TRUE(WaitFor([&] {
            QLocalSocket s;
            s.connectToServer(dir.filePath("run/Grablet"));
            const bool ok = s.waitForConnected(200);
            s.abort();
            return ok;
        }));
    }
    // Absolute path of a name under work, which is the form the program prints on stdout.
    QString Work(const QString& name) const { return dir.filePath("work/" + name); }
    static QImage Read(const QString& file) { return QImage(file).convertToFormat(QImage::Format_RGB32); }

    // The table both ways of running share: command line → exit code, and what it left.
    void RunTable(const char* how) {
        // Shared by both tests, so what it leaves behind (files in work, an editor holding a
        // capture) is still there for the caller's later checks.
        SCOPED_TRACE(how);
        const QRect region(10, 20, 300, 200);
        // With effects off, the written file must equal the pattern cropped to the same rectangle,
        // and stdout must be the absolute path in work.
        const Outcome shot = Run({"--capture", "region:10,20,300,200", "--to", "file:shot.png"});
        EXPECT_EQ(shot.code, 0) << shot.err.toStdString();
        EXPECT_EQ(shot.out, Work("shot.png"));
        EXPECT_EQ(Mismatch(Read(Work("shot.png")), pattern.copy(region)), "")
            << "exactly the pixels of the region";

        // The name is taken: the new file gets " (2)", the old one stays as it was.
        const QByteArray before = [&] {
            QFile f(Work("shot.png"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const Outcome again = Run({"--capture", "region:0,0,40,30", "--to", "file:shot.png"});
        EXPECT_EQ(again.code, 0);
        EXPECT_EQ(again.out, Work("shot (2).png"));
        QFile kept(Work("shot.png"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), before);
        // With --overwrite the same name is reused, and its content becomes the new 40 by 30
        // region.
        const Outcome replaced =
            Run({"--capture", "region:0,0,40,30", "--to", "file:shot.png", "--overwrite"});
        EXPECT_EQ(replaced.code, 0);
        EXPECT_EQ(replaced.out, Work("shot.png"));
        EXPECT_EQ(Mismatch(Read(Work("shot.png")), pattern.copy(0, 0, 40, 30)), "");

        // One argument each, never a shell: spaces, quotes and metacharacters stay in the name.
        QDir().mkpath(Work("a b"));
        // The folder a b is made first because the name includes it; no file named pwned appearing
        // shows the $(...) part never ran.
        const QString odd = "a b/it's \"q\" $(touch pwned);`x`&.png";
        const Outcome quoted = Run({"--capture", "region:5,5,8,8", "--to", "file:" + odd});
        EXPECT_EQ(quoted.code, 0) << quoted.err.toStdString();
        EXPECT_EQ(quoted.out, Work(odd));
        EXPECT_EQ(Mismatch(Read(Work(odd)), pattern.copy(5, 5, 8, 8)), "");
        EXPECT_FALSE(QFileInfo::exists(Work("pwned")));

        // BMP is lossless, so the whole screen must match the whole pattern.
        const Outcome full = Run({"--capture", "full", "--to", "file:full.bmp"});
        EXPECT_EQ(full.code, 0);
        EXPECT_EQ(Mismatch(Read(Work("full.bmp")), pattern), "");
        const Outcome monitor = Run({"--capture", "monitor", "--no-pointer", "--to", "file:m.jpg"});
        EXPECT_EQ(monitor.code, 0);
        // JPEG is lossy, so only the size is checked; 1920 by 1080 is both the pattern's and the
        // screen's size.
        EXPECT_EQ(QImage(Work("m.jpg")).size(), QSize(1920, 1080));

        // The clipboard holds a picture of the region's size.
        const Outcome clip = Run({"--capture", "region:100,100,64,48", "--to", "clipboard"});
        EXPECT_EQ(clip.code, 0) << clip.err.toStdString();
        QImage copied;
        // The clipboard is polled for up to 5 seconds, asking xclip for image/png and decoding the
        // bytes it returns.
        EXPECT_TRUE(WaitFor(
            [&] {
                copied = QImage::fromData(
                    RunToolBytes("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}), "PNG");
                return !copied.isNull();
            },
            5000));
        EXPECT_EQ(Mismatch(copied.convertToFormat(QImage::Format_RGB32), pattern.copy(100, 100, 64, 48)), "");

        // Exit code 2 covers malformed requests: three numbers, a zero width, non-numbers, a
        // region running past the 1920-pixel screen (1900 + 300 = 2200), a negative x, an unknown
        // option, a missing value and an unknown extension. Code 4 covers a target that can't be
        // written.
        struct Case {
            QStringList args;
            int code;
        } refused[] = {
            {{"--capture", "region:1,2,3"}, 2},
            {{"--capture", "region:0,0,0,5", "--to", "file:z.png"}, 2},
            {{"--capture", "region:a,b,c,d"}, 2},
            {{"--capture", "region:1900,20,300,200", "--to", "file:z.png"}, 2},
            {{"--capture", "region:-5,0,10,10", "--to", "file:z.png"}, 2},
            {{"--capture", "full", "--frobnicate"}, 2},
            {{"--capture"}, 2},
            {{"--capture", "full", "--to", "file:z.xyz"}, 2},
            // An unwritable folder first: with a running program, its editor then holds that
            // capture, and the next request is refused as busy (also 4).
            {{"--capture", "full", "--to", "file:/proc/z.png"}, 4},
            {{"--capture", "full", "--to", "file:/proc/no-such-folder/z.png"}, 4},
        };
        for (const Case& c : refused) {
            const Outcome o = Run(c.args);
            EXPECT_EQ(o.code, c.code) << c.args.join(' ').toStdString();
            EXPECT_TRUE(o.out.isEmpty()) << c.args.join(' ').toStdString();
            EXPECT_FALSE(o.err.isEmpty()) << c.args.join(' ').toStdString();
            // Every refusal prints nothing on stdout and exactly one line on stderr, with any
            // final newline already trimmed.
            EXPECT_EQ(o.err.count('\n'), 0) << "one line: " << o.err.toStdString();
        }
        // None of the refused requests may have written z.png.
        EXPECT_FALSE(QFileInfo::exists(Work("z.png")));
        // The undelivered capture is kept in an editor.
        EXPECT_TRUE(WaitFor([] { return !Visible({"--name", "^Zembrite 编辑器$"}).isEmpty(); }, 10000));
    }
    // Returns the raw stdout bytes, so binary output such as PNG data can be decoded.
    static QByteArray RunToolBytes(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(5000);
        return p.readAllStandardOutput();
    }

    // Holds work, config and run, and is removed together with the fixture.
    QTemporaryDir dir;
    QProcessEnvironment env;
    QImage pattern;
    // Null unless StartInstance ran; TearDown stops it only while it is still running.
    std::unique_ptr<QProcess> instance;
};

} // namespace

// Runs the table with each command line as its own process. It then checks how long the clipboard
// server lives, help and version, the no-display refusals, the effects and the scrolling capture.
TEST_F(CommandLineX11Test, WithoutARunningProgram) {
    RunTable("standalone");
    // The clipboard's copy is served until another program takes the clipboard.
    const auto servers = [] { return RunTool("pgrep", {"-f", "--", "--to clipboard"}); };
    EXPECT_TRUE(WaitFor([&] { return !servers().isEmpty(); }, 2000)) << "nobody serves the clipboard";
    RunTool("sh", {"-c", "echo taken | xclip -selection clipboard -i"});
    EXPECT_TRUE(WaitFor([&] { return servers().isEmpty(); }, 5000)) << "still serving after losing it";

    // Help, version, and a clear word when there is no display.
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("--capture"));
    EXPECT_EQ(Run({"--version"}).code, 0);
    QProcessEnvironment noDisplay = env;
    noDisplay.remove("DISPLAY");
    // No DISPLAY at all and an unreachable display both end in exit code 4, with nothing written.
    const Outcome none = Run({"--capture", "full", "--to", "file:n.png"}, &noDisplay);
    EXPECT_EQ(none.code, 4);
    EXPECT_FALSE(none.err.isEmpty());
    noDisplay.insert("DISPLAY", ":4999");
    EXPECT_EQ(Run({"--capture", "full", "--to", "file:n.png"}, &noDisplay).code, 4);
    // The edge effects of the settings apply, unless --no-effects says otherwise.
    CloseEditors();
    // Only the drop shadow is on, so a shadowed 70-pixel region comes out wider, while
    // --no-effects gives back the plain pixels.
    zc::TProgramSettings s(96);
    s.AudioNotification = s.ShowNotification = s.DisplayMouseCursor = s.UseCaption = false;
    s.UseEffects = s.UseDropShadow = true;
    s.UseTornEdge = s.UseWatermark = false;
    ASSERT_TRUE(zc::WriteSettingsFile(s, dir.filePath("config/Zembrite/QVX")));
    EXPECT_EQ(Run({"--capture", "region:50,60,70,80", "--to", "file:shadow.png"}).code, 0);
    EXPECT_GT(QImage(Work("shadow.png")).width(), 70) << "the shadow widens the picture";
    EXPECT_EQ(Run({"--capture", "region:50,60,70,80", "--no-effects", "--to", "file:plain.png"}).code, 0);
    EXPECT_EQ(Mismatch(Read(Work("plain.png")), pattern.copy(50, 60, 70, 80)), "");

    // Where scrolling capture exists this check is skipped; otherwise the request must fail with
    // 4.
    if (!zc::ScrollingCaptureAvailable()) {
        EXPECT_EQ(Run({"--capture", "scrolling", "--to", "file:n.png"}).code, 4);
    }
    EXPECT_FALSE(QFileInfo::exists(Work("n.png")));
}

// Starts the program in the background with -SILENT and sends every request through it: bad frames
// on its socket, cancelled interactive captures, then the shared table and a busy refusal.
TEST_F(CommandLineX11Test, PassedToTheRunningProgram) {
    StartInstance();
    // Garbage and an oversized frame on the socket change nothing.
    QLocalSocket garbage, oversized;
    for (QLocalSocket* s : {&garbage, &oversized}) {
        s->connectToServer(dir.filePath("run/Grablet"));
        ASSERT_TRUE(s->waitForConnected(2000));
    }
    garbage.write("ZCRQ\x00\x00\x00\x05hello", 13);
    oversized.write(QByteArray("ZCRQ\x7f\xff\xff\xff", 8) + QByteArray(100000, 'x'));
    garbage.flush();
    oversized.flush();
    // Only the garbage connection is awaited: the program closes it, and the later requests show
    // it still serves.
    EXPECT_TRUE(WaitFor([&] {
        garbage.waitForReadyRead(10);
        return garbage.state() == QLocalSocket::UnconnectedState;
    }));

    // Esc in the overlay: cancelled; the scrolling capture's window choice too.
    for (const char* mode : {"rect", "scrolling"}) {
        QProcess rect;
        rect.setProcessEnvironment(env);
        rect.start(QStringLiteral(ZC_PROGRAM), {"--capture", mode, "--to", "file:never.png"});
        ASSERT_TRUE(rect.waitForStarted(5000));
        // Escape is sent over and over, each time followed by a 300 ms wait for exit, until the
        // run ends or 20 seconds pass; a cancelled capture exits with 1 and writes nothing.
        EXPECT_TRUE(WaitFor(
            [&] {
                if (rect.state() == QProcess::NotRunning)
                    return true;
                RunTool("xdotool", {"key", "Escape"});
                return rect.waitForFinished(300);
            },
            20000));
        EXPECT_EQ(rect.exitCode(), 1) << mode;
    }
    EXPECT_FALSE(QFileInfo::exists(Work("never.png")));

    RunTable("through the running program");
    // The program is still running after everything the table sent it.
    EXPECT_EQ(instance->state(), QProcess::Running);
    // While its editor holds the undelivered capture, the program says it is busy.
    const Outcome busy = Run({"--capture", "full", "--to", "file:busy.png"});
    EXPECT_EQ(busy.code, 4);
    EXPECT_FALSE(QFileInfo::exists(Work("busy.png")));
}

// The text of a region of the screen to the clipboard and stdout, and the text of an image
// file; a file that cannot be read says so.
TEST_F(CommandLineX11Test, TextFromTheScreenAndFromAFile) {
    // Needs the simplified-Chinese Tesseract model; without it the test is skipped.
    if (!QFileInfo::exists("/usr/share/tesseract-ocr/5/tessdata/chi_sim.traineddata"))
        GTEST_SKIP() << "no recognition models";
    const QString file = dir.filePath("text.png");
    // ImageMagick draws mixed Chinese and Latin text on a white 1920 by 1080 picture. The picture
    // is shown on the root window and waited for in its top-left 400 by 60 block.
    RunTool("convert", {"-size", "1920x1080", "xc:white", "-font",
                        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "-pointsize", "16", "-fill",
                        "black", "-draw", "text 20,40 '屏幕上的文字 text on screen'", file});
    const QImage shown(file);
    ASSERT_FALSE(shown.isNull());
    RunTool("display", {"-window", "root", file});
    ASSERT_TRUE(WaitFor(
        [&] { return Mismatch(Screen().copy(0, 0, 400, 60), shown.copy(0, 0, 400, 60)).empty(); }, 10000));
    const QString expected = QStringLiteral("屏幕上的文字 text on screen");
    // The recognised text must come out exactly, both on stdout and on the clipboard.
    const Outcome text = Run({"--capture", "region:0,0,600,80", "--no-effects", "--to", "text"});
    EXPECT_EQ(text.code, 0) << text.err.toStdString();
    EXPECT_EQ(text.out, expected);
    EXPECT_EQ(RunTool("xclip", {"-selection", "clipboard", "-o"}).trimmed(), expected);
    RunTool("sh", {"-c", "echo taken | xclip -selection clipboard -i"}); // lets the serving process go

    // --ocr reads text from an image file instead of the screen; a file that doesn't exist ends
    // with code 4 and a message.
    const Outcome fromFile = Run({"--ocr", file});
    EXPECT_EQ(fromFile.code, 0) << fromFile.err.toStdString();
    EXPECT_EQ(fromFile.out, expected);
    const Outcome missing = Run({"--ocr", dir.filePath("missing.png")});
    EXPECT_EQ(missing.code, 4);
    EXPECT_FALSE(missing.err.isEmpty());
}

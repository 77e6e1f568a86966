// Runs the real program on the test display: one instance per user, the silent start,
// the messages a second process may send, and the end of the session.
#include "settings/UProgramSettings.h"
#include "tools/ColorPickerShowLayout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalSocket>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "common/DesktopTools.h"
#include "fixtures-app/ScrollContent.h"

using namespace zc::fixtures;

namespace {

// Fixture that starts the real program in an environment rooted in a temporary directory, so its
// socket (under run/) and its settings (under config/) stay apart from the user's and from other
// tests. Every process started through Start is stopped in TearDown.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test drives real windows with xdotool and xwininfo, so it cannot run without an X
        // server.
        ASSERT_NE(qgetenv("DISPLAY"), QByteArray()) << "needs an X display";
        ASSERT_TRUE(dir.isValid());
        env = PrivateProgramEnvironment(dir.path());
        // Tests count the panels on the whole display, so a panel left over from an earlier test
        // would make every count wrong.
        ASSERT_TRUE(VisiblePanels().isEmpty()) << "a panel from another test is still on the display";
    }
    // Asks each process still running to stop, and kills it only if it has not ended within five
    // seconds. This keeps later tests from seeing a stray panel.
    void TearDown() override {
        for (auto& p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
        }
    }
    // The QProcess objects are held by unique_ptr, so the pointer returned stays valid when the
    // vector grows. Ownership stays with the fixture, and callers must not delete it.
    QProcess* Start(const QStringList& args) {
        processes.push_back(std::make_unique<QProcess>());
        QProcess* p = processes.back().get();
        p->setProcessEnvironment(env);
        // The program's error output goes straight to the test's own, so its messages show up next
        // to a failing expectation.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(ZC_PROGRAM), args);
        // A failed start is recorded, but the pointer is still returned. Later waits on it then
        // fail instead of crashing.
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    // Writes a settings file for the program to start with.
    void StoreSettings(void (*change)(zc::TProgramSettings&)) {
        // Starts from the settings a fresh TProgramSettings(96) holds, so change only has to set
        // the fields a test cares about.
        zc::TProgramSettings s(96);
        change(s);
        // The folder is created first so the write has somewhere to go. Without StoreSettings, a
        // test leaves it to the program to create.
        QDir().mkpath(dir.filePath("config/Zembrite/QVX"));
        ASSERT_TRUE(zc::WriteSettingsFile(s, dir.filePath("config/Zembrite/QVX")));
    }
    QString SocketPath() const { return dir.filePath("run/Grablet"); }
    // The first instance is ready once its socket takes connections.
    bool WaitListening() {
        // Each attempt connects and drops the connection at once. A probe does not stay connected
        // and count as a client the program must serve.
        return WaitFor([&] {
            QLocalSocket s;
            s.connectToServer(SocketPath());
            const bool ok = s.waitForConnected(200);
            s.abort();
            return ok;
        });
    }

    // The panel's place and size as the display has them.
    static QRect PanelGeometry(const QString& window) {
        // Reads xdotool's text form, such as "Position: X,Y (screen: 0)" and "Geometry: WxH". A
        // field that cannot be parsed turns into 0.
        const QString g = RunTool("xdotool", {"getwindowgeometry", window});
        const QString at = g.section("Position: ", 1).section(' ', 0, 0);
        const QString size = g.section("Geometry: ", 1).section('\n', 0, 0).trimmed();
        return {at.section(',', 0, 0).toInt(), at.section(',', 1, 1).toInt(), size.section('x', 0, 0).toInt(),
                size.section('x', 1, 1).toInt()};
    }
    // Grabs the whole root window as PNG through ImageMagick's import. If the tool fails or times
    // out, the returned image is null.
    static QImage Screen() {
        QProcess p;
        p.start("import", {"-window", "root", "png:-"});
        p.waitForFinished(10000);
        return QImage::fromData(p.readAllStandardOutput(), "PNG");
    }

    // Holds the private environment's files. It is removed when the fixture is destroyed.
    QTemporaryDir dir;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> processes;
};

} // namespace

TEST_F(ProgramTest, SecondStartShowsTheHiddenPanelAndExits) {
    // With -SILENT the first instance starts without showing the panel, which lets the test see
    // that the second start is what shows it.
    QProcess* first = Start({"-SILENT"});
    ASSERT_TRUE(WaitListening());
    QThread::msleep(300); // past the silent start's own timer
    EXPECT_TRUE(VisiblePanels().isEmpty());

    // A start with no arguments reaches the running instance through its socket and then ends with
    // code 0, instead of opening a second panel.
    QProcess* second = Start({});
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
    // The first instance must outlive the second, since it is the one now showing the panel.
    EXPECT_EQ(first->state(), QProcess::Running);

    // A further start while the panel shows: it still exits, and nothing changes.
    QProcess* third = Start({"-SILENT"});
    // The third start ends, and the count stays at one, so it did not add a panel or hide the
    // shown one.
    ASSERT_TRUE(third->waitForFinished(5000));
    EXPECT_EQ(VisiblePanels().size(), 1);
}

TEST_F(ProgramTest, SilentOnlyAsTheFirstArgument) {
    // Each case lists arguments and whether the panel should show. Lower and mixed case "-silent"
    // still hide it, while "-SILENT" given second does not.
    struct Case {
        QStringList args;
        bool visible;
    } cases[] = {{{"-silent"}, false}, {{"-SiLeNt"}, false}, {{"other", "-SILENT"}, true}};
    for (const Case& c : cases) {
        QProcess* p = Start(c.args);
        // Each case waits for its own instance's socket, because the previous one was stopped at
        // the end of the last loop.
        ASSERT_TRUE(WaitListening());
        if (c.visible) {
            EXPECT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }))
                << c.args.join(' ').toStdString();
        } else {
            // A hidden panel gives no event to wait for, so the test waits a fixed half second
            // before checking that nothing appeared.
            QThread::msleep(500);
            EXPECT_TRUE(VisiblePanels().isEmpty()) << c.args.join(' ').toStdString();
        }
        // The instance is stopped and its panel must be gone before the next case starts, or the
        // next count would include it.
        p->terminate();
        ASSERT_TRUE(p->waitForFinished(5000));
        EXPECT_TRUE(WaitFor([] { return VisiblePanels().isEmpty(); }));
    }
}

TEST_F(ProgramTest, ForeignMessagesAreIgnoredWithoutBlocking) {
    QProcess* first = Start({"-SILENT"});
    ASSERT_TRUE(WaitListening());

    // Four clients that break the protocol in different ways: wrong text, too much data, a message
    // left unfinished, and text sent without a terminating NUL followed by a disconnect.
    QLocalSocket garbage, oversized, partial, noNul;
    for (QLocalSocket* s : {&garbage, &oversized, &partial, &noNul}) {
        s->connectToServer(SocketPath());
        ASSERT_TRUE(s->waitForConnected(2000));
    }
    garbage.write("hello there!");
    oversized.write(QByteArray(100000, 'x'));
    partial.write("Show"); // and then says nothing more
    noNul.write("Show Me");
    for (QLocalSocket* s : {&garbage, &oversized, &partial, &noNul})
        s->flush();
    // noNul closes its own end, so the program sees end of input after a message that never ended.
    noNul.disconnectFromServer();
    QThread::msleep(300);
    // None of these messages may show the panel.
    EXPECT_TRUE(VisiblePanels().isEmpty());
    // The ones that broke the rules were cut off.
    EXPECT_TRUE(WaitFor(
        [&] {
            // The short wait lets the socket handle the server's disconnect, so its state can
            // change to unconnected while the loop polls.
            garbage.waitForReadyRead(10);
            return garbage.state() == QLocalSocket::UnconnectedState;
        },
        3000));

    // The panel still answers at once, while the partial client keeps its connection.
    QProcess* second = Start({});
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(ProgramTest, SocketIsTheUsersOwn) {
    Start({"-SILENT"});
    ASSERT_TRUE(WaitListening());
    struct stat st {};
    // stat follows the path of the socket file, so this checks the file's own type, mode and
    // owner.
    ASSERT_EQ(::stat(QFile::encodeName(SocketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // No bits for group or others, such as read or write, may be set on the socket. The mode is
    // printed in octal if this fails.
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
    EXPECT_EQ(st.st_uid, ::getuid());

    // Only root can switch to another uid in the child, so without root the rest of the test is
    // skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "connecting as another user needs root";
    // Another user cannot connect.
    const QByteArray path = QFile::encodeName(SocketPath());
    // The child drops to uid and gid 65534 and tries the socket by raw syscalls. Its exit code
    // carries the result: 0 for refused, 1 for connected, 3 if it could not switch users.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is set before the user, since after setuid drops root the setgid call would
        // fail.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            _exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // addr was zero-filled and at most size-1 bytes are copied, so sun_path always ends with a
        // NUL.
        std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
        _exit(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // An exit of 3 (the switch failed) also fails this check, as does 1.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another user could connect";
}

TEST_F(ProgramTest, SigtermSavesOnceWithThePanelsPlaceAndExitsCleanly) {
    // Started without -SILENT so the panel shows and has a place to save.
    QProcess* p = Start({});
    ASSERT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
    const QString window = VisiblePanels().first();
    const QString geometry = RunTool("xdotool", {"getwindowgeometry", window});
    // "Position: X,Y (screen: 0)"
    const QString position = geometry.section("Position: ", 1).section(' ', 0, 0);
    const int x = position.section(',', 0, 0).toInt();
    const int y = position.section(',', 1, 1).toInt();

    const QString dataFolder = dir.filePath("config/Zembrite/QVX");
    ASSERT_TRUE(QFileInfo(dataFolder).isDir());
    // The watch is added only now, after the panel is up, so it records only what the program
    // writes while handling SIGTERM. IN_NONBLOCK lets the read loop below stop when no events
    // remain.
    const int inotify = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(::inotify_add_watch(inotify, QFile::encodeName(dataFolder).constData(),
                                  IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE),
              0);

    ::kill(pid_t(p->processId()), SIGTERM);
    ASSERT_TRUE(p->waitForFinished(10000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);

    int writes = 0;
    alignas(inotify_event) char buf[4096];
    // A nonblocking read returns -1 once the queue is drained, which ends the loop. Each buffer
    // may hold several events of varying length.
    for (ssize_t n; (n = ::read(inotify, buf, sizeof buf)) > 0;) {
        for (char* at = buf; at < buf + n;) {
            auto* ev = reinterpret_cast<inotify_event*>(at);
            // Only creating qvx.db or moving a file onto that name is counted, so a write through
            // a temporary file and rename counts once. IN_CLOSE_WRITE events are read but never
            // counted.
            if (ev->len && QByteArray(ev->name) == "qvx.db" && (ev->mask & (IN_CREATE | IN_MOVED_TO)))
                ++writes;
            // Each record is the fixed header plus len bytes of name, so this steps to the next
            // event.
            at += sizeof(inotify_event) + ev->len;
        }
    }
    ::close(inotify);
    EXPECT_EQ(writes, 1);

    QFile f(dataFolder + "/qvx.db");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved file must parse back. The position must match the one the display reported before
    // the signal, and the desktop size must be the 1920x1080 of the test display.
    auto s = zc::TProgramSettings::FromStream(f.readAll(), 96);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->LastMainX, x);
    EXPECT_EQ(s->LastMainY, y);
    EXPECT_EQ(s->LastDeskWidth, 1920);
    EXPECT_EQ(s->LastDeskHeight, 1080);
}

TEST_F(ProgramTest, DraggingTheTitleStripMovesThePanel) {
    Start({});
    ASSERT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
    const QString window = VisiblePanels().first();
    auto position = [&] {
        const QString g =
            RunTool("xdotool", {"getwindowgeometry", window}).section("Position: ", 1).section(' ', 0, 0);
        return QPoint(g.section(',', 0, 0).toInt(), g.section(',', 1, 1).toInt());
    };
    const QPoint start = position();
    // Presses 40 px right of and 10 px below the panel's corner, a point on the title strip.
    RunTool("xdotool", {"mousemove", QString::number(start.x() + 40), QString::number(start.y() + 10)});
    RunTool("xdotool", {"mousedown", "1"});
    // Four steps of -25 and +10 move the pointer 100 px left and 40 px down in all. For example, a
    // start of (800,200) presses at (840,210) and releases at (740,250).
    for (int step = 1; step <= 4; ++step)
        RunTool("xdotool", {"mousemove", QString::number(start.x() + 40 - 25 * step),
                            QString::number(start.y() + 10 + 10 * step)});
    RunTool("xdotool", {"mouseup", "1"});
    // The panel must follow the pointer by exactly that offset, (-100,40) from where it started.
    EXPECT_TRUE(WaitFor([&] { return position() == start + QPoint(-100, 40); }, 5000))
        << position().x() << "," << position().y();
}

TEST_F(ProgramTest, PrintScreenToTheClipboardHoldsTheMonitorWithoutThePanel) {
    // With these settings the picture is read back from the clipboard, and no sound plays during
    // the test.
    StoreSettings([](zc::TProgramSettings& s) {
        s.CaptureDestination = 1;
        s.AudioNotification = false;
    });
    // A solid root colour means any point not covered by another window has a known value.
    RunTool("xsetroot", {"-solid", "#336699"});
    Start({});
    ASSERT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
    const QString window = VisiblePanels().first();
    const QString g =
        RunTool("xdotool", {"getwindowgeometry", window}).section("Position: ", 1).section(' ', 0, 0);
    const QPoint panelAt(g.section(',', 0, 0).toInt(), g.section(',', 1, 1).toInt());

    // The key is sent to the whole display, so the program must catch it as a global hot key.
    RunTool("xdotool", {"key", "Print"});
    QImage image;
    ASSERT_TRUE(WaitFor(
        [&] {
            QProcess p;
            p.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
            p.waitForFinished(3000);
            image = QImage::fromData(p.readAllStandardOutput(), "PNG");
            return !image.isNull();
        },
        15000));
    // The clipboard image must cover the whole monitor, at 1920x1080.
    EXPECT_EQ(image.size(), QSize(1920, 1080));
    // Where the panel stood, the picture shows the desktop behind it.
    EXPECT_EQ(image.pixelColor(panelAt + QPoint(20, 10)), QColor("#336699"));
    EXPECT_EQ(image.pixelColor(panelAt + QPoint(150, 40)), QColor("#336699"));
    // The panel comes back afterwards.
    EXPECT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
}

TEST_F(ProgramTest, PanelWithEveryOptionalButtonStaysWhollyOnScreenAcrossARestart) {
    // Left edges remembered by a narrower panel at the right edge, and one far off the desktop.
    void (*const stores[])(zc::TProgramSettings&) = {
        [](zc::TProgramSettings& s) {
            s.IncludeFileOpen = s.IncludeMagnifier = s.IncludePicker = true;
            s.LastDeskWidth = 1920, s.LastDeskHeight = 1080, s.LastMainX = 1692, s.LastMainY = 150;
        },
        [](zc::TProgramSettings& s) {
            s.IncludeFileOpen = s.IncludeMagnifier = s.IncludePicker = true;
            s.LastDeskWidth = 1920, s.LastDeskHeight = 1080, s.LastMainX = 5000, s.LastMainY = -46;
        },
    };
    const QRect desktop(0, 0, 1920, 1080);
    for (auto* store : stores) {
        StoreSettings(store);
        // Run 0 starts from the stored place. terminate sends SIGTERM, which saves the place, so
        // run 1 starts from wherever run 0 put the panel.
        for (int run = 0; run < 2; ++run) {
            QProcess* p = Start({});
            ASSERT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
            const QString window = VisiblePanels().first();
            QRect panel;
            EXPECT_TRUE(WaitFor(
                [&] {
                    panel = PanelGeometry(window);
                    // Width 282 is the width the test expects with all three optional buttons. The
                    // whole rectangle must lie inside the desktop.
                    return panel.width() == 282 && desktop.contains(panel);
                },
                5000))
                << "run " << run << ": " << panel.x() << "," << panel.y() << " " << panel.width();
            // The close button's white cross is drawn at the strip's right end.
            const QRect close(panel.topLeft() + QPoint(260, 3), QSize(18, 18));
            int white = 0;
            EXPECT_TRUE(WaitFor(
                [&] {
                    const QImage screen = Screen();
                    white = 0;
                    for (int y = close.top(); y <= close.bottom(); ++y)
                        for (int x = close.left(); x <= close.right(); ++x)
                            white += screen.valid(x, y) && QColor(screen.pixel(x, y)).lightness() > 230;
                    return white >= 8;
                },
                5000))
                << "run " << run << ": " << white;
            // Stopping the program makes it save the place that run 1 then reads.
            p->terminate();
            ASSERT_TRUE(p->waitForFinished(10000));
            EXPECT_TRUE(WaitFor([] { return VisiblePanels().isEmpty(); }));
        }
    }
}

// Ticked in the settings dialog while the panel stands at the right edge: the wider panel
// moves left to stay whole, and saving the settings does not take the old place back.
TEST_F(ProgramTest, TickingTheOptionalButtonsKeepsAPanelAtTheEdgeOnScreen) {
    StoreSettings([](zc::TProgramSettings& s) {
        // At 1700 the panel without the optional buttons is whole on screen. Once they are ticked
        // it grows to 282, and would end at 1982, past the 1920 edge.
        s.LastDeskWidth = 1920, s.LastDeskHeight = 1080, s.LastMainX = 1700, s.LastMainY = 150;
    });
    Start({});
    ASSERT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
    const QString window = VisiblePanels().first();
    // --sync waits until the panel is active, so the F12 key that follows reaches the panel.
    RunTool("xdotool", {"windowactivate", "--sync", window});
    RunTool("xdotool", {"key", "F12"});
    QStringList dialog;
    // The dialog is found by its exact window title.
    ASSERT_TRUE(WaitFor([&] { return !(dialog = Visible({"--name", "^设置$"})).isEmpty(); }, 10000));
    // The client area's corner on the screen (xdotool's position is off by the frame's title).
    const QString info = RunTool("xwininfo", {"-id", dialog.first()});
    // xwininfo gives the client area's absolute corner. The click offsets below are measured from
    // that corner.
    const QPoint d(info.section("Absolute upper-left X:", 1).section('\n', 0, 0).trimmed().toInt(),
                   info.section("Absolute upper-left Y:", 1).section('\n', 0, 0).trimmed().toInt());
    // The three optional buttons' boxes, then OK, where the dialog's fixed layout puts them.
    for (const QPoint at : {QPoint(172, 262), QPoint(224, 262), QPoint(276, 262), QPoint(607, 515)}) {
        RunTool("xdotool", {"mousemove", QString::number(d.x() + at.x()), QString::number(d.y() + at.y()),
                            "click", "1"});
    }
    // The dialog must close after OK, and only then is the panel's new place checked.
    ASSERT_TRUE(WaitFor([] { return Visible({"--name", "^设置$"}).isEmpty(); }, 10000));
    const QRect desktop(0, 0, 1920, 1080);
    QRect panel;
    EXPECT_TRUE(WaitFor(
        [&] {
            panel = PanelGeometry(window);
            // The same width and containment check as across a restart. Here it shows the panel
            // moved left when the buttons were ticked, and that saving did not put it back at
            // 1700.
            return panel.width() == 282 && desktop.contains(panel);
        },
        5000))
        << panel.x() << "," << panel.y() << " " << panel.width();
}

TEST_F(ProgramTest, AboutWindowFromThePanelStandsInTheMiddleOfTheMonitor) {
    Start({});
    ASSERT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
    const QRect panel = PanelGeometry(VisiblePanels().first());
    // The settings button is the toolbar's last; "关于" is the menu's last item but one.
    RunTool("xdotool", {"mousemove", QString::number(panel.right() - 19), QString::number(panel.top() + 36)});
    // Counts the program's own windows by class name, so the menu opening shows up as one more
    // window.
    const auto ours = [] { return Visible({"--classname", "^zembrite-capture$"}).size(); };
    const qsizetype before = ours();
    RunTool("xdotool", {"click", "1"});
    ASSERT_TRUE(WaitFor([&] { return ours() > before; }, 5000)) << "the settings menu did not open";
    // Two Up presses from the menu's last item land on the one before it, and Return opens it.
    RunTool("xdotool", {"key", "Up", "Up", "Return"});
    QStringList about;
    ASSERT_TRUE(WaitFor([&] {
        about = Visible({"--name", "^关于$"});
        return !about.isEmpty();
    }));
    QRect window;
    EXPECT_TRUE(WaitFor(
        [&] {
            window = PanelGeometry(about.first());
            // The window's centre must be within 40 px (Manhattan distance) of (960,540), the
            // middle of the 1920x1080 monitor.
            return window.isValid() && (window.center() - QPoint(960, 540)).manhattanLength() < 40;
        },
        5000))
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
    // A centred window must not cover the panel.
    EXPECT_FALSE(window.intersects(panel));
    RunTool("xdotool", {"key", "Escape"});
    EXPECT_TRUE(WaitFor([] { return Visible({"--name", "^关于$"}).isEmpty(); }));
}

namespace {

// One program window, identified by its X window id, with its client area in screen coordinates.
struct WindowPlace {
    QString id;
    QRect rect; // on the screen, the client area
};

// The program's mapped windows, with their client areas on the screen (xwininfo's; the
// position xdotool gives a window inside a frame is off by the title bar).
QList<WindowPlace> ProgramWindows(qint64 pid) {
    QList<WindowPlace> out;
    for (const QString& id : Visible({"--pid", QString::number(pid)})) {
        const QString info = RunTool("xwininfo", {"-id", id});
        const auto field = [&](const char* name) {
            return info.section(QLatin1String(name), 1).section('\n', 0, 0).trimmed().toInt();
        };
        out.append({id, QRect(field("Absolute upper-left X:"), field("Absolute upper-left Y:"),
                              field("Width:"), field("Height:"))});
    }
    return out;
}

// Reads the clipboard as text. The copy tests compare its output exactly.
QString Clipboard() {
    return RunTool("xclip", {"-selection", "clipboard", "-o"});
}

} // namespace

// The scrolling-window hot key (Ctrl+Alt+PrtSc by default), a click on a view that scrolls
// by the wheel: the whole content is stitched and delivered to the clipboard.
TEST_F(ProgramTest, ScrollingHotKeyDeliversTheWholeContentOfTheClickedView) {
    // With these settings the result is read back from the clipboard, no sound plays, and
    // scrolling starts with no extra delay.
    StoreSettings([](zc::TProgramSettings& s) {
        s.CaptureDestination = 1;
        s.AudioNotification = false;
        s.DelayBeforeScroll = 0;
    });
    // The fixture shows a 320x240 view at (400,300) holding 900 px of content, so the program must
    // scroll and stitch almost four screens' height.
    const QRect view(400, 300, 320, 240);
    const QSize content(320, 900);
    QProcess fixture;
    fixture.start(QStringLiteral(ZC_FIXTURE_APP), {QString("scroll:%1,%2,%3,%4,%5,%6,29,0")
                                                       .arg(view.x())
                                                       .arg(view.y())
                                                       .arg(view.width())
                                                       .arg(view.height())
                                                       .arg(content.width())
                                                       .arg(content.height())});
    QByteArray out;
    // Output may arrive in pieces, so it is gathered until the whole "ready" line has come.
    ASSERT_TRUE(WaitFor([&] {
        fixture.waitForReadyRead(100);
        out += fixture.readAllStandardOutput();
        return out.contains("ready\n");
    }));
    QProcess* program = Start({});
    ASSERT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
    const qint64 pid = program->processId();
    // Both the pointer and the click later go to the view's centre, (560,420).
    const QString x = QString::number(view.center().x()), y = QString::number(view.center().y());
    RunTool("xdotool", {"mousemove", x, y});
    RunTool("xdotool", {"key", "ctrl+alt+Print"});
    // Clicks until the overlay takes one (before it is active it swallows them) and leaves
    // the screen for the capture.
    bool overlaySeen = false;
    // The overlay is recognised as a program window the size of the whole monitor. The loop clicks
    // while it shows and succeeds only once it has been seen and then gone, which means a click
    // was taken and capture began.
    ASSERT_TRUE(WaitFor(
        [&] {
            bool overlay = false;
            for (const WindowPlace& w : ProgramWindows(pid))
                overlay = overlay || w.rect.size() == QSize(1920, 1080);
            overlaySeen = overlaySeen || overlay;
            if (overlay)
                RunTool("xdotool", {"mousemove", x, y, "click", "1"});
            QThread::msleep(100);
            return overlaySeen && !overlay;
        },
        20000));
    QImage image;
    // Stitching can take a while, so the clipboard is polled for up to a minute until it holds a
    // valid PNG.
    ASSERT_TRUE(WaitFor(
        [&] {
            QProcess p;
            p.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
            p.waitForFinished(3000);
            image = QImage::fromData(p.readAllStandardOutput(), "PNG");
            return !image.isNull();
        },
        60000));
    // Converting to RGB32 makes the comparison ignore format and alpha, leaving only pixel values,
    // against the content the fixture draws.
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), zc::test::ScrollContentImage(content));
    // Closes the fixture's input before waiting for it to end.
    fixture.closeWriteChannel();
    fixture.waitForFinished(3000);
}

// The colour-picker hot key over pure blue, Enter: the result window shows 0, 0, 255,
// 16711680 and 0000FF; 300 typed into red becomes 44 once the 50 ms have passed; each copy
// button puts exactly its text on the clipboard. The boxes are read the way a user would
// copy them: a click, Ctrl+A, Ctrl+C.
TEST_F(ProgramTest, ColourPickerHotKeyOverPureBlueShowsAndCopiesItsValues) {
    StoreSettings([](zc::TProgramSettings& s) {
        s.AudioNotification = false;
        // The colour picker hot key is set to plain F9 with no Ctrl, so the test can send a single
        // key.
        s.HotkeyCtrl8 = 0;
        s.HotkeyCode8 = 120; // F9
    });
    // A blue root window means the point under the pointer is 0,0,255 when nothing covers it.
    RunTool("xsetroot", {"-solid", "#0000FF"});
    QProcess* program = Start({});
    ASSERT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
    const qint64 pid = program->processId();
    using namespace zc::picker_show;

    // Up to the result window: the hot key, then Enter once the overlay takes the keyboard.
    const auto openResult = [&]() -> WindowPlace {
        RunTool("xdotool", {"mousemove", "1500", "700"});
        RunTool("xdotool", {"key", "F9"});
        WindowPlace result;
        EXPECT_TRUE(WaitFor(
            [&] {
                for (const WindowPlace& w : ProgramWindows(pid))
                    if (w.rect.size() == kClientSize) {
                        result = w;
                        return true;
                    }
                bool overlay = false;
                for (const WindowPlace& w : ProgramWindows(pid))
                    overlay = overlay || w.rect.size() == QSize(1920, 1080);
                if (overlay)
                    RunTool("xdotool", {"key", "Return"});
                QThread::msleep(200);
                return false;
            },
            20000))
            << "no result window";
        return result;
    };
    // What a value box holds, copied out of it.
    const auto copyOut = [&](const WindowPlace& w, const QRect& box) {
        // Clears the clipboard first, so a value left by an earlier copy cannot pass as this box's
        // text.
        RunTool("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
        const QPoint c = w.rect.topLeft() + box.center();
        RunTool("xdotool", {"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
        RunTool("xdotool", {"key", "ctrl+a", "ctrl+c"});
        QString text;
        // If nothing arrives within three seconds, the empty text is returned, and the comparison
        // that follows fails.
        WaitFor([&] { return !(text = Clipboard()).isEmpty(); }, 3000);
        return text;
    };
    const auto click = [&](const WindowPlace& w, const QRect& button) {
        const QPoint c = w.rect.topLeft() + button.center();
        RunTool("xdotool", {"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
    };
    // True once the window's id is no longer among the program's mapped windows.
    const auto gone = [&](const WindowPlace& w) {
        return WaitFor([&] {
            for (const WindowPlace& v : ProgramWindows(pid))
                if (v.id == w.id)
                    return false;
            return true;
        });
    };

    WindowPlace result = openResult();
    ASSERT_FALSE(result.id.isEmpty());
    EXPECT_EQ(copyOut(result, kRedText), "0");
    EXPECT_EQ(copyOut(result, kGreenText), "0");
    EXPECT_EQ(copyOut(result, kBlueText), "255");
    // 16711680 is 255 times 65536, so blue sits in the decimal value's third byte and red in its
    // lowest.
    EXPECT_EQ(copyOut(result, kDecText), "16711680");
    EXPECT_EQ(copyOut(result, kHexText), "0000FF");

    // 300 in red: 44, once the change has been taken in.
    const QPoint red = result.rect.topLeft() + kRedText.center();
    // Selects the red box's text, so typing replaces it instead of adding to it.
    RunTool("xdotool", {"mousemove", QString::number(red.x()), QString::number(red.y()), "click", "1"});
    RunTool("xdotool", {"key", "ctrl+a"});
    RunTool("xdotool", {"type", "300"});
    // Waits past the 50 ms the header names before reading back.
    QThread::msleep(60);
    // 300 is expected to come back as 44, which is 300 minus 256.
    EXPECT_TRUE(WaitFor([&] { return copyOut(result, kRedText) == "44"; }, 5000));
    // The other fields follow: 16711680 plus 44 is 16711724, and 44 is 2C in hex.
    EXPECT_EQ(copyOut(result, kDecText), "16711724");
    EXPECT_EQ(copyOut(result, kHexText), "2C00FF");

    // Each copy button: exactly its text, and the window closes.
    RunTool("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    // The first copy button is expected to copy the decimal value and close the window.
    click(result, kBntPaste1);
    EXPECT_TRUE(gone(result));
    EXPECT_TRUE(WaitFor([] { return Clipboard() == "16711724"; }, 5000)) << Clipboard().toStdString();
    EXPECT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; })) << "the panel comes back";

    // The window closed, so the picker is opened again to test the second button, which must copy
    // the hex text.
    result = openResult();
    ASSERT_FALSE(result.id.isEmpty());
    click(result, kBntPaste2);
    EXPECT_TRUE(gone(result));
    EXPECT_TRUE(WaitFor([] { return Clipboard() == "0000FF"; }, 5000)) << Clipboard().toStdString();
    EXPECT_EQ(program->state(), QProcess::Running);
}

// The panel's drop-down menus open under their buttons, painted, whatever the window manager
// made of the panel's first placing (Qt could keep a stale place for it, and then opened the
// menu far away and left it unpainted about one start in three). Three starts.
TEST_F(ProgramTest, ThePanelsMenusOpenUnderTheirButtons) {
    // A fault that shows on only some starts needs several starts to show, so each start gets its
    // own trace label.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        QProcess* program = Start({});
        ASSERT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
        // Gives the window manager time to settle the panel's first placing before its geometry is
        // read.
        QThread::msleep(300);
        const QRect panel = PanelGeometry(VisiblePanels().first());
        const QPoint button(panel.right() - 19, panel.top() + 36); // the settings button
        RunTool("xdotool", {"mousemove", QString::number(button.x()), QString::number(button.y())});
        RunTool("xdotool", {"click", "1"});
        QRect menu;
        ASSERT_TRUE(WaitFor(
            [&] {
                // Any program window taller than 100 px is taken as the menu. The panel is
                // expected to be shorter than that.
                for (const WindowPlace& w : ProgramWindows(program->processId()))
                    if (w.rect.height() > 100)
                        menu = w.rect;
                return menu.isValid();
            },
            5000))
            << "the settings menu did not open";
        // The menu's top must be within 40 px of the panel's bottom, and its right edge within 200
        // px of the button.
        EXPECT_LE(std::abs(menu.top() - panel.bottom()), 40) << menu.x() << "," << menu.y();
        EXPECT_LE(std::abs(menu.right() - button.x()), 200) << menu.x() << "," << menu.y();
        // A grey level above 128 at the menu's centre is taken as painted. A menu left unpainted
        // would fail this.
        EXPECT_TRUE(WaitFor([&] { return qGray(Screen().pixel(menu.center())) > 128; }, 3000))
            << "the menu stays unpainted";
        // Escape closes the menu before the program is stopped, and the next start waits until no
        // panel is left.
        RunTool("xdotool", {"key", "Escape"});
        program->terminate();
        ASSERT_TRUE(program->waitForFinished(5000));
        ASSERT_TRUE(WaitFor([] { return VisiblePanels().isEmpty(); }));
    }
}

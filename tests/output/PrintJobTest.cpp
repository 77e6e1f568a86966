// A real print job: a private CUPS scheduler (its own socket and folders in a temporary
// directory, started and stopped here) with a queue that writes PostScript to a file. The
// print window sends a vertically divided picture to it; the file must hold one page of the
// queue's paper per strip with the picture on it, or the one page shown.
#include "app/PanelFixture.h"
#include "output/UPrintWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zc;

namespace {

// The private scheduler's queue name, used by lpadmin, lpstat and the printer.
constexpr const char* kQueue = "ZcTestQueue";

// Runs a tool and returns stdout and stderr together. It waits up to a minute. A crash is reported
// through exitCode as -1 instead of an exit code.
QString RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

// Polls condition every 100 ms until it is true or ms have passed. QTest::qWait keeps processing
// events, so queued work can still finish while the test waits.
bool WaitFor(const std::function<bool()>& condition, int ms) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

// Runs a cupsd of its own inside a temporary directory and adds one queue that writes to a file.
// Start must succeed before Output, JobDone or Log are useful. The destructor stops the process.
class PrivateCups {
  public:
    ~PrivateCups() { Stop(); }
    // Returns false and sets why when a tool is missing, when the scheduler never creates its
    // socket, or when lpadmin fails. Each later step relies on the one before it.
    bool Start(QString* why) {
        if (QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin"}).isEmpty() ||
            QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"}).isEmpty()) {
            *why = "cupsd or lpadmin is not installed";
            return false;
        }
        // The scheduler drops to lp when started as root: everything it writes must be open to it.
        for (const char* sub : {"spool", "cache", "state", "log", "out", "ppd"}) {
            QDir().mkpath(Path(sub));
            // 0x7777 sets every read, write and execute flag for owner, user, group and others.
            QFile::setPermissions(Path(sub), QFileDevice::Permissions(0x7777));
        }
        // The root directory is readable and searchable by everyone, but only its owner can write
        // to it.
        QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7755));
        // The scheduler listens only on the socket file, with no browsing and no authentication.
        // Every location, including /admin, is open, so lpadmin works without credentials.
        Write("cupsd.conf", QStringLiteral("Listen %1\nLogLevel warn\nBrowsing Off\nDefaultAuthType None\n"
                                           "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                           "<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n")
                                .arg(Socket()));
        // Only a root process is told to switch to lp. Otherwise it keeps the current user.
        QString files = geteuid() == 0 ? "User lp\nGroup lp\n" : "";
        files += QStringLiteral("ServerRoot %1\nRequestRoot %2\nCacheDir %3\nStateDir %4\nTempDir %2\n"
                                "AccessLog %5/access_log\nErrorLog %5/error_log\nPageLog %5/page_log\n"
                                "FileDevice Yes\n")
                     .arg(dir_.path(), Path("spool"), Path("cache"), Path("state"), Path("log"));
        Write("cups-files.conf", files);
        cupsd_.setProcessChannelMode(QProcess::ForwardedChannels);
        // -f keeps cupsd in the foreground, so this QProcess owns it and Stop can end it. -c and
        // -s point to the two files written above.
        cupsd_.start(QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin"}),
                     {"-f", "-c", Path("cupsd.conf"), "-s", Path("cups-files.conf")});
        // The socket file appearing is the sign that the scheduler accepts connections. Starting
        // the process alone is not enough.
        if (!cupsd_.waitForStarted(10000) || !WaitFor([&] { return QFileInfo(Socket()).exists(); }, 20000)) {
            *why = "the scheduler did not start: " + Log();
            return false;
        }
        // Points CUPS clients in this process, such as Qt's printer support, at the private
        // scheduler.
        qputenv("CUPS_SERVER", Socket().toLocal8Bit());
        int code = 0;
        const QString out = RunTool(
            QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"}),
            {"-p", kQueue, "-E", "-v", "file://" + Output(), "-m", "drv:///sample.drv/generic.ppd"}, &code);
        if (code != 0) {
            *why = "lpadmin failed: " + out + Log();
            return false;
        }
        return true;
    }
    void Stop() {
        if (cupsd_.state() != QProcess::NotRunning) {
            // Asks the process to exit first, and kills it only if it is still running after 10
            // seconds.
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(10000))
                cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }
    QString Output() const { return Path("out") + "/job.ps"; }
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QString Socket() const { return Path("cups.sock"); }
    QString Log() const {
        QFile f(Path("log") + "/error_log");
        // Returns only the last 2000 bytes, which is enough to explain a failure. It returns an
        // empty string when no log exists yet.
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000)) : QString();
    }
    // True once no job is waiting or printing and the queue's file is complete.
    bool JobDone() const {
        // lpstat prints one line per unfinished job on the queue, so any output means the job is
        // still queued or printing.
        const QString pending = RunTool("lpstat", {"-h", Socket(), "-W", "not-completed", "-o", kQueue});
        if (!pending.trimmed().isEmpty())
            return false;
        QFile f(Output());
        // The "%%EOF" trailer shows the file is complete, not a file that is still being written.
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("%%EOF");
    }

  private:
    void Write(const char* name, const QString& text) {
        QFile f(Path(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }
    QTemporaryDir dir_{"/tmp/zc-cups-XXXXXX"}; // short: the socket's path has a length limit
    QProcess cupsd_;
};

struct PrintJobTest : testing::Test {
    // One scheduler serves the whole suite. When it could not start, cups stays null and skipped
    // holds the reason.
    static inline PrivateCups* cups = nullptr;
    static inline QString skipped;
    static void SetUpTestSuite() {
        cups = new PrivateCups;
        if (!cups->Start(&skipped)) {
            delete cups;
            cups = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete cups;
        cups = nullptr;
    }
    void SetUp() override {
        if (!cups)
            GTEST_SKIP() << skipped.toStdString();
        // Removing the previous job's file stops JobDone from accepting an old file.
        QFile::remove(cups->Output());
    }

    // Pages of the queue's file rendered at 10 dpi.
    std::vector<QImage> PrintedPages() {
        QTemporaryDir pages;
        int code = 0;
        // Ghostscript writes one PNG per page into a temporary directory. The %03d pattern and the
        // name sort keep the pages in print order.
        const QString out = RunTool("gs",
                                    {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r10",
                                     "-sOutputFile=" + pages.filePath("p%03d.png"), cups->Output()},
                                    &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        std::vector<QImage> result;
        for (const QString& f : QDir(pages.path()).entryList({"p*.png"}, QDir::Files, QDir::Name))
            result.push_back(QImage(pages.filePath(f)));
        return result;
    }

    void Print(bool currentPageOnly, int* pagesInList) {
        // Portrait, fit-to-page and division index 1 are the settings that give a tall picture
        // more than one strip. The setup dialog is off so the click prints at once.
        TProgramSettings settings{96};
        settings.ShowPrintSetup = false;
        settings.Print_DividedbyScreenSize = 1;
        settings.Print_Orientation = 0;
        settings.Print_Size = 1; // fit
        settings.Print_CurrentPageOnly = currentPageOnly;
        // An 800 × 4000 picture is much taller than a Letter page allows at full width, so it
        // splits into several strips.
        QImage picture(800, 4000, QImage::Format_RGB32);
        picture.fill(qRgb(220, 20, 20));
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(kQueue);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        TPrintWindow w(nullptr, settings, printer, picture, 96, 96);
        w.show();
        *pagesInList = w.PageList->count();
        if (currentPageOnly)
            w.PageList->setCurrentIndex(1);
        // The click sends the job to the private queue. The job may still be in the spool when
        // Outcome is checked.
        QTest::mouseClick(w.BntPrint, Qt::LeftButton);
        EXPECT_EQ(w.Outcome(), PrintOutcome::Printed);
    }
};

TEST_F(PrintJobTest, ADividedPictureComesOutOnePagePerStrip) {
    EXPECT_TRUE(PrinterAvailable());
    int listed = 0;
    Print(false, &listed);
    ASSERT_GE(listed, 2);
    ASSERT_TRUE(WaitFor([] { return cups->JobDone(); }, 120000)) << cups->Log().toStdString();
    const std::vector<QImage> pages = PrintedPages();
    // The queue must hold exactly as many pages as the window listed.
    ASSERT_EQ(int(pages.size()), listed);
    for (const QImage& page : pages) {
        // Letter paper is 8.5 × 11 inches, which is 85 × 110 pixels at 10 dpi.
        EXPECT_EQ(page.size(), QSize(85, 110)) << "portrait Letter at 10 dpi";
        const QRgb middle = page.pixel(page.width() / 2, page.height() / 2);
        EXPECT_GT(qRed(middle), 150);
        EXPECT_LT(qGreen(middle), 100) << "the picture is on every page";
        EXPECT_EQ(page.pixel(1, 1), qRgb(255, 255, 255)) << "inside the margin";
    }
}

TEST_F(PrintJobTest, OnlyTheCurrentPageIsOneSheet) {
    int listed = 0;
    Print(true, &listed);
    ASSERT_GE(listed, 2);
    ASSERT_TRUE(WaitFor([] { return cups->JobDone(); }, 120000)) << cups->Log().toStdString();
    const std::vector<QImage> pages = PrintedPages();
    ASSERT_EQ(pages.size(), 1u);
    // Pixel (42, 55) is the centre of the 85 × 110 page, so it lies inside the picture.
    EXPECT_GT(qRed(pages[0].pixel(42, 55)), 150);
}

// The panel's printer destination: the capture goes through the print window to the default
// queue as one page, and nothing is left for the editor.
TEST_F(PrintJobTest, ThePanelsPrinterDestinationPrintsOnePage) {
    int code = 0;
    const QString out =
        RunTool(QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"}), {"-d", kQueue}, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    fixtures::PanelFixture f;
    f.Store([](TProgramSettings& s) {
        s.CaptureDestination = 4;
        s.ShowPrintSetup = false;
        s.Print_DividedbyScreenSize = 0;
    });
    PanelEnvironment env = f.Env();
    env.Print = nullptr; // the real print window
    TMainPanel panel(env);
    int windows = 0;
    QTimer clicker;
    // The print window runs modally inside RunCaptureCommand. The timer fires from its event loop
    // and presses Print on each print window that appears. windows counts these, so a second
    // window would show up in the count.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<TPrintWindow*>(QApplication::activeModalWidget())) {
            ++windows;
            QTest::mouseClick(w->BntPrint, Qt::LeftButton);
        }
    });
    clicker.start(50);
    // The editor count before the capture, so an editor opened by the capture would show as a
    // difference.
    const int editors = TMainWin::CreatedCount();
    panel.RunCaptureCommand(CaptureCommand::FullScreen);
    clicker.stop();
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(TMainWin::CreatedCount(), editors) << "printed: no editor";
    EXPECT_TRUE(f.errors.isEmpty());
    ASSERT_TRUE(WaitFor([] { return cups->JobDone(); }, 120000)) << cups->Log().toStdString();
    // Division is set to 0, so the whole capture is one page.
    EXPECT_EQ(PrintedPages().size(), 1u);
}

} // namespace

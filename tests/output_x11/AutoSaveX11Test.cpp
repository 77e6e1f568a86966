// The real program under X: Print with the auto-save destination writes the capture into the
// output folder, named from the template, in the chosen format; a folder that cannot be
// written shows the error and hands the capture to the editor, and so does the printer
// destination when there is no printer.
#include "codecs/ImageCodecs.h"
#include "settings/UProgramSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "common/DesktopTools.h"

using namespace zc::fixtures;

namespace {

class AutoSaveX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(qgetenv("DISPLAY"), QByteArray()) << "needs an X display";
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("out"));
        env = PrivateProgramEnvironment(dir.path());
        // No scheduler answers here, whatever the machine runs: no printers.
        env.insert("CUPS_SERVER", dir.filePath("run/no-cups.sock"));
        ASSERT_TRUE(VisiblePanels().isEmpty()) << "a panel from another test is still on the display";
    }
    void TearDown() override {
        // A clean exit, so the window manager sees the windows go and hands the focus on.
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(5000)) {
                program.kill();
                program.waitForFinished(5000);
            }
        }
        ::chmod(QFile::encodeName(dir.filePath("out")).constData(), 0755);
    }
    void Run(const std::function<void(zc::TProgramSettings&)>& change) {
        zc::TProgramSettings s(96);
        s.CaptureDestination = 3;
        s.AutoOutputFolder = dir.filePath("out") + "/";
        s.FilenameTemplate = "cap###";
        s.AutoSerial = 1;
        s.AudioNotification = false;
        change(s);
        ASSERT_TRUE(zc::WriteSettingsFile(s, dir.filePath("config/Zembrite/QVX")));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(ZC_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
        RunTool("xdotool", {"key", "Print"});
    }
    // An error box while the panel is hidden, answered until the editor shows;
    // then the editor is closed and the panel returns.
    void ExpectErrorBoxThenEditor() {
        QStringList boxes;
        ASSERT_TRUE(WaitFor([&] {
            boxes = Visible({"--name", "^Zembrite Capture$"});
            return !boxes.isEmpty() && VisiblePanels().isEmpty();
        }));
        // Answer the box until the editor shows: a key may come before the box has the focus,
        // and a search may miss a window while another one appears.
        QStringList editors;
        ASSERT_TRUE(WaitFor(
            [&] {
                editors = Visible({"--name", "Zembrite 编辑器"});
                if (!editors.isEmpty())
                    return true;
                const QStringList box = Visible({"--name", "^Zembrite Capture$"});
                if (!box.isEmpty()) {
                    // Sent to the focus: keys aimed at a window with --window stay held on the server.
                    RunTool("xdotool", {"windowactivate", "--sync", box.first()});
                    RunTool("xdotool", {"key", "Return"});
                    WaitFor([&] { return Visible({"--name", "^Zembrite Capture$"}).isEmpty(); }, 1000);
                }
                return false;
            },
            60000));
        // Closing the editor ends the delivery; the panel returns.
        RunTool("xdotool", {"windowactivate", "--sync", editors.first()});
        RunTool("xdotool", {"key", "Escape"});
        EXPECT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
        EXPECT_EQ(program.state(), QProcess::Running);
    }
    QStringList OutputFiles() { return QDir(dir.filePath("out")).entryList(QDir::Files); }
    // The file is complete once it reads back (it appears by a rename, whole).
    QImage WaitForImage(const QString& name, zc::codecs::ImageParams* params = nullptr) {
        QImage image;
        WaitFor([&] {
            image = zc::codecs::ReadImage(dir.filePath("out/" + name), params);
            return !image.isNull();
        });
        return image;
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
    QProcess program;
};

TEST_F(AutoSaveX11Test, PrintWritesOnePngOfTheMonitorNamedFromTheTemplate) {
    Run([](zc::TProgramSettings& s) { s.AutoOutputFormat = 3; });
    zc::codecs::ImageParams p;
    const QImage image = WaitForImage("cap001.png", &p);
    ASSERT_FALSE(image.isNull()) << OutputFiles().join(' ').toStdString();
    EXPECT_EQ(p.fileType, zc::codecs::FileType::Png);
    EXPECT_EQ(image.size(), QSize(1920, 1080));
    // The panel comes back, and nothing else was written.
    EXPECT_TRUE(WaitFor([] { return VisiblePanels().size() == 1; }));
    EXPECT_EQ(OutputFiles(), QStringList{"cap001.png"});
}

TEST_F(AutoSaveX11Test, JpegAtQuality40) {
    Run([](zc::TProgramSettings& s) {
        s.AutoOutputFormat = 2;
        s.AutoJPEGQuality = 40;
    });
    ASSERT_FALSE(WaitForImage("cap001.jpg").isNull()) << OutputFiles().join(' ').toStdString();
    EXPECT_NEAR(zc::codecs::EstimateJpegQuality(dir.filePath("out/cap001.jpg")), 40, 2);
}

TEST_F(AutoSaveX11Test, UnwritableFolderShowsTheErrorAndOpensTheEditor) {
    // Root writes anywhere a mode allows; /proc takes no new files from anyone.
    const QString folder = ::geteuid() == 0 ? QStringLiteral("/proc/") : dir.filePath("out") + "/";
    if (::geteuid() != 0)
        ::chmod(QFile::encodeName(dir.filePath("out")).constData(), 0555);
    Run([&](zc::TProgramSettings& s) {
        s.AutoOutputFormat = 3;
        s.AutoOutputFolder = folder;
    });
    ExpectErrorBoxThenEditor();
}

TEST_F(AutoSaveX11Test, PrinterWithoutAPrinterShowsTheErrorAndOpensTheEditor) {
    Run([](zc::TProgramSettings& s) { s.CaptureDestination = 4; });
    ExpectErrorBoxThenEditor();
    EXPECT_TRUE(OutputFiles().isEmpty());
}

} // namespace

// The command line's options and checks, the request frames of the socket, and the delivery
// of a requested capture with its answer. No display.
#include "app/CommandLine.h"
#include "app/RequestDelivery.h"
#include "codecs/ImageCodecs.h"
#include "output/SaveToPath.h"
#include "platform/desktop/InstanceMessage.h"
#include "settings/UProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zc {
namespace {

using Action = CommandLine::Action;

CommandLine Parse(const QStringList& args) {
    return ParseCommandLine(args, QStringLiteral("/work/dir"), QStringLiteral("/home/me"));
}

TEST(CommandLineTest, ModesAndDestinations) {
    struct Case {
        QStringList args;
        CaptureCommand command;
        CaptureArea area;
        RequestDestination destination;
        QString file;
    } cases[] = {
        {{"--capture", "full"},
         CaptureCommand::FullScreen,
         CaptureArea::Desktop,
         RequestDestination::Settings,
         {}},
        {{"--capture=monitor", "--to", "editor"},
         CaptureCommand::FullScreen,
         CaptureArea::Command,
         RequestDestination::Editor,
         {}},
        {{"--capture", "active", "--to=clipboard"},
         CaptureCommand::ActiveWindow,
         CaptureArea::Command,
         RequestDestination::Clipboard,
         {}},
        {{"--to", "file", "--capture", "window"},
         CaptureCommand::WindowObject,
         CaptureArea::Command,
         RequestDestination::AutoSave,
         {}},
        {{"--capture", "rect", "--to", "print"},
         CaptureCommand::Rectangle,
         CaptureArea::Command,
         RequestDestination::Printer,
         {}},
        {{"--capture", "rect", "--to", "text"},
         CaptureCommand::Rectangle,
         CaptureArea::Command,
         RequestDestination::Text,
         {}},
        {{"--capture", "freehand", "--to", "file:shot.png"},
         CaptureCommand::Freehand,
         CaptureArea::Command,
         RequestDestination::File,
         "/work/dir/shot.png"},
        {{"--capture", "scrolling", "--to", "file:~/a b/\"q\" $(rm).JPG"},
         CaptureCommand::Scrolling,
         CaptureArea::Command,
         RequestDestination::File,
         "/home/me/a b/\"q\" $(rm).JPG"},
        {{"--capture", "region:10,20,300,200", "--to", "file:../x/./y.tif"},
         CaptureCommand::FullScreen,
         CaptureArea::Region,
         RequestDestination::File,
         "/work/x/y.tif"},
        {{"--capture", "region:-1920,0,5,5", "--to", "file:/abs.bmp"},
         CaptureCommand::FullScreen,
         CaptureArea::Region,
         RequestDestination::File,
         "/abs.bmp"},
    };
    for (const Case& c : cases) {
        const CommandLine cl = Parse(c.args);
        const std::string name = c.args.join(' ').toStdString();
        ASSERT_EQ(cl.What, Action::Capture) << name << ": " << cl.Error.toStdString();
        EXPECT_EQ(cl.Request.Command, c.command) << name;
        EXPECT_EQ(cl.Request.Area, c.area) << name;
        EXPECT_EQ(cl.Request.Destination, c.destination) << name;
        EXPECT_EQ(cl.Request.File, c.file) << name;
        // What the running program is sent reads back to the same request, from any folder.
        const CommandLine again = ParseCommandLine(ToArguments(cl.Request), QStringLiteral("/"));
        ASSERT_EQ(again.What, Action::Capture) << name;
        EXPECT_EQ(ToArguments(again.Request), ToArguments(cl.Request)) << name;
        EXPECT_EQ(again.Request.File, c.file) << name;
    }
    const CommandLine region = Parse({"--capture", "region:10,20,300,200"});
    EXPECT_EQ(region.Request.Region, QRect(10, 20, 300, 200));
}

TEST(CommandLineTest, SwitchesTheLastOneCounts) {
    const CommandLine cl = Parse(
        {"--capture", "full", "--delay", "3", "--pointer", "--no-pointer", "--no-effects", "--overwrite"});
    ASSERT_EQ(cl.What, Action::Capture);
    EXPECT_EQ(cl.Request.DelaySeconds, 3);
    EXPECT_EQ(cl.Request.Pointer, false);
    EXPECT_TRUE(cl.Request.NoEffects);
    EXPECT_TRUE(cl.Request.Overwrite);
    const CommandLine plain = Parse({"--capture", "full"});
    EXPECT_FALSE(plain.Request.DelaySeconds.has_value());
    EXPECT_FALSE(plain.Request.Pointer.has_value()) << "the settings decide";
    EXPECT_EQ(Parse({"--capture", "full", "--delay=0"}).Request.DelaySeconds, 0);
}

TEST(CommandLineTest, HelpVersionAndThePanelsOwnStart) {
    EXPECT_EQ(Parse({"--help"}).What, Action::Help);
    EXPECT_EQ(Parse({"-h"}).What, Action::Help);
    EXPECT_EQ(Parse({"--capture", "bogus", "--help"}).What, Action::Error) << "read in order";
    EXPECT_EQ(Parse({"--version"}).What, Action::Version);
    const CommandLine ocr = Parse({"--ocr", "shots/a b.png"});
    EXPECT_EQ(ocr.What, Action::ReadText);
    EXPECT_EQ(ocr.ImageFile, "/work/dir/shots/a b.png");
    EXPECT_TRUE(VersionText().startsWith("zembrite-capture "));
    for (const QStringList& args : {QStringList{}, QStringList{"-SILENT"}, QStringList{"other", "-SILENT"}}) {
        EXPECT_FALSE(IsCommandLineRequest(args));
        EXPECT_EQ(Parse(args).What, Action::Panel);
    }
}

// Only a process that may read text needs the recogniser's one-thread start.
TEST(CommandLineTest, WhichProcessesMayReadTextThemselves) {
    const struct {
        QStringList args;
        bool reads;
    } cases[] = {
        {{}, true},
        {{"-SILENT"}, true},
        {{"--ocr", "a.png"}, true},
        {{"--capture", "rect", "--to", "text"}, true},
        {{"--capture", "rect", "--to", "editor"}, true},
        {{"--capture", "full"}, true}, // the settings' destination may be the editor
        {{"--capture", "full", "--to", "file:a.png"}, false},
        {{"--capture", "full", "--to", "file"}, false},
        {{"--capture", "monitor", "--to", "clipboard"}, false},
        {{"--capture", "active", "--to", "print"}, false},
        {{"--help"}, false},
        {{"--version"}, false},
        {{"--capture", "bogus"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayRecognizeTextItself(Parse(c.args)), c.reads) << c.args.join(' ').toStdString();
}

TEST(CommandLineTest, MalformedArgumentsAreRefusedWithALine) {
    const QStringList bad[] = {
        {"--frob"},
        {"--capture"},
        {"--capture", "bogus"},
        {"--capture", "Full"},
        {"--capture", "region:"},
        {"--capture", "region:1,2,3"},
        {"--capture", "region:1,2,3,4,5"},
        {"--capture", "region:1,2,0,4"},
        {"--capture", "region:1,2,3,-4"},
        {"--capture", "region:a,2,3,4"},
        {"--capture", "region: 1,2,3,4"},
        {"--capture", "region:1,2,99999999,4"},
        {"--capture", "region:1.5,2,3,4"},
        {"--capture", "full", "--to"},
        {"--capture", "full", "--to", "disk"},
        {"--capture", "full", "--to", "file:"},
        {"--capture", "full", "--to", "file:shot"},
        {"--capture", "full", "--to", "file:shot.xyz"},
        {"--capture", "full", "--to", "file:folder/"},
        {"--capture", "full", "--delay", "-1"},
        {"--capture", "full", "--delay", "1.5"},
        {"--capture", "full", "--delay", "3601"},
        {"--capture", "full", "--delay", "x"},
        {"--capture", "full", "--pointer=yes"},
        {"--capture", "full", "stray"},
        {"--capture", "full", "-SILENT"},
        {"--to", "clipboard"},
        {"--help=1"},
        {"--ocr"},
        {"--ocr", "a.png", "--capture", "full"},
        {"--ocr", "a.png", "--to", "text"},
    };
    for (const QStringList& args : bad) {
        const CommandLine cl = Parse(args);
        EXPECT_EQ(cl.What, Action::Error) << args.join(' ').toStdString();
        EXPECT_FALSE(cl.Error.isEmpty()) << args.join(' ').toStdString();
        EXPECT_FALSE(cl.Error.contains('\n')) << args.join(' ').toStdString();
    }
}

TEST(InstanceMessageTest, FramesReadBackAndRefuseWhatIsNotOne) {
    const QStringList args{"--capture", "full", "--to", "file:/tmp/名字 \"x\".png"};
    FrameReader reader(kRequestMagic, kMaxRequestPayload);
    const QByteArray frame = EncodeRequest(args);
    for (char byte : frame)
        reader.Feed(QByteArray(1, byte));
    ASSERT_EQ(reader.Current(), FrameReader::State::Complete);
    EXPECT_EQ(DecodeRequestPayload(reader.Payload()), args);

    FrameReader replies(kReplyMagic, kMaxReplyPayload);
    ASSERT_EQ(replies.Feed(EncodeReply(4, "原因")), FrameReader::State::Complete);
    const std::optional<Reply> reply = DecodeReplyPayload(replies.Payload());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ExitCode, 4);
    EXPECT_EQ(reply->Text, "原因");

    // A reply is no request, and a request with too many or too long arguments is none either.
    EXPECT_EQ(FrameReader(kRequestMagic, kMaxRequestPayload).Feed(EncodeReply(0, "")),
              FrameReader::State::Invalid);
    EXPECT_FALSE(
        DecodeRequestPayload(EncodeRequest(QStringList(kMaxRequestArguments + 1, "a")).mid(kFrameHeader)));
    EXPECT_FALSE(
        DecodeRequestPayload(EncodeRequest({QString(kMaxArgumentBytes + 1, 'a')}).mid(kFrameHeader)));
    EXPECT_FALSE(DecodeRequestPayload(EncodeRequest({QString::fromLatin1("a\0b", 3)}).mid(kFrameHeader)));
    EXPECT_FALSE(DecodeReplyPayload({}));
}

class SaveToPathTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        image.fill(Qt::red);
    }
    QTemporaryDir dir;
    QImage image{QImage(7, 5, QImage::Format_RGB32)};
    TProgramSettings settings{96};
};

TEST_F(SaveToPathTest, AnExistingFileIsKeptUnlessOverwriteIsAsked) {
    const QString path = dir.filePath("a \"b\" $c.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    const PathSaveResult first = SaveCaptureToPath(image, path, false, settings);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.file, dir.filePath("a \"b\" $c (2).png"));
    EXPECT_EQ(codecs::ReadImage(first.file).size(), QSize(7, 5));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");
    kept.close();
    EXPECT_EQ(SaveCaptureToPath(image, path, false, settings).file, dir.filePath("a \"b\" $c (3).png"));

    const PathSaveResult replaced = SaveCaptureToPath(image, path, true, settings);
    ASSERT_TRUE(replaced.ok);
    EXPECT_EQ(replaced.file, path);
    EXPECT_EQ(codecs::ReadImage(path).pixel(3, 3), qRgb(255, 0, 0));
}

TEST_F(SaveToPathTest, WhereNothingCanBeWrittenSaysWhy) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub.png"));
    const QString cases[] = {dir.filePath("missing/a.png"), dir.filePath("sub.png"), "/proc/zc-test.png"};
    for (const QString& path : cases) {
        const PathSaveResult r = SaveCaptureToPath(image, path, true, settings);
        EXPECT_FALSE(r.ok) << path.toStdString();
        EXPECT_FALSE(r.error.isEmpty()) << path.toStdString();
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("sub.png")).isDir());
}

// The answer comes before the editor opens, and a picture that missed its destination
// opens there with the reason in the answer.
TEST(RequestDeliveryTest, AnswersOnceAndKeepsWhatWasNotDelivered) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    struct Case {
        const char* name;
        RequestDestination destination;
        QString file;
        ExitCode code;
        bool editor;
    } cases[] = {
        {"editor", RequestDestination::Editor, {}, ExitCode::Delivered, true},
        {"clipboard", RequestDestination::Clipboard, {}, ExitCode::Delivered, false},
        {"file", RequestDestination::File, dir.filePath("x.png"), ExitCode::Delivered, false},
        {"file in no folder", RequestDestination::File, dir.filePath("none/x.png"), ExitCode::Failed, true},
        {"auto-save without a folder", RequestDestination::AutoSave, {}, ExitCode::Failed, true},
        {"printer that fails", RequestDestination::Printer, {}, ExitCode::Failed, true},
        {"save dialog cancelled", RequestDestination::Settings, {}, ExitCode::Cancelled, false},
        {"text", RequestDestination::Text, {}, ExitCode::Delivered, false},
        {"no text", RequestDestination::Text, QStringLiteral("-"), ExitCode::Failed, true},
    };
    for (const Case& c : cases) {
        TProgramSettings settings(96);
        settings.AutoOutputFolder = dir.filePath("gone");
        QList<std::pair<ExitCode, QString>> answers;
        bool answeredBeforeEditor = false, editor = false;
        DeliveryServices sv;
        sv.ShowInEditor = [&](QImage) {
            editor = true;
            answeredBeforeEditor = !answers.isEmpty();
        };
        sv.SetClipboardImage = [](const QImage&) {};
        sv.SaveDialog = [](SaveDialogRequest&) { return false; };
        sv.Print = [](const QImage&) { return PrintOutcome::Failed; };
        // "-" stands for a capture with no text in it.
        sv.RecognizeText = [&](const QImage&) {
            return TextReading{true, false, c.file == "-" ? QString() : QStringLiteral("文字"), {}};
        };
        QString clipboardText;
        sv.SetClipboardText = [&](const QString& t) { clipboardText = t; };
        bool boxShown = false;
        sv.ShowError = sv.Inform = [&](const QString&) { boxShown = true; };
        sv.Names.DirExists = [](const QString& f) { return QFileInfo(f).isDir(); };
        sv.Names.FileExists = [](const QString& f) { return QFileInfo::exists(f); };
        CaptureRequest request;
        request.Destination = c.destination;
        request.File = c.destination == RequestDestination::File ? c.file : QString();
        DeliverRequested(picture, request, CaptureDestination::SaveAs, settings, sv,
                         [&](ExitCode code, const QString& text) {
                             answers.append({code, text});
                         });
        ASSERT_EQ(answers.size(), 1) << c.name;
        EXPECT_EQ(answers[0].first, c.code) << c.name;
        EXPECT_EQ(editor, c.editor) << c.name;
        EXPECT_FALSE(boxShown) << c.name << ": the reason goes to the caller";
        if (c.editor) {
            EXPECT_TRUE(answeredBeforeEditor) << c.name;
        }
        if (c.code == ExitCode::Failed) {
            EXPECT_FALSE(answers[0].second.isEmpty()) << c.name;
        }
        if (c.destination == RequestDestination::File && c.code == ExitCode::Delivered) {
            EXPECT_EQ(answers[0].second, c.file) << c.name;
        }
        if (c.destination == RequestDestination::Text && c.code == ExitCode::Delivered) {
            EXPECT_EQ(answers[0].second, QStringLiteral("文字")) << "the text is printed too";
            EXPECT_EQ(clipboardText, QStringLiteral("文字"));
        }
    }
}

} // namespace
} // namespace zc

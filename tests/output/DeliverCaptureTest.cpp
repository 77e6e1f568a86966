// Delivery of a finished capture to each destination, with the windows answered by fakes
// and real files in a temporary folder.
#include "output/DeliverCapture.h"
#include "codecs/ImageCodecs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace zc;

namespace {

// The fixed seed makes every call give the same pixels, so separately built captures compare
// equal; the result passes through PrepareCaptureImage at 96 dpi, as the tests of the resolution
// expect.
QImage Capture(int w = 64, int h = 32) {
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(rng.bounded(256), (x * 4) & 255, (y * 3) & 255));
    return PrepareCaptureImage(img, 96);
}

// Every window or system service DeliverCapture can call is a lambda that records its argument in
// one of these members, so each test checks what was shown, copied, printed or asked for by
// reading them back.
struct DeliveryTest : testing::Test {
    QTemporaryDir dir;
    TProgramSettings settings{96};
    QStringList informed, errors, openedFolders;
    std::vector<QImage> inEditor, clipboard, printed;
    std::vector<SaveDialogRequest> saveRequests;
    // Empty by default, which the SaveDialog lambda answers with false, the same as a cancelled
    // dialog.
    std::function<bool(SaveDialogRequest&)> saveAnswer;
    // Defaults to a successful print; the printer test swaps it for each case.
    std::function<PrintOutcome()> printAnswer = [] { return PrintOutcome::Printed; };
    TextReading reading;
    QStringList clipboardTexts;
    int settingsShown = 0;

    // Auto-save writes into the temporary folder; the trailing slash is kept as given, which is
    // why the opened-folder check expects it.
    void SetUp() override {
        settings.AutoOutputFolder = dir.path() + "/";
        settings.FilenameTemplate = "$Y-$M-$D_$H$N$S";
        settings.lastSaveAsPath = dir.path();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    DeliveryServices Services() {
        DeliveryServices sv;
        sv.ShowInEditor = [this](QImage i) { inEditor.push_back(i); };
        sv.SetClipboardImage = [this](const QImage& i) { clipboard.push_back(i); };
        sv.SaveDialog = [this](SaveDialogRequest& r) {
            saveRequests.push_back(r);
            return saveAnswer ? saveAnswer(r) : false;
        };
        sv.Print = [this](const QImage& i) {
            printed.push_back(i);
            return printAnswer();
        };
        sv.Inform = [this](const QString& t) { informed << t; };
        sv.ShowError = [this](const QString& t) { errors << t; };
        sv.ShowSettings = [this] { ++settingsShown; };
        sv.OpenFolder = [this](const QString& f) { openedFolders << f; };
        sv.RecognizeText = [this](const QImage&) { return reading; };
        sv.SetClipboardText = [this](const QString& t) { clipboardTexts << t; };
        sv.Names = DefaultFileNameEnvironment();
        // A fixed clock makes every template name predictable, so the expected file names can be
        // written out in full.
        sv.Names.Now = [] { return QDateTime(QDate(2006, 6, 18), QTime(19, 3, 26)); };
        sv.Names.FallbackFolder = "/nonexistent-home";
        sv.ImageExtensions = codecs::ImageExtensions();
        return sv;
    }
    // The image is taken by value and moved in; the default builds a fresh capture for each call.
    DeliveryOutcome Deliver(CaptureDestination d, QImage image = Capture()) {
        return DeliverCapture(std::move(image), d, settings, Services());
    }
    // Counts folders as well as files, so anything a delivery leaves in the folder shows up.
    int FilesInFolder() const {
        return int(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size());
    }
};

TEST_F(DeliveryTest, EditorClipboardAndPrinterGetThePictureAsIs) {
    const QImage image = Capture();
    Deliver(CaptureDestination::Editor, image);
    Deliver(CaptureDestination::Clipboard, image);
    Deliver(CaptureDestination::Printer, image);
    ASSERT_EQ(inEditor.size(), 1u);
    ASSERT_EQ(clipboard.size(), 1u);
    ASSERT_EQ(printed.size(), 1u);
    for (const QImage& got : {inEditor[0], clipboard[0], printed[0]}) {
        EXPECT_EQ(got, image);
        EXPECT_EQ(got.dotsPerMeterX(), 3780); // 96 dpi
    }
    EXPECT_EQ(FilesInFolder(), 0);
}

// Every outcome other than Printed, an exception thrown from the print window included, must still
// put the picture in the editor exactly once, and the printer is still asked each time.
TEST_F(DeliveryTest, APictureThatReachedNoPaperEndsInTheEditor) {
    const struct {
        const char* what;
        std::function<PrintOutcome()> answer;
    } cases[] = {
        {"no printer", [] { return PrintOutcome::NoPrinter; }},
        {"cancelled", [] { return PrintOutcome::Cancelled; }},
        {"job failed", [] { return PrintOutcome::Failed; }},
        {"window threw", []() -> PrintOutcome { throw std::runtime_error("printer gone"); }},
    };
    const QImage image = Capture();
    for (const auto& c : cases) {
        inEditor.clear();
        printAnswer = c.answer;
        const DeliveryOutcome out = Deliver(CaptureDestination::Printer, image);
        ASSERT_EQ(inEditor.size(), 1u) << c.what;
        EXPECT_EQ(inEditor[0], image) << c.what;
        EXPECT_TRUE(out.ShownInEditor) << c.what;
    }
    EXPECT_EQ(printed.size(), std::size(cases));
    EXPECT_EQ(FilesInFolder(), 0);
}

// Auto-save takes its own format and quality: the written JPEG must estimate near 40 while the
// Save As quality stays 90, yet the remembered format and last folder are updated as for a save.
TEST_F(DeliveryTest, AutoSaveWritesTheTemplateNameInTheFormatWithoutADialog) {
    settings.AutoOutputFormat = 2; // JPEG
    settings.AutoJPEGQuality = 40;
    settings.AutoOutputOpen = true;
    settings.JPEGQuality = 90;
    const DeliveryOutcome out = Deliver(CaptureDestination::AutoSave);
    EXPECT_TRUE(saveRequests.empty());
    const QString file = Path("2006-06-18_190326.jpg");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(out.SavedFile, file);
    EXPECT_NEAR(codecs::EstimateJpegQuality(file), 40, 2);
    EXPECT_EQ(settings.JPEGQuality, 90) << "auto-save does not store the quality";
    EXPECT_EQ(settings.NewImageSaveFormat, ".jpg");
    EXPECT_EQ(QDir::cleanPath(settings.lastSaveAsPath), QDir::cleanPath(dir.path()));
    EXPECT_EQ(openedFolders, QStringList{dir.path() + "/"});
    EXPECT_TRUE(out.KeepForeground);
    EXPECT_TRUE(inEditor.empty());

    // A second capture in the same second gets its own file.
    Deliver(CaptureDestination::AutoSave);
    // The clash is settled by adding " (2)" before the extension, not by overwriting the first
    // file.
    EXPECT_TRUE(QFile::exists(Path("2006-06-18_190326 (2).jpg")));
    EXPECT_EQ(FilesInFolder(), 2);
}

// Format codes 0, 1, 3 and 4 map to BMP, GIF, PNG and TIFF, code 2 being the JPEG of the test
// above; each saved file is read back to check its type and its 64 × 32 size.
TEST_F(DeliveryTest, EachAutoSaveFormatIsReadBackAsItsType) {
    using codecs::FileType;
    const struct {
        int format;
        FileType type;
    } cases[] = {{0, FileType::Bmp}, {1, FileType::Gif}, {3, FileType::Png}, {4, FileType::Tiff}};
    settings.FilenameTemplate = "f#";
    for (const auto& c : cases) {
        settings.AutoOutputFormat = c.format;
        const DeliveryOutcome out = Deliver(CaptureDestination::AutoSave);
        codecs::ImageParams p;
        const QImage img = codecs::ReadImage(out.SavedFile, &p);
        EXPECT_EQ(p.fileType, c.type) << c.format;
        EXPECT_EQ(img.size(), QSize(64, 32)) << c.format;
    }
}

// A missing auto-save folder raises no error message: the capture goes straight to the editor and
// nothing is written.
TEST_F(DeliveryTest, AutoSaveWithoutItsFolderGoesToTheEditor) {
    settings.AutoOutputFolder = Path("gone/");
    Deliver(CaptureDestination::AutoSave);
    EXPECT_EQ(inEditor.size(), 1u);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(FilesInFolder(), 0);
}

TEST_F(DeliveryTest, FailedWritesShowTheErrorThenTheEditor) {
    // A hand-edited template that would leave the folder; a folder where the file should go.
    settings.FilenameTemplate = "../escape";
    Deliver(CaptureDestination::AutoSave);
    EXPECT_FALSE(QFile::exists(QFileInfo(dir.path()).absolutePath() + "/escape.png"));
    // A directory stands where the chosen file should go, so writing it fails.
    QDir().mkpath(Path("taken.png"));
    saveAnswer = [this](SaveDialogRequest& r) {
        r.FileName = Path("taken.png");
        return true;
    };
    Deliver(CaptureDestination::SaveAs);
    const QString text = QStringLiteral("无法保存文件，它可能是只读的或正被其他程序使用。");
    // Both failures, the escaping template and the blocked Save As, show the same message once
    // each.
    EXPECT_EQ(errors, (QStringList{text, text}));
    ASSERT_EQ(inEditor.size(), 2u) << "the capture is never lost";
    EXPECT_EQ(inEditor[1].size(), QSize(64, 32));
}

// The dialog is offered the template name with the current format's extension; the answer gives a
// name without an extension and picks the BMP filter, so the file is written as chosen.bmp and BMP
// becomes the remembered format.
TEST_F(DeliveryTest, SaveAsProposesTheTemplateNameAndWritesTheChoice) {
    settings.NewImageSaveFormat = ".png";
    settings.PNG16M = false;
    saveAnswer = [this](SaveDialogRequest& r) {
        r.FileName = Path("chosen");
        r.FilterIndex = FilterIndexForFile(r.Filter, "x.bmp");
        return true;
    };
    const DeliveryOutcome out = Deliver(CaptureDestination::SaveAs);
    ASSERT_EQ(saveRequests.size(), 1u);
    EXPECT_EQ(saveRequests[0].Title, QStringLiteral("另存为"));
    EXPECT_EQ(saveRequests[0].FileName, Path("2006-06-18_190326.png"));
    EXPECT_EQ(saveRequests[0].Params.samplesPerPixel, 1) << "256 colours, as PNG16M says";
    EXPECT_EQ(out.SavedFile, Path("chosen.bmp"));
    EXPECT_EQ(codecs::ReadImage(Path("chosen.bmp")).size(), QSize(64, 32));
    EXPECT_EQ(settings.NewImageSaveFormat, ".bmp");
    EXPECT_TRUE(inEditor.empty());

    // Cancel: nothing written, nothing else happens.
    saveAnswer = nullptr;
    Deliver(CaptureDestination::SaveAs);
    EXPECT_EQ(FilesInFolder(), 1);
    EXPECT_TRUE(inEditor.empty());
    EXPECT_TRUE(errors.isEmpty());
}

// ARGB with alpha 0 comes out as RGB32 with alpha 255, and 120 dpi is stored as dots per metre:
// 120 / 0.0254 ≈ 4724.4, rounded to 4724.
TEST(PrepareCapture, TrueColourAtTheOutputResolutionWithoutACopyWhenAlreadySo) {
    QImage argb(8, 4, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 0));
    const QImage out = PrepareCaptureImage(argb, 120);
    EXPECT_EQ(out.format(), QImage::Format_RGB32);
    EXPECT_EQ(out.dotsPerMeterX(), int(std::lround(120 / 0.0254)));
    EXPECT_EQ(out.dotsPerMeterY(), out.dotsPerMeterX());
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 255);

    // Comparing data pointers shows that the second call hands back the same pixel data rather
    // than a converted copy.
    const uchar* pixels = out.constBits();
    const QImage again = PrepareCaptureImage(out, 120);
    EXPECT_EQ(again.constBits(), pixels) << "prepared once, never copied again";
}

} // namespace

// The recognised text goes to the clipboard; without text (none found, no models, a failure,
// a cancel) the editor keeps the capture, with a message except after a cancel.
TEST_F(DeliveryTest, TextGoesToTheClipboardAndEveryOtherReadingToTheEditor) {
    // Cases in order: text read, nothing read (one message), an error (shown once), and a cancel
    // (no message at all).
    const struct {
        TextReading reading;
        bool copied;
        int informed, errors;
    } cases[] = {
        {{true, false, QStringLiteral("识别的文字 text"), {}}, true, 0, 0},
        {{true, false, QString(), {}}, false, 1, 0},
        {{false, false, QString(), QStringLiteral("文字识别需要 tesseract-ocr-chi-sim")}, false, 0, 1},
        {{false, true, QString(), {}}, false, 0, 0},
    };
    for (const auto& c : cases) {
        informed.clear(), errors.clear(), inEditor.clear(), clipboardTexts.clear();
        reading = c.reading;
        const DeliveryOutcome out = Deliver(CaptureDestination::Text);
        SCOPED_TRACE(c.reading.text.toStdString() + c.reading.error.toStdString());
        EXPECT_EQ(out.CopiedText, c.copied ? c.reading.text : QString());
        EXPECT_EQ(clipboardTexts.size(), c.copied ? 1 : 0);
        // The editor gets the capture exactly when no text was copied.
        EXPECT_EQ(out.ShownInEditor, !c.copied);
        EXPECT_EQ(int(inEditor.size()), c.copied ? 0 : 1);
        EXPECT_EQ(informed.size(), c.informed);
        EXPECT_EQ(errors.size(), c.errors);
        if (c.errors) {
            // The error shown is the reading's own error text, passed on unchanged.
            EXPECT_EQ(errors[0], c.reading.error);
        }
    }
}

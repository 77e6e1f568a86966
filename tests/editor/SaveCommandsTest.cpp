// The frame's save, save-selection and open commands with answered dialogs and real files
// in a temporary folder.
#include "FrameFixture.h"
#include "codecs/ImageCodecs.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Texture that JPEG visibly changes, so a reload can be told from the original.
QImage Noisy(int w, int h, int dpi = 96) {
    QImage img(w, h, QImage::Format_RGB32);
    // A fixed seed of 7 gives the same picture on every call; red is random, while green and blue
    // wrap with &255.
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(rng.bounded(256), (x * 4) & 255, (y * 3) & 255));
    // Resolution stored as dots per metre: 96 dpi gives lround(3779.5) = 3780.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}

struct SaveTest : testing::Test {
    QTemporaryDir dir;
    EditorTestContext env;
    std::unique_ptr<TMainWin> win;
    TimgFrame* frame = nullptr;

    void SetUp() override {
        // Save proposals start in the temporary folder; quality 90 and auto-close off are the
        // baseline each test compares against.
        env.settings.lastSaveAsPath = dir.path();
        env.settings.JPEGQuality = 90;
        env.settings.AutoCloseEditor = false;
        win = std::make_unique<TMainWin>(env.Make());
        frame = win->Frame;
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The dialog answers with this name and, when given, these parameters' JPEG quality.
    void Answer(const QString& name, int quality = 0) {
        // The dialog hook fills in the chosen file and, when quality is non-zero, overrides the
        // preset JPEG quality; returning true accepts the dialog.
        env.saveDialog = [=, this](SaveDialogRequest& r) {
            r.FileName = Path(name);
            if (quality)
                r.Params.jpegQuality = quality;
            return true;
        };
    }
};

TEST_F(SaveTest, JpegSaveStoresTheQualityAndShowsTheStoredPicture) {
    ASSERT_TRUE(frame->LoadCaptureImage(Noisy(64, 48), 96));
    // The flip makes the capture modified, so the save must clear that state.
    frame->RotateFlip('H');
    ASSERT_TRUE(frame->IsModified());
    const QImage before = frame->ImageEn->Bitmap();
    // Template "cap#" with serial 5 and format .png gives the proposed name cap5.png.
    env.settings.FilenameTemplate = "cap#";
    env.settings.AutoSerial = 5;
    env.settings.NewImageSaveFormat = ".png";
    env.settings.PNG16M = false;
    Answer("shot.jpg", 75);
    frame->BntSaveClick();

    ASSERT_EQ(env.saveRequests.size(), 1u);
    const SaveDialogRequest& r = env.saveRequests[0];
    EXPECT_EQ(r.Title, QStringLiteral("另存为"));
    EXPECT_EQ(r.Filter,
              QStringLiteral("BMP 格式 (*.bmp)|*.bmp|GIF 格式 (*.gif)|*.gif|JPEG 格式 (*.jpg)|*.jpg|"
                             "JPEG2000 (*.jp2)|*.jp2|JPEG2000 编码流 (*.j2k)|*.j2k|PCX 格式 (*.pcx)|*.pcx|"
                             "PNG 格式 (*.png)|*.png|PPM 格式 (*.ppm)|*.ppm|TGA 格式 (*.tga)|*.tga|"
                             "TIFF 格式 (*.tif;*.tiff)|*.tif;*.tiff|Adobe PDF 格式 (*.pdf)|*.pdf"));
    EXPECT_EQ(r.FileName, Path("cap5.png")) << "proposal from the template in the last folder";
    EXPECT_EQ(r.Params.samplesPerPixel, 1) << "PNG preset from PNG16M";
    // The preset quality comes from the settings' 90, before the answer changes it.
    EXPECT_EQ(r.Params.jpegQuality, 90);
    EXPECT_FALSE(win->ChildDialogOpen);

    EXPECT_TRUE(env.errors.isEmpty());
    // The chosen quality and the format of the saved file become the new defaults.
    EXPECT_EQ(env.settings.JPEGQuality, 75);
    EXPECT_EQ(env.settings.NewImageSaveFormat, ".jpg");
    // The file's own quality tables must estimate close to the chosen 75.
    EXPECT_NEAR(codecs::EstimateJpegQuality(Path("shot.jpg")), 75, 2);
    EXPECT_EQ(frame->FileName, Path("shot.jpg"));
    EXPECT_EQ(win->windowTitle(), QStringLiteral("shot.jpg - Zembrite 编辑器"));
    EXPECT_FALSE(frame->IsModified());
    EXPECT_EQ(frame->ImageEn->Proc().RedoCount(), 0);
    // The view holds the decoded JPEG, not the picture that went in.
    const QImage stored = codecs::ReadImage(Path("shot.jpg"));
    EXPECT_EQ(frame->ImageEn->Bitmap().convertToFormat(QImage::Format_RGB32),
              stored.convertToFormat(QImage::Format_RGB32));
    // JPEG loses detail in the noisy texture, so the decoded picture differs from the one before
    // saving.
    EXPECT_NE(frame->ImageEn->Bitmap(), before);
    EXPECT_FALSE(env.busy) << "Busy restored";
}

TEST_F(SaveTest, ResavingAnOpenedJpegPresetsItsEstimatedQuality) {
    // The immediately invoked lambda builds the parameters with quality 80.
    ASSERT_TRUE(codecs::WriteImage(Noisy(40, 30), Path("photo.jpg"), codecs::FileType::Jpeg, [] {
        codecs::ImageParams p;
        p.jpegQuality = 80;
        return p;
    }()));
    ASSERT_TRUE(frame->OpenImageFile(Path("photo.jpg")));
    const int estimate = codecs::EstimateJpegQuality(Path("photo.jpg"));
    ASSERT_NEAR(estimate, 80, 1);

    const qint64 sourceBytes = QFileInfo(Path("photo.jpg")).size();
    // No quality given, so the dialog keeps its preset, the estimate of the file.
    Answer("photo.jpg"); // keep the preset
    frame->BntSaveClick();
    ASSERT_EQ(env.saveRequests.size(), 1u);
    EXPECT_EQ(env.saveRequests[0].Params.jpegQuality, estimate);
    EXPECT_EQ(env.saveRequests[0].FileName, Path("photo.jpg"));
    // The large preview's "before" size is the opened file's own.
    EXPECT_EQ(env.saveRequests[0].SourceBytes, sourceBytes);
    EXPECT_EQ(env.settings.JPEGQuality, 90) << "keeping the estimate leaves the setting";

    // An explicitly chosen 70 differs from the estimate and is stored.
    Answer("photo.jpg", 70);
    frame->BntSaveClick();
    EXPECT_EQ(env.settings.JPEGQuality, 70);
}

TEST_F(SaveTest, PdfPageHasThePhysicalSizeAndIsNotReloaded) {
    ASSERT_TRUE(frame->LoadCaptureImage(Noisy(200, 100, 50), 50));
    const QImage before = frame->ImageEn->Bitmap();
    Answer("doc.pdf", 33);
    frame->BntSaveClick();
    ASSERT_EQ(env.saveRequests.size(), 1u);
    EXPECT_EQ(env.saveRequests[0].SourceBytes, 0) << "a capture has no file of its own";
    // The page height follows the same way: 100 / 50 × 72 = 144 points.
    EXPECT_EQ(env.saveRequests[0].Params.pdfPageWidth, 288); // 200 / 50 × 72
    EXPECT_EQ(env.saveRequests[0].Params.pdfPageHeight, 144);
    QFile f(Path("doc.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The written file's page box carries the physical size in points.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 288 144]"));
    // A PDF is not read back into the view, so the picture is unchanged.
    EXPECT_EQ(frame->ImageEn->Bitmap(), before);
    EXPECT_EQ(frame->FileName, Path("doc.pdf"));
    EXPECT_EQ(env.settings.JPEGQuality, 90) << "a PDF does not set the JPEG quality";
}

TEST_F(SaveTest, AutoCloseAfterSavingACaptureButNotAnOpenedFile) {
    env.settings.AutoCloseEditor = true;
    // SetUp built the window with auto-close off, so it is rebuilt with it on.
    win = std::make_unique<TMainWin>(env.Make());
    frame = win->Frame;
    ASSERT_TRUE(frame->LoadCaptureImage(Noisy(20, 20), 96));
    // The flip makes the capture modified, which would normally bring up the close question.
    frame->RotateFlip('V');
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    Answer("a.png");
    frame->BntSaveClick();
    EXPECT_FALSE(win->isVisible());
    EXPECT_TRUE(env.asked.isEmpty()) << "no save question on the way out";

    // The saved file is opened in the same window; saving an opened file leaves the editor open.
    ASSERT_TRUE(frame->OpenImageFile(Path("a.png")));
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    Answer("b.png");
    frame->BntSaveClick();
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(QFile::exists(Path("b.png")));
}

TEST_F(SaveTest, FailedWritesKeepTheImageNameAndUndo) {
    ASSERT_TRUE(frame->LoadCaptureImage(Noisy(20, 20), 96));
    frame->RotateFlip('L');
    // A folder named taken.png makes the write fail; the other targets fail through a missing
    // folder and an unknown extension with filter index 0.
    QDir(dir.path()).mkdir("taken.png");
    for (const QString& target : {Path("taken.png"), Path("missing/x.png"), Path("x.unknown")}) {
        env.errors.clear();
        // target is captured by reference; the hook is only called inside this iteration.
        env.saveDialog = [&](SaveDialogRequest& r) {
            r.FileName = target;
            r.FilterIndex = 0;
            return true;
        };
        frame->BntSaveClick();
        EXPECT_EQ(env.errors, QStringList{QStringLiteral("无法保存文件，它可能是只读的或正被其他程序使用。")})
            << target.toStdString();
        // A failed write keeps the picture nameless and still modified.
        EXPECT_TRUE(frame->FileName.isEmpty());
        EXPECT_TRUE(frame->IsModified());
    }
    // Nothing half-written is left beside the targets.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    // Cancel: nothing at all.
    env.saveDialog = {};
    frame->BntSaveClick();
    EXPECT_TRUE(frame->IsModified());

    // An empty picture is refused before any dialog.
    frame->ImageEn->Clear();
    const size_t asked = env.saveRequests.size();
    frame->BntSaveClick();
    EXPECT_EQ(env.informed.last(), QStringLiteral("不能保存一个空图象。"));
    EXPECT_EQ(env.saveRequests.size(), asked);
}

TEST_F(SaveTest, SaveSelectionWritesThePartAndChangesNothingElse) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(frame->LoadCaptureImage(img, 96));
    // Inclusive corners give a 10×5 part, as the check on the written file shows.
    frame->ImageEn->Select(5, 5, 14, 9);
    env.settings.FilenameTemplate = "part";
    env.settings.NewImageSaveFormat = ".bmp";
    Answer("part.bmp");
    frame->SaveSelectiontoFile1Click();
    ASSERT_EQ(env.saveRequests.size(), 1u);
    EXPECT_EQ(env.saveRequests[0].Title, QStringLiteral("选定另存为"));
    EXPECT_EQ(env.saveRequests[0].FileName, "part.bmp") << "no folder for a fresh capture";
    EXPECT_EQ(codecs::ReadImage(Path("part.bmp")).size(), QSize(10, 5));
    // Saving a selection names neither the frame nor the window after the file.
    EXPECT_TRUE(frame->FileName.isEmpty());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Zembrite 编辑器"));
}

TEST_F(SaveTest, OpenStartsInTheOutputFolderAndReplacesWithoutAsking) {
    codecs::WriteImage(Noisy(10, 10), Path("in.png"), codecs::FileType::Png, {});
    ASSERT_TRUE(frame->LoadCaptureImage(Noisy(20, 20), 96));
    frame->RotateFlip('L');
    env.settings.AutoOutputFolder = dir.path();
    // The open dialog answers with this file.
    env.openAnswer = Path("in.png");
    frame->BntOpenClick();
    ASSERT_EQ(env.openRequests.size(), 1u);
    EXPECT_EQ(env.openRequests[0].StartFolder, dir.path());
    EXPECT_TRUE(env.openRequests[0].Filter.startsWith(QStringLiteral(
        "所有格式|*.jpg;*.jpe;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.cur;*.ico;*.png;*.pcx;*.jp2;*.j2k;"
        "*.tga;*.ppm;*.wmf|BMP 格式 (*.bmp)|*.bmp|CUR 格式 (*.cur)|*.cur")));
    // The modified capture is replaced without a question.
    EXPECT_TRUE(env.asked.isEmpty());
    EXPECT_EQ(frame->ImageEn->Bitmap().size(), QSize(10, 10));
    EXPECT_FALSE(frame->IsModified());
    // Opening a file clears the shaped-capture state through the context.
    EXPECT_TRUE(env.shapedCleared);
}

TEST_F(SaveTest, PrintAndEmailTakeTheSelectionOnWhiteOrTheWholePicture) {
    const QImage img = Noisy(40, 20, 120);
    ASSERT_TRUE(frame->LoadCaptureImage(img, 120));
    // With no selection, print and mail get the whole picture.
    frame->BntPrintClick();
    frame->BntEmailClick();
    // The ellipse's box is 20×20 starting at x 10, so part pixel (10,10) is picture pixel (20,10).
    frame->ImageEn->SelectEllipse(10, 0, 29, 19);
    frame->BntPrintClick();
    frame->BntEmailClick();
    ASSERT_EQ(env.printed.size(), 2u);
    ASSERT_EQ(env.mailed.size(), 2u);
    EXPECT_EQ(env.printed[0], img);
    EXPECT_EQ(env.mailed[0], img);
    for (const QImage& part : {env.printed[1], env.mailed[1]}) {
        EXPECT_EQ(part.size(), QSize(20, 20));
        EXPECT_EQ(part.pixel(0, 0), qRgb(255, 255, 255)) << "outside the ellipse";
        EXPECT_EQ(part.pixel(10, 10), img.pixel(20, 10));
        EXPECT_EQ(part.dotsPerMeterX(), img.dotsPerMeterX()) << "the picture's resolution travels along";
    }
    EXPECT_FALSE(env.busy) << "Busy only while the window is open";
}

} // namespace

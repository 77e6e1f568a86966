// The frame's save, save-selection, open and auto-save commands with answered dialogs and
// real files in a temporary folder.
#include "FrameFixture.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "platform/codecs/ImageCodecs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Texture that JPEG visibly changes, so a reload can be told from the original.
QImage Noisy(int w, int h, int dpi = 96) {
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(rng.bounded(256), (x * 4) & 255, (y * 3) & 255));
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}

struct SaveTest : testing::Test {
    QTemporaryDir dir;
    QObject panel;
    EditorTestContext env;
    std::unique_ptr<TMainWin> win;
    TimgFrame* frame = nullptr;

    void SetUp() override {
        env.panel = &panel;
        env.settings.lastSaveAsPath = dir.path();
        env.settings.JPEGQuality = 90;
        env.settings.AutoCloseEditor = false;
        win = std::make_unique<TMainWin>(env.Make());
        frame = win->Frame;
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The dialog answers with this name and, when given, these parameters' JPEG quality.
    void Answer(const QString& name, int quality = 0) {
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
    frame->RotateFlip('H');
    ASSERT_TRUE(frame->IsModified());
    const QImage before = frame->ImageEn->Bitmap();
    env.settings.FilenameTemplate = "cap#";
    env.settings.AutoSerial = 5;
    env.settings.NewImageSaveFormat = ".png";
    env.settings.PNG16M = false;
    Answer("shot.jpg", 75);
    frame->BntSaveClick(nullptr);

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
    EXPECT_EQ(r.Params.jpegQuality, 90);
    EXPECT_FALSE(win->ChildDialogOpen);

    EXPECT_TRUE(env.errors.isEmpty());
    EXPECT_EQ(env.settings.JPEGQuality, 75);
    EXPECT_EQ(env.settings.NewImageSaveFormat, ".jpg");
    EXPECT_NEAR(codecs::EstimateJpegQuality(Path("shot.jpg")), 75, 2);
    EXPECT_EQ(frame->FileName, Path("shot.jpg"));
    EXPECT_EQ(win->windowTitle(), QStringLiteral("shot.jpg - Zembrite 编辑器"));
    EXPECT_FALSE(frame->IsModified());
    EXPECT_EQ(frame->ImageEn->Proc().RedoCount(), 0);
    // The view holds the decoded JPEG, not the picture that went in.
    const QImage stored = codecs::ReadImage(Path("shot.jpg"));
    EXPECT_EQ(frame->ImageEn->Bitmap().convertToFormat(QImage::Format_RGB32),
              stored.convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(frame->ImageEn->Bitmap(), before);
    EXPECT_FALSE(env.busy) << "Busy restored";
}

TEST_F(SaveTest, ResavingAnOpenedJpegPresetsItsEstimatedQuality) {
    ASSERT_TRUE(codecs::WriteImage(Noisy(40, 30), Path("photo.jpg"), codecs::FileType::Jpeg, [] {
        codecs::ImageParams p;
        p.jpegQuality = 80;
        return p;
    }()));
    ASSERT_TRUE(frame->OpenImageFile(Path("photo.jpg")));
    const int estimate = codecs::EstimateJpegQuality(Path("photo.jpg"));
    ASSERT_NEAR(estimate, 80, 1);

    Answer("photo.jpg"); // keep the preset
    frame->BntSaveClick(nullptr);
    ASSERT_EQ(env.saveRequests.size(), 1u);
    EXPECT_EQ(env.saveRequests[0].Params.jpegQuality, estimate);
    EXPECT_EQ(env.saveRequests[0].FileName, Path("photo.jpg"));
    EXPECT_EQ(env.settings.JPEGQuality, 90) << "keeping the estimate leaves the setting";

    Answer("photo.jpg", 70);
    frame->BntSaveClick(nullptr);
    EXPECT_EQ(env.settings.JPEGQuality, 70);
}

TEST_F(SaveTest, PdfPageHasThePhysicalSizeAndIsNotReloaded) {
    ASSERT_TRUE(frame->LoadCaptureImage(Noisy(200, 100, 50), 50));
    const QImage before = frame->ImageEn->Bitmap();
    Answer("doc.pdf", 33);
    frame->BntSaveClick(nullptr);
    ASSERT_EQ(env.saveRequests.size(), 1u);
    EXPECT_EQ(env.saveRequests[0].Params.pdfPageWidth, 288); // 200 / 50 × 72
    EXPECT_EQ(env.saveRequests[0].Params.pdfPageHeight, 144);
    QFile f(Path("doc.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 288 144]"));
    EXPECT_EQ(frame->ImageEn->Bitmap(), before);
    EXPECT_EQ(frame->FileName, Path("doc.pdf"));
    EXPECT_EQ(env.settings.JPEGQuality, 90) << "a PDF does not set the JPEG quality";
}

TEST_F(SaveTest, AutoCloseAfterSavingACaptureButNotAnOpenedFile) {
    env.settings.AutoCloseEditor = true;
    win = std::make_unique<TMainWin>(env.Make());
    frame = win->Frame;
    ASSERT_TRUE(frame->LoadCaptureImage(Noisy(20, 20), 96));
    frame->RotateFlip('V');
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    Answer("a.png");
    frame->BntSaveClick(nullptr);
    EXPECT_FALSE(win->isVisible());
    EXPECT_TRUE(env.asked.isEmpty()) << "no save question on the way out";

    ASSERT_TRUE(frame->OpenImageFile(Path("a.png")));
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    Answer("b.png");
    frame->BntSaveClick(nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(QFile::exists(Path("b.png")));
}

TEST_F(SaveTest, FailedWritesKeepTheImageNameAndUndo) {
    ASSERT_TRUE(frame->LoadCaptureImage(Noisy(20, 20), 96));
    frame->RotateFlip('L');
    QDir(dir.path()).mkdir("taken.png");
    for (const QString& target : {Path("taken.png"), Path("missing/x.png"), Path("x.unknown")}) {
        env.errors.clear();
        env.saveDialog = [&](SaveDialogRequest& r) {
            r.FileName = target;
            r.FilterIndex = 0;
            return true;
        };
        frame->BntSaveClick(nullptr);
        EXPECT_EQ(env.errors, QStringList{QStringLiteral("无法保存文件，它可能是只读的或正被其他程序使用。")})
            << target.toStdString();
        EXPECT_TRUE(frame->FileName.isEmpty());
        EXPECT_TRUE(frame->IsModified());
    }
    // Nothing half-written is left beside the targets.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    // Cancel: nothing at all.
    env.saveDialog = {};
    frame->BntSaveClick(nullptr);
    EXPECT_TRUE(frame->IsModified());

    // An empty picture is refused before any dialog.
    frame->ImageEn->Clear();
    const size_t asked = env.saveRequests.size();
    frame->BntSaveClick(nullptr);
    EXPECT_EQ(env.informed.last(), QStringLiteral("不能保存一个空图象。"));
    EXPECT_EQ(env.saveRequests.size(), asked);
}

struct AutoSaveTest : SaveTest {
    void SetUp() override {
        SaveTest::SetUp();
        env.settings.CaptureDestination = 3;
        env.settings.AutoOutputFolder = dir.path() + "/";
        env.settings.FilenameTemplate = "$Y-$M-$D_$H$N$S";
        ASSERT_TRUE(frame->LoadCaptureImage(Noisy(64, 32), 96));
    }
};

TEST_F(AutoSaveTest, WritesTheTemplateNameInTheFormatWithoutADialog) {
    env.settings.AutoOutputFormat = 2;
    env.settings.AutoJPEGQuality = 40;
    env.settings.AutoOutputOpen = true;
    const QImage before = frame->ImageEn->Bitmap();
    frame->BntSaveClick(&panel);
    EXPECT_TRUE(env.saveRequests.empty());
    const QString file = Path("2006-06-18_190326.jpg");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_NEAR(codecs::EstimateJpegQuality(file), 40, 2);
    EXPECT_EQ(env.settings.JPEGQuality, 90) << "auto-save does not store the quality";
    EXPECT_EQ(frame->ImageEn->Bitmap(), before) << "no reload";
    EXPECT_EQ(frame->FileName, file);
    EXPECT_EQ(env.settings.NewImageSaveFormat, ".jpg");
    EXPECT_EQ(QDir::cleanPath(env.settings.lastSaveAsPath), QDir::cleanPath(dir.path()));
    EXPECT_EQ(env.openedFolders, QStringList{dir.path() + "/"});
    EXPECT_EQ(env.keepForeground, 1);

    // A second capture in the same second gets its own file.
    frame->BntSaveClick(&panel);
    EXPECT_TRUE(QFile::exists(Path("2006-06-18_190326 (2).jpg")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(AutoSaveTest, EachFormatIsReadBackAsItsType) {
    using codecs::FileType;
    const struct {
        int format;
        FileType type;
    } cases[] = {{0, FileType::Bmp}, {1, FileType::Gif}, {3, FileType::Png}, {4, FileType::Tiff}};
    env.settings.FilenameTemplate = "f#";
    for (const auto& c : cases) {
        env.settings.AutoOutputFormat = c.format;
        frame->BntSaveClick(&panel);
        codecs::ImageParams p;
        const QImage img = codecs::ReadImage(frame->FileName, &p);
        EXPECT_EQ(p.fileType, c.type) << c.format;
        EXPECT_EQ(img.size(), QSize(64, 32)) << c.format;
    }
}

TEST_F(AutoSaveTest, MissingFolderAsksForTheSettingsAndWritesNothing) {
    env.settings.AutoOutputFolder = Path("gone/");
    frame->BntSaveClick(&panel);
    EXPECT_EQ(env.informed,
              QStringList{QStringLiteral("输出文件夹不存在或路径无效! 请首先在设置中纠错此问题。")});
    EXPECT_EQ(env.settingsShown, 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(frame->FileName.isEmpty());
}

TEST_F(AutoSaveTest, FailedWriteShowsTheErrorThenTheEditor) {
    // A hand-edited template that would leave the folder.
    env.settings.FilenameTemplate = "../escape";
    frame->BntSaveClick(&panel);
    EXPECT_EQ(env.errors, QStringList{QStringLiteral("无法保存文件，它可能是只读的或正被其他程序使用。")});
    EXPECT_EQ(env.shownInEditor, 1);
    EXPECT_FALSE(QFile::exists(QFileInfo(dir.path()).absolutePath() + "/escape.png"));
    EXPECT_TRUE(frame->FileName.isEmpty());
}

TEST_F(AutoSaveTest, DestinationSaveAsFromThePanelUsesTheDialog) {
    env.settings.CaptureDestination = 2;
    env.settings.AutoCloseEditor = true;
    Answer("chosen.png");
    frame->BntSaveClick(&panel);
    EXPECT_EQ(env.saveRequests.size(), 1u);
    EXPECT_TRUE(QFile::exists(Path("chosen.png")));
}

TEST_F(SaveTest, SaveSelectionWritesThePartAndChangesNothingElse) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(frame->LoadCaptureImage(img, 96));
    frame->ImageEn->Select(5, 5, 14, 9);
    env.settings.FilenameTemplate = "part";
    env.settings.NewImageSaveFormat = ".bmp";
    Answer("part.bmp");
    frame->SaveSelectiontoFile1Click();
    ASSERT_EQ(env.saveRequests.size(), 1u);
    EXPECT_EQ(env.saveRequests[0].Title, QStringLiteral("选定另存为"));
    EXPECT_EQ(env.saveRequests[0].FileName, "part.bmp") << "no folder for a fresh capture";
    EXPECT_EQ(codecs::ReadImage(Path("part.bmp")).size(), QSize(10, 5));
    EXPECT_TRUE(frame->FileName.isEmpty());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Zembrite 编辑器"));
}

TEST_F(SaveTest, OpenStartsInTheOutputFolderAndReplacesWithoutAsking) {
    codecs::WriteImage(Noisy(10, 10), Path("in.png"), codecs::FileType::Png, {});
    ASSERT_TRUE(frame->LoadCaptureImage(Noisy(20, 20), 96));
    frame->RotateFlip('L');
    env.settings.AutoOutputFolder = dir.path();
    env.openAnswer = Path("in.png");
    frame->BntOpenClick();
    ASSERT_EQ(env.openRequests.size(), 1u);
    EXPECT_EQ(env.openRequests[0].StartFolder, dir.path());
    EXPECT_TRUE(env.openRequests[0].Filter.startsWith(QStringLiteral(
        "所有格式|*.jpg;*.jpe;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.cur;*.ico;*.png;*.pcx;*.jp2;*.j2k;"
        "*.tga;*.ppm;*.wmf|BMP 格式 (*.bmp)|*.bmp|CUR 格式 (*.cur)|*.cur")));
    EXPECT_TRUE(env.asked.isEmpty());
    EXPECT_EQ(frame->ImageEn->Bitmap().size(), QSize(10, 10));
    EXPECT_FALSE(frame->IsModified());
    EXPECT_TRUE(env.shapedCleared);
}

} // namespace

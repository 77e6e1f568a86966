// The board's objects stay editable after OK: reopening the board shows them over the picture
// as it was before, a command that changes pixels bakes them in and undo brings them back,
// and a saved PNG carries them to a fresh editor; a damaged file opens as a plain picture.
#include "FrameFixture.h"
#include "board/UTextBoard.h"
#include "common/LogCapture.h"
#include "common/VectorObjectCompare.h"
#include "editor/UimgFrame.h"
#include "view/ImageView.h"
#include "view/VectorView.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <libdeflate.h>

using namespace zc;

namespace {

// What the board showed when it opened.
struct BoardSeen {
    QImage picture;
    std::vector<VectorObject> objects;
};

// Answers the next board: records what it shows, lets `act` change it, then OK.
void OnBoard(BoardSeen* seen, std::function<void(TTextBoard&)> act = {}) {
    QTimer::singleShot(0, [seen, act] {
        auto* board = qobject_cast<TTextBoard*>(QApplication::activeModalWidget());
        if (!board) {
            OnBoard(seen, act);
            return;
        }
        seen->picture = board->ImageEnV->Bitmap();
        seen->objects.clear();
        for (const VectorObject& o : board->ImageEnV->Scene().Objects())
            seen->objects.push_back(o.Clone());
        if (act)
            act(*board);
        if (board->isVisible()) // unless `act` closed it
            board->BntOK->click();
    });
}

void AddObjects(TTextBoard& board, const std::vector<VectorObject>& objects) {
    for (const VectorObject& o : objects)
        board.ImageEnV->AddObject(o.Clone());
}

void ExpectSameObjects(const std::vector<VectorObject>& want, const std::vector<VectorObject>& got) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(test::SameObject(want[i], got[i])) << "object " << i;
}

QImage Gradient(int w, int h) {
    QImage im(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            im.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x * y) % 256));
    return im;
}

struct AnnotationsTest : testing::Test {
    EditorTestContext env;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<TimgFrame>> frames;
    const QImage original = Gradient(160, 120);
    const std::vector<VectorObject> drawn = test::EveryKindOfObject();

    TimgFrame& NewFrame() {
        EditorContext c = env.Make();
        c.ProgramFolder = dir.filePath("program/");
        c.DataFolder = dir.path() + "/";
        frames.push_back(std::make_unique<TimgFrame>(c));
        return *frames.back();
    }
    void SetUp() override {
        env.settings.AutoCloseEditor = false;
        env.settings.lastSaveAsPath = dir.path();
    }
    // A frame showing `original` with every kind of object drawn on it and OK pressed.
    TimgFrame& Drawn() {
        TimgFrame& f = NewFrame();
        f.ImageEn->SetImage(original);
        BoardSeen seen;
        OnBoard(&seen, [this](TTextBoard& b) { AddObjects(b, drawn); });
        f.MenuDrawClick();
        EXPECT_NE(f.ImageEn->Bitmap(), original);
        return f;
    }
    QString SavePng(TimgFrame& f, const QString& name) {
        const QString path = dir.filePath(name);
        env.saveDialog = [path](SaveDialogRequest& r) {
            r.FileName = path;
            r.Params.samplesPerPixel = 3;
            return true;
        };
        f.BntSaveClick();
        return path;
    }
};

TEST_F(AnnotationsTest, ReopenedBoardShowsTheObjectsOverThePictureBefore) {
    TimgFrame& f = Drawn();
    const QImage flattened = f.ImageEn->Bitmap();
    BoardSeen seen;
    OnBoard(&seen); // OK without a change
    f.MenuDrawClick();
    EXPECT_EQ(seen.picture, original);
    ExpectSameObjects(drawn, seen.objects);
    EXPECT_EQ(f.ImageEn->Bitmap(), flattened);
    for (int again = 0; again < 2; ++again) { // nothing drifts from one reopening to the next
        OnBoard(&seen);
        f.MenuDrawClick();
    }
    ExpectSameObjects(drawn, seen.objects);
    EXPECT_EQ(f.ImageEn->Bitmap(), flattened);

    // Moving one object and deleting another: the next board sees the edit, still over the original.
    OnBoard(&seen, [](TTextBoard& b) {
        b.ImageEnV->MoveObject(b.ImageEnV->IdAt(3), 7, 2);
        b.ImageEnV->RemoveObject(b.ImageEnV->IdAt(0));
    });
    f.MenuDrawClick();
    OnBoard(&seen);
    f.MenuDrawClick();
    EXPECT_EQ(seen.picture, original);
    ASSERT_EQ(seen.objects.size(), drawn.size() - 1);
    EXPECT_EQ(seen.objects[2].Left, drawn[3].Left + 7);

    // Deleting every object and OK leaves the picture as it was before the board.
    OnBoard(&seen, [](TTextBoard& b) { b.ImageEnV->RemoveAllObjects(); });
    f.MenuDrawClick();
    EXPECT_EQ(f.ImageEn->Bitmap(), original);
}

TEST_F(AnnotationsTest, CropBakesTheObjectsInAndUndoBringsThemBack) {
    TimgFrame& f = Drawn();
    const QImage flattened = f.ImageEn->Bitmap();
    f.ImageEn->Select(10, 10, 150, 100);
    f.BntCropClick();
    const QImage cropped = f.ImageEn->Bitmap();
    BoardSeen seen;
    OnBoard(&seen, [](TTextBoard& b) { b.BntCancel->click(); });
    f.MenuDrawClick();
    EXPECT_EQ(seen.picture, cropped); // the drawing is part of the picture now
    EXPECT_TRUE(seen.objects.empty());

    f.MenuUndoClick();
    ASSERT_EQ(f.ImageEn->Bitmap(), flattened);
    OnBoard(&seen, [](TTextBoard& b) { b.BntCancel->click(); });
    f.MenuDrawClick();
    EXPECT_EQ(seen.picture, original);
    ExpectSameObjects(drawn, seen.objects);
    // Undoing the board itself leaves a picture without objects.
    f.MenuUndoClick();
    EXPECT_EQ(f.ImageEn->Bitmap(), original);
    EXPECT_EQ(f.Annotations.Find(original), nullptr);
}

TEST_F(AnnotationsTest, SavedPngReopensEditableInAFreshEditor) {
    TimgFrame& f = Drawn();
    const QString path = SavePng(f, "annotated.png");
    const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(saved.isNull());

    TimgFrame& fresh = NewFrame();
    ASSERT_TRUE(fresh.OpenImageFile(path));
    EXPECT_EQ(fresh.ImageEn->Bitmap(), saved);
    BoardSeen seen;
    OnBoard(&seen);
    fresh.MenuDrawClick();
    EXPECT_EQ(seen.picture, original);
    ExpectSameObjects(drawn, seen.objects);
    EXPECT_EQ(fresh.ImageEn->Bitmap().convertToFormat(QImage::Format_RGB32), saved);

    // The other formats are written as ever.
    env.saveDialog = [this](SaveDialogRequest& r) {
        r.FileName = dir.filePath("plain.bmp");
        return true;
    };
    fresh.BntSaveClick();
    QFile bmp(dir.filePath("plain.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    EXPECT_FALSE(bmp.readAll().contains("zcAN"));
}

// Rewrites a chunk's CRC after its data was changed, so only our own checks can notice.
void FixCrc(QByteArray& png, const char* type) {
    const qsizetype at = png.indexOf(type) - 4;
    const auto* d = reinterpret_cast<const uint8_t*>(png.constData());
    const uint32_t n = uint32_t(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
    const uint32_t crc = libdeflate_crc32(0, d + at + 4, n + 4);
    for (int i = 0; i < 4; ++i)
        png[at + 8 + n + i] = char(crc >> (24 - 8 * i));
}

// Keeps the first `keep` bytes of a chunk's data, its length and CRC made to match.
void CutChunk(QByteArray& png, const char* type, int keep) {
    const qsizetype at = png.indexOf(type) - 4;
    const auto* d = reinterpret_cast<const uint8_t*>(png.constData());
    const uint32_t n = uint32_t(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
    png.remove(at + 8 + keep, qsizetype(n) - keep);
    for (int i = 0; i < 4; ++i)
        png[at + i] = char(uint32_t(keep) >> (24 - 8 * i));
    FixCrc(png, type);
}

TEST_F(AnnotationsTest, DamagedChunksOpenAsAPlainPictureWithALogLine) {
    TimgFrame& f = Drawn();
    const QString path = SavePng(f, "annotated.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    const QImage saved = QImage::fromData(good).convertToFormat(QImage::Format_RGB32);
    const qsizetype an = good.indexOf("zcAN") + 4, px = good.indexOf("zcPX") + 4;
    const struct {
        const char* name;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"foreign version", [&](QByteArray& b) { b[an] = 7, FixCrc(b, "zcAN"); }},
        {"pixels garbled", [&](QByteArray& b) { b[px + 30] = char(b[px + 30] ^ 0x33), FixCrc(b, "zcPX"); }},
        {"bad CRC", [&](QByteArray& b) { b[an + 20] = char(b[an + 20] ^ 1); }},
        {"pixels cut short", [&](QByteArray& b) { CutChunk(b, "zcPX", 40); }},
    };
    for (const auto& c : cases) {
        QByteArray bytes = good;
        c.damage(bytes);
        const QString damaged = dir.filePath(QString::fromLatin1(c.name) + ".png");
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        TimgFrame& g = NewFrame();
        test::LogCapture log;
        ASSERT_TRUE(g.OpenImageFile(damaged)) << c.name;
        EXPECT_EQ(g.ImageEn->Bitmap().convertToFormat(QImage::Format_RGB32), saved) << c.name;
        EXPECT_EQ(g.Annotations.Count(), 0u) << c.name;
        EXPECT_EQ(log.In("zc.open").size(), 1) << c.name << ": " << log.Lines.join('\n').toStdString();
    }
}

} // namespace

// The processing object: undo and redo lists, and what the selection shapes do to crop,
// copy, cut and clear. Without a display.
#include "imaging/ImageProc.h"

#include <gtest/gtest.h>

using namespace zc::imaging;

namespace {

// Every pixel a distinct colour, so a wrong offset shows.
QImage Numbered(int w, int h, bool alpha = false) {
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(x * 7 % 256, y * 11 % 256, (x + y) % 200 + 1, 255));
    return img;
}

struct Doc {
    QImage image;
    SelectionArea sel;
    ImageProc proc{&image, &sel};
    int changes = 0;
    explicit Doc(QImage img) : image(std::move(img)) {
        proc.Changed = [this] { ++changes; };
    }
};

TEST(Snapshots, RoundTripKeepsPixelsFormatAndResolution) {
    for (bool alpha : {false, true}) {
        QImage img = Numbered(1200, 900, alpha); // several blocks of 4 MB
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(2000);
        const CompressedImage c(img);
        const QImage back = c.ToImage();
        EXPECT_EQ(back, img);
        EXPECT_EQ(back.format(), img.format());
        EXPECT_EQ(back.dotsPerMeterY(), 2000);
    }
    EXPECT_TRUE(CompressedImage(QImage()).ToImage().isNull());
}

TEST(Snapshots, FlatScreenshotCompressesWell) {
    QImage img(1920, 1080, QImage::Format_RGB32);
    img.fill(qRgb(240, 240, 240));
    const CompressedImage c(img);
    EXPECT_LT(c.CompressedBytes() * 50, c.RawBytes());
}

TEST(Undo, SixteenEditsKeepFifteen) {
    Doc d(Numbered(8, 8));
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(d.proc.Flip(i % 2 ? Qt::Vertical : Qt::Horizontal));
    EXPECT_EQ(d.proc.UndoCount(), 15);
    int undone = 0;
    while (d.proc.Undo())
        ++undone;
    EXPECT_EQ(undone, 15);
    // The oldest edit (the first horizontal flip) cannot be undone.
    EXPECT_EQ(d.image, Numbered(8, 8).mirrored(true, false));
    EXPECT_EQ(d.proc.RedoCount(), 15);
}

TEST(Undo, ATrialOnAFullListIsRestoredAndDroppedWithoutLosingTheOldest) {
    Doc d(Numbered(8, 8));
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(d.proc.Flip(i % 2 ? Qt::Vertical : Qt::Horizontal));
    const QImage before = d.image;
    d.sel.SetRectangle(QRect(1, 1, 3, 3));
    d.proc.AutoUndo = false;
    d.proc.SaveTrialUndo();
    EXPECT_EQ(d.proc.UndoCount(), 16);
    d.image.fill(Qt::black); // the trial
    ASSERT_TRUE(d.proc.RestoreNewestUndo());
    EXPECT_EQ(d.image, before);
    EXPECT_EQ(d.proc.UndoCount(), 16);
    EXPECT_TRUE(d.sel.IsSelected()); // the trial can be repeated on the same pixels
    ASSERT_TRUE(d.proc.DropNewestUndo());
    EXPECT_EQ(d.proc.UndoCount(), 15);
    int undone = 0;
    while (d.proc.Undo())
        ++undone;
    EXPECT_EQ(undone, 15);
    EXPECT_EQ(d.image, Numbered(8, 8)); // the first flip is still there to undo
}

TEST(Undo, RedoRestoresAndANewEditKeepsRedo) {
    const QImage original = Numbered(6, 4);
    Doc d(original);
    d.proc.RotateQuarter(1);
    const QImage rotated = d.image;
    EXPECT_EQ(rotated.size(), QSize(4, 6));
    // Counter-clockwise: the top-right pixel lands top-left.
    EXPECT_EQ(rotated.pixel(0, 0), original.pixel(5, 0));
    ASSERT_TRUE(d.proc.Undo());
    EXPECT_EQ(d.image, original);
    EXPECT_EQ(d.proc.UndoCount(), 0);
    EXPECT_EQ(d.proc.RedoCount(), 1);
    d.proc.Flip(Qt::Vertical);
    EXPECT_EQ(d.proc.RedoCount(), 1);
    ASSERT_TRUE(d.proc.Redo());
    EXPECT_EQ(d.image, rotated);
    EXPECT_EQ(d.proc.UndoCount(), 2);
    EXPECT_FALSE(d.proc.Redo());
}

TEST(Undo, ReusedSnapshotNeverHidesALaterChange) {
    // After an undo the restored snapshot is reused for the next step, but only while the
    // image is untouched: a pixel written in between must survive redo and undo.
    Doc d(Numbered(8, 8));
    d.proc.Flip(Qt::Horizontal);
    ASSERT_TRUE(d.proc.Undo());
    d.image.setPixel(0, 0, qRgb(1, 2, 3));
    ASSERT_TRUE(d.proc.Redo());
    EXPECT_EQ(d.image, Numbered(8, 8).mirrored(true, false));
    ASSERT_TRUE(d.proc.Undo());
    EXPECT_EQ(d.image.pixel(0, 0), qRgb(1, 2, 3));
    // Walking the lists back and forth without changes gives the same images.
    ASSERT_TRUE(d.proc.Redo());
    ASSERT_TRUE(d.proc.Undo());
    EXPECT_EQ(d.image.pixel(0, 0), qRgb(1, 2, 3));
}

TEST(Undo, DeferredSnapshotsCompactToTheSameImages) {
    const QImage original = Numbered(300, 200);
    Doc d(original);
    d.proc.Flip(Qt::Horizontal);           // the snapshot shares the old image until compacted
    d.image.setPixel(0, 0, qRgb(9, 9, 9)); // in-place change after the flip
    EXPECT_TRUE(d.proc.HasDeferredSnapshots());
    d.proc.CompactSnapshots();
    EXPECT_FALSE(d.proc.HasDeferredSnapshots());
    ASSERT_TRUE(d.proc.Undo());
    EXPECT_EQ(d.image, original);
    d.proc.CompactSnapshots();
    ASSERT_TRUE(d.proc.Redo());
    QImage expected = original.mirrored(true, false);
    expected.setPixel(0, 0, qRgb(9, 9, 9));
    EXPECT_EQ(d.image, expected);
    // Many edits without a pause keep at most one image uncompressed per list (flat
    // images compress to almost nothing, so the bytes show how many wait).
    QImage flat(300, 200, QImage::Format_RGB32);
    flat.fill(Qt::gray);
    Doc f(flat);
    for (int i = 0; i < 20; ++i)
        f.proc.Flip(Qt::Vertical);
    EXPECT_EQ(f.proc.UndoCount(), 15);
    EXPECT_LT(f.proc.UndoList().CompressedBytes(), 2 * std::size_t(flat.sizeInBytes()));
}

TEST(Undo, AutoUndoOffRecordsNothing) {
    Doc d(Numbered(4, 4));
    d.proc.AutoUndo = false;
    d.proc.Flip(Qt::Horizontal);
    EXPECT_EQ(d.proc.UndoCount(), 0);
    d.proc.AutoUndo = true;
    d.proc.SaveUndo();
    EXPECT_EQ(d.proc.UndoCount(), 1);
}

// Rectangle, ellipse and freehand over a 10 × 10 image: which pixels survive a crop/copy.
struct ShapeCase {
    const char* name;
    void (*select)(SelectionArea&);
    QRect box;             // expected bounding box
    QList<QPoint> inside;  // keep their colour
    QList<QPoint> outside; // become white (image coordinates)
};

const ShapeCase kShapes[] = {
    {"rectangle",
     [](SelectionArea& s) { s.SetRectangle(QRect(QPoint(2, 3), QPoint(6, 8))); },
     QRect(2, 3, 5, 6),
     {{2, 3}, {6, 8}, {4, 5}},
     {}},
    {"ellipse",
     [](SelectionArea& s) { s.SetEllipse(QRect(QPoint(0, 0), QPoint(8, 8))); },
     QRect(0, 0, 9, 9),
     {{4, 4}, {4, 0}, {0, 4}},
     {{0, 0}, {8, 0}, {0, 8}, {8, 8}}},
    {"freehand triangle",
     [](SelectionArea& s) {
         s.SetPolygon(QPolygon({QPoint(1, 1), QPoint(8, 1), QPoint(1, 8)}));
     },
     QRect(1, 1, 8, 8),
     {{1, 1}, {2, 2}, {1, 7}},
     {{8, 8}, {7, 7}, {6, 6}}},
};

TEST(Selection, CropAndCopyWhiteOutsideTheMask) {
    for (const auto& c : kShapes) {
        SCOPED_TRACE(c.name);
        const QImage src = Numbered(10, 10);
        Doc d(src);
        c.select(d.sel);
        ASSERT_TRUE(d.sel.IsSelected());
        EXPECT_EQ(d.sel.BoundingBox(src.size()), c.box);
        const QImage copy = d.proc.CopySelection();
        ASSERT_EQ(copy.size(), c.box.size());
        for (QPoint p : c.inside)
            EXPECT_EQ(copy.pixel(p - c.box.topLeft()), src.pixel(p)) << p.x() << "," << p.y();
        for (QPoint p : c.outside)
            EXPECT_EQ(copy.pixel(p - c.box.topLeft()), qRgb(255, 255, 255)) << p.x() << "," << p.y();
        EXPECT_EQ(d.proc.UndoCount(), 0); // copying is not an edit
        ASSERT_TRUE(d.proc.CropSel());
        EXPECT_EQ(d.image, copy);
        EXPECT_FALSE(d.sel.IsSelected());
        EXPECT_EQ(d.proc.UndoCount(), 1);
    }
}

TEST(Selection, InvertedSelectionCoversTheRest) {
    Doc d(Numbered(10, 10));
    d.sel.SetRectangle(QRect(QPoint(2, 2), QPoint(5, 5)));
    d.sel.Invert();
    EXPECT_EQ(d.sel.BoundingBox(d.image.size()), QRect(0, 0, 10, 10));
    ASSERT_TRUE(d.proc.ClearSel());
    EXPECT_EQ(d.image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(d.image.pixel(3, 3), Numbered(10, 10).pixel(3, 3));
}

TEST(Selection, CutLeavesHoleOrWhite) {
    // With alpha: a transparent hole, the colour outside the ellipse untouched.
    Doc a(Numbered(10, 10, true));
    a.sel.SetEllipse(QRect(QPoint(0, 0), QPoint(9, 9)));
    ASSERT_TRUE(a.proc.MakeSelectionTransparent());
    EXPECT_EQ(qAlpha(a.image.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(a.image.pixel(0, 0)), 255);
    EXPECT_EQ(a.proc.UndoCount(), 1);
    // Without alpha: white, and still no alpha channel.
    Doc b(Numbered(10, 10));
    b.sel.SetEllipse(QRect(QPoint(0, 0), QPoint(9, 9)));
    ASSERT_TRUE(b.proc.ClearSel());
    EXPECT_EQ(b.image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(b.image.pixel(0, 0), Numbered(10, 10).pixel(0, 0));
    EXPECT_FALSE(b.image.hasAlphaChannel());
}

TEST(Selection, DegenerateShapesSelectNothing) {
    SelectionArea s;
    s.SetPolygon(QPolygon({QPoint(3, 3)}));
    EXPECT_FALSE(s.IsSelected());
    EXPECT_EQ(s.PolygonPointCount(), 1);
    s.SetRectangle(QRect(5, 5, 0, 3));
    EXPECT_FALSE(s.IsSelected());
    // A selection partly outside the image is clipped to it.
    s.SetRectangle(QRect(QPoint(-5, -5), QPoint(3, 3)));
    EXPECT_EQ(s.BoundingBox(QSize(10, 10)), QRect(0, 0, 4, 4));
    // Wholly outside: nothing to crop.
    QImage img = Numbered(10, 10);
    SelectionArea far;
    far.SetRectangle(QRect(20, 20, 5, 5));
    ImageProc p(&img, &far);
    EXPECT_FALSE(p.CropSel());
    EXPECT_EQ(p.UndoCount(), 0);
}

TEST(Operations, QuarterTurnsSwapTheResolutions) {
    QImage img = Numbered(4, 2);
    img.setDotsPerMeterX(3780);  // 96 dpi across
    img.setDotsPerMeterY(11811); // 300 dpi down
    SelectionArea sel;
    ImageProc p(&img, &sel);
    const struct { int quarters, x, y; } turns[] = {{1, 11811, 3780}, {-1, 3780, 11811}, {2, 3780, 11811}};
    for (const auto& t : turns) {
        ASSERT_TRUE(p.RotateQuarter(t.quarters));
        EXPECT_EQ(img.dotsPerMeterX(), t.x) << t.quarters;
        EXPECT_EQ(img.dotsPerMeterY(), t.y) << t.quarters;
    }
}

TEST(Operations, OnePixelAndEmptyImages) {
    Doc one(Numbered(1, 1));
    one.sel.SetRectangle(QRect(0, 0, 1, 1));
    EXPECT_TRUE(one.proc.CropSel());
    EXPECT_TRUE(one.proc.RotateQuarter(-1));
    EXPECT_TRUE(one.proc.Undo());
    Doc none{QImage()};
    EXPECT_FALSE(none.proc.Flip(Qt::Horizontal));
    EXPECT_FALSE(none.proc.ClearSel());
    EXPECT_TRUE(none.proc.CopySelection().isNull());
    EXPECT_FALSE(none.proc.ReplaceImage(QImage()));
    EXPECT_EQ(none.changes, 0);
}

} // namespace

// The image view offscreen: zoom about a point, clamped scrolling, selections drawn with
// the mouse, the darkened outside, the update lock.
#include "view/ImageView.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// A solid image, so any pixel of it has a known colour.
QImage Plain(int w, int h, QColor c = QColor(100, 150, 200)) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Showing the view and waiting for it to be exposed gives the viewport its real size and lets
// grab() paint.
struct ViewFixture : testing::Test {
    ImageView view;
    void SetUp() override {
        view.resize(420, 320);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QWidget* vp() { return view.viewport(); }
    // Passing through the midpoint gives the view more than one move event before the release.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(vp(), Qt::LeftButton, mods, from);
        QTest::mouseMove(vp(), (from + to) / 2);
        QTest::mouseMove(vp(), to);
        QTest::mouseRelease(vp(), Qt::LeftButton, mods, to);
    }
};

TEST_F(ViewFixture, ScrollOffsetsAreClamped) {
    view.SetImage(Plain(1000, 800));
    const QSize vs = vp()->size();
    // At the starting zoom the scroll range is the image width less the viewport width.
    EXPECT_EQ(view.MaxViewX(), 1000 - vs.width());
    // -50 is clamped to 0 and 100000 to 800 minus the viewport height.
    view.SetViewXY(-50, 100000);
    EXPECT_EQ(view.ViewX(), 0);
    EXPECT_EQ(view.ViewY(), 800 - vs.height());
    // A fitting image is centred and cannot scroll.
    view.SetImage(Plain(50, 40));
    view.SetViewXY(30, 30);
    EXPECT_EQ(view.ViewX(), 0);
    // A 50-pixel-wide image is centred, so the middle of the viewport maps to bitmap column 25.
    EXPECT_EQ(view.XScr2Bmp(vs.width() / 2), 25);
}

TEST_F(ViewFixture, ZoomAtKeepsThePointAndCentresIt) {
    view.SetImage(Plain(2000, 2000));
    QSignalSpy changes(&view, &ImageView::ViewChange);
    const QSize vs = vp()->size();
    view.SetViewXY(300, 400);
    const int bx = view.XScr2Bmp(100), by = view.YScr2Bmp(50); // 400, 450
    // Takes a screen point; afterwards that bitmap point lies at the centre of the viewport rather
    // than under the pointer.
    view.ZoomAt(100, 50, 200);
    EXPECT_EQ(view.Zoom(), 200);
    EXPECT_EQ(view.XScr2Bmp(vs.width() / 2), bx);
    EXPECT_EQ(view.YScr2Bmp(vs.height() / 2), by);
    const int before = int(changes.count());
    // Setting an unchanged zoom must not emit ViewChange.
    view.SetZoom(200); // same value: nothing
    EXPECT_EQ(changes.count(), before);
}

TEST_F(ViewFixture, RectangleEllipseAndFreehandWithTheMouse) {
    view.SetImage(Plain(200, 150)); // fits: centred
    // o is the screen position of bitmap (0, 0), so at this zoom an offset from o is also a bitmap
    // offset.
    const QPoint o(int(view.XBmp2Scr(0)), int(view.YBmp2Scr(0)));
    QSignalSpy changed(&view, &ImageView::SelectionChange);

    view.SetMode(ImageView::MouseMode::SelectRect);
    Drag(o + QPoint(10, 20), o + QPoint(59, 69));
    ASSERT_TRUE(view.Selected());
    // Both corners are inclusive: 10 to 59 is 50 pixels.
    EXPECT_EQ(view.SelectionBox(), QRect(QPoint(10, 20), QPoint(59, 69)));
    EXPECT_GE(changed.count(), 1);

    // Dragging inside moves it.
    Drag(o + QPoint(30, 30), o + QPoint(40, 35));
    // Shifted by the drag's (10, 5): (10, 20) becomes (20, 25).
    EXPECT_EQ(view.SelectionBox(), QRect(QPoint(20, 25), QPoint(69, 74)));

    // A click beside it drops it.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, o + QPoint(150, 120));
    EXPECT_FALSE(view.Selected());

    view.SetMode(ImageView::MouseMode::SelectEllipse);
    Drag(o + QPoint(0, 0), o + QPoint(99, 99));
    EXPECT_EQ(view.Selection().shape(), imaging::SelectionArea::Shape::Ellipse);

    view.SetMode(ImageView::MouseMode::SelectPolygon);
    QTest::mousePress(vp(), Qt::LeftButton, {}, o + QPoint(10, 10));
    for (QPoint p : {QPoint(80, 10), QPoint(80, 80), QPoint(10, 80)})
        QTest::mouseMove(vp(), o + p);
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, o + QPoint(10, 80));
    ASSERT_TRUE(view.Selected());
    EXPECT_EQ(view.Selection().shape(), imaging::SelectionArea::Shape::Polygon);
    // The press and the three moves give at least four points.
    EXPECT_GE(view.PolygonPointCount(), 4);
    // A single click leaves a one-point outline that selects nothing.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, o + QPoint(5, 5));
    EXPECT_FALSE(view.Selected());
    EXPECT_EQ(view.PolygonPointCount(), 1);
}

TEST_F(ViewFixture, ZoomRectangleFillsTheView) {
    view.SetImage(Plain(2000, 2000));
    view.SetMode(ImageView::MouseMode::ZoomRect);
    // Screen points of bitmap (100, 100) and (200, 150), a 100×50 area.
    const QPoint a(int(view.XBmp2Scr(100)), int(view.YBmp2Scr(100)));
    const QPoint b(int(view.XBmp2Scr(200)), int(view.YBmp2Scr(150)));
    Drag(a, b);
    // Stretching a 100-pixel-wide area across the viewport takes well over 250 %.
    EXPECT_GT(view.Zoom(), 250);
    EXPECT_FALSE(view.Selected());
    // The middle of the dragged rectangle is now in the middle of the view.
    EXPECT_NEAR(view.XScr2Bmp(vp()->width() / 2), 150, 2);
    EXPECT_NEAR(view.YScr2Bmp(vp()->height() / 2), 125, 2);
}

TEST_F(ViewFixture, SelectionDraggedPastTheEdgeScrolls) {
    view.SetImage(Plain(3000, 3000));
    view.SetMode(ImageView::MouseMode::SelectRect);
    // These are viewport coordinates; with a 3000-pixel image the view starts at (0, 0).
    QTest::mousePress(vp(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(vp(), QPoint(200, 200));
    QTest::mouseMove(vp(), QPoint(vp()->width() + 30, 200));
    // The view scrolls on its own timer while the pointer stays past the edge.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.ViewX() > 0; }, 5000));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, QPoint(vp()->width() + 30, 200));
    EXPECT_GT(view.ViewX(), 0);
    // After the scroll the selection's right edge, in bitmap pixels, lies beyond the first
    // screenful.
    EXPECT_GT(view.SelectionBox().right(), vp()->width());
}

TEST_F(ViewFixture, ResizeByHandle) {
    view.SetImage(Plain(200, 150));
    view.SetMode(ImageView::MouseMode::SelectRect);
    // Covers 10..49 inclusive, so the corner handle is at bitmap (50, 50), just past the last
    // pixel.
    view.Select(10, 10, 49, 49);
    const QPoint corner(int(view.XBmp2Scr(50)), int(view.YBmp2Scr(50)));
    Drag(corner, corner + QPoint(20, 10));
    // The dragged corner follows the pointer to 50 + 20 and 50 + 10.
    EXPECT_EQ(view.SelectionBox(), QRect(QPoint(10, 10), QPoint(70, 60)));
}

TEST_F(ViewFixture, OutsideOfTheSelectionIsDarkened) {
    view.SetImage(Plain(200, 150, QColor(200, 100, 50)));
    view.Select(50, 50, 149, 99);
    const QImage shot = vp()->grab().toImage();
    const QColor in = shot.pixelColor(int(view.XBmp2Scr(100)), int(view.YBmp2Scr(75)));
    const QColor out = shot.pixelColor(int(view.XBmp2Scr(10)), int(view.YBmp2Scr(10)));
    EXPECT_EQ(in, QColor(200, 100, 50));
    // Outside pixels keep 70 % of their value: 200 becomes 140 and 100 becomes 70.
    EXPECT_NEAR(out.red(), 140, 2);
    EXPECT_NEAR(out.green(), 70, 2);
}

TEST_F(ViewFixture, ZoomedOutDrawingAveragesPixels) {
    // A one-pixel checkerboard at 25 % must look grey, not black or white.
    QImage checker(800, 800, QImage::Format_RGB32);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 800; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? 0xffffffff : 0xff000000);
    view.SetImage(checker);
    view.SetZoom(25);
    const QImage shot = vp()->grab().toImage();
    // 128 is the average of black and white.
    const QColor c = shot.pixelColor(int(view.XBmp2Scr(400)), int(view.YBmp2Scr(400)));
    EXPECT_NEAR(c.red(), 128, 10);
}

TEST_F(ViewFixture, UpdateLockNests) {
    view.LockUpdate();
    view.LockUpdate();
    view.UnlockUpdate();
    // Two locks and one unlock leave one.
    EXPECT_EQ(view.LockCount(), 1);
    view.UnlockUpdate();
    view.UnlockUpdate(); // never below zero
    EXPECT_EQ(view.LockCount(), 0);
}

TEST_F(ViewFixture, WheelAndKeysOnlyReported) {
    view.SetImage(Plain(2000, 2000));
    QSignalSpy wheel(&view, &ImageView::ViewWheel);
    QSignalSpy keys(&view, &ImageView::ViewKeyDown);
    QWheelEvent we(QPointF(50, 50), vp()->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp(), &we);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(wheel.count(), 1);
    EXPECT_EQ(keys.count(), 1);
    // The wheel and the key only emit signals; the view itself does not scroll.
    EXPECT_EQ(view.ViewY(), 0);
}

// With no image each of these calls must pass without effect.
TEST_F(ViewFixture, EmptyViewTakesEverything) {
    EXPECT_TRUE(view.IsEmpty());
    view.SetZoom(300);
    view.SetViewXY(10, 10);
    view.Select(0, 0, 5, 5);
    view.InvertSelection();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(10, 10));
    (void)vp()->grab();
    view.SetImage(Plain(1, 1));
    // A 1×1 image still counts as empty.
    EXPECT_TRUE(view.IsEmpty());
}

TEST_F(ViewFixture, ADraftOfAShrunkImageIsFollowedByTheSmoothOne) {
    // One-pixel black and white stripes: drawn roughly they stay black or white, smoothly
    // they average to grey.
    QImage stripes(800, 800, QImage::Format_RGB32);
    for (int x = 0; x < 800; ++x)
        for (int y = 0; y < 800; ++y)
            stripes.setPixel(x, y, x % 2 ? 0xFFFFFFFF : 0xFF000000);
    // QTRY_VERIFY keeps polling, so a rough first frame is allowed as long as the smooth one
    // follows.
    view.DraftWhileShrinking = true;
    view.SetImage(stripes);
    view.SetZoom(25);
    auto centre = [&] {
        const QImage shot = vp()->grab().toImage();
        // At 25 % the 800-pixel image is 200 pixels wide and centred, so the middle of the
        // viewport is inside it.
        return qGray(shot.pixel(shot.width() / 2, shot.height() / 2));
    };
    // The 60..195 range rules out plain black or white.
    QTRY_VERIFY(centre() > 60 && centre() < 195);
}

} // namespace

// The full-screen viewer offscreen: fitting and the zoom keys, the lens, the information
// panel, the wheel, F12 and the ways to close it.
#include "settings/UProgramSettings.h"
#include "view/Cursors.h"
#include "view/ImageView.h"
#include "viewers/UFullScreenPreview.h"
#include "viewers/ViewerLens.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace zc {
namespace {

// Four quadrants of plain colours, so a pixel says where in the picture it came from.
QImage Quadrants(int w, int h) {
    // Format_RGB32 keeps every pixel opaque, so colours read back from grabs of the lens compare
    // exactly with plain QColor values.
    QImage img(w, h, QImage::Format_RGB32);
    // The colour depends only on which half each coordinate falls in; with an odd width such as 5,
    // w / 2 is 2, so columns 0–1 count as left and 2–4 as right.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         x < w / 2 ? (y < h / 2 ? 0xFFFF0000 : 0xFF00FF00)
                                   : (y < h / 2 ? 0xFF0000FF : 0xFFFFFF00));
    return img;
}

// Sent synchronously, so the viewer's handlers have run when this returns. button is the one that
// changed and buttons those held afterwards: a move passes NoButton with the held buttons, and a
// release passes the released button with none held.
void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// settings is declared before viewer, so it is destroyed after it (members go in reverse order);
// each opened file keeps a pointer to settings.
struct ViewerFixture : testing::Test {
    TProgramSettings settings;
    std::unique_ptr<TFullScreenPreview> viewer;

    // A 400 × 300 picture on a 160 × 120 screen fits at 40 %.
    void Open(const QImage& image = Quadrants(400, 300), QSize screen = {160, 120}) {
        // A new viewer replaces any earlier one, and the given rect becomes its geometry, as the
        // first test checks.
        viewer = std::make_unique<TFullScreenPreview>(nullptr, QRect(QPoint(0, 0), screen));
        ViewedFile file;
        file.image = image;
        file.fileName = "/pictures/holiday.jpg";
        // 20480 bytes is exactly 20 KB, the figure the information panel shows.
        file.fileBytes = 20480;
        file.params.fileType = codecs::FileType::Jpeg;
        file.params.formatName = "JPEG";
        file.settings = &settings;
        // Counts each call and changes the lens ratio setting, so the F12 test can tell that
        // settings were shown and that the viewer reads the ratio again afterwards.
        file.openSettings = [this] {
            ++settingsShown;
            settings.MagnifierRatio = 3;
        };
        viewer->LoadImage(file);
        // Fitting 400 × 300 into 160 × 120 gives 160 / 400 = 120 / 300 = 0.4, so each test starts
        // at 40 %.
        viewer->ZoomToFit();
        viewer->show();
        // An ASSERT in this void helper returns only from Open, so a caller's later checks still
        // run after a failure.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
    }
    // Mouse and wheel events go to the viewport widget, not to ImageEn itself.
    QWidget* vp() { return viewer->ImageEn->viewport(); }
    double zoom() { return viewer->ImageEn->Zoom(); }
    void Key(int key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(viewer->ImageEn, Qt::Key(key), mods);
    }
    int settingsShown = 0;
};

TEST_F(ViewerFixture, CoversItsScreenFittedAndWalksTheLadderByKey) {
    Open();
    EXPECT_EQ(viewer->geometry(), QRect(0, 0, 160, 120));
    EXPECT_TRUE(viewer->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(viewer->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(viewer->palette().color(QPalette::Window), QColor(58, 58, 58));
    EXPECT_EQ(viewer->ImageEn->Background(), QColor(49, 49, 49));
    // The whole picture is in view, so a press would magnify, hence the magnifier cursor.
    EXPECT_DOUBLE_EQ(zoom(), 40);
    EXPECT_EQ(viewer->ImageEn->ViewCursor(), crMagnifier);
    // Each Plus takes the next step up the zoom ladder from the fit zoom of 40.
    for (double expected : {50, 60, 80, 100}) {
        Key(Qt::Key_Plus);
        EXPECT_DOUBLE_EQ(zoom(), expected);
    }
    // At 100 % the 400 × 300 picture overflows the 160 × 120 view, so the cursor now offers
    // panning.
    EXPECT_EQ(viewer->ImageEn->ViewCursor(), crOpenHand);
    // A bare digit zooms to that many hundred percent.
    Key(Qt::Key_3);
    EXPECT_DOUBLE_EQ(zoom(), 300);
    Key(Qt::Key_3, Qt::ControlModifier); // somebody else's shortcut
    EXPECT_DOUBLE_EQ(zoom(), 300);
    // Keypad minus steps down from 300 to the next step, 200.
    Key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(zoom(), 200);
    const int y = viewer->ImageEn->ViewY();
    Key(Qt::Key_Down);
    EXPECT_EQ(viewer->ImageEn->ViewY(), y + 60);
    // Space fits again, back to 40; A then goes to 100 %.
    Key(Qt::Key_Space);
    EXPECT_DOUBLE_EQ(zoom(), 40);
    Key(Qt::Key_A);
    EXPECT_DOUBLE_EQ(zoom(), 100);
    // Ctrl held: the rectangle zoom, until Ctrl is let go.
    QTest::keyPress(viewer->ImageEn, Qt::Key_Control);
    EXPECT_EQ(viewer->ImageEn->Mode(), ImageView::MouseMode::ZoomRect);
    EXPECT_EQ(viewer->ImageEn->ViewCursor(), crCross);
    // Letting Ctrl go must restore the pan mode.
    QTest::keyRelease(viewer->ImageEn, Qt::Key_Control);
    EXPECT_EQ(viewer->ImageEn->Mode(), ImageView::MouseMode::Pan);
}

TEST_F(ViewerFixture, TheWheelZoomsOrScrollsAsSet) {
    Open();
    QTest::keyClick(viewer->ImageEn, Qt::Key_2); // 200 %: room to scroll
    const QPoint c = vp()->rect().center();
    // One notch is 120 units of vertical angle delta, and a negative delta turns the wheel toward
    // the user; events arrive at the viewport's centre.
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent e(c, vp()->mapToGlobal(c), {}, QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(vp(), &e);
    };
    // The setting is changed after opening and takes effect on the next wheel event, without
    // reloading the viewer.
    settings.MouseWheelZoom = false;
    const int y = viewer->ImageEn->ViewY();
    // Without wheel zoom, a plain notch down scrolls 100 pixels and leaves the zoom alone, while
    // Ctrl plus a notch up still zooms one step, 200 to 300.
    wheel(-120, {});
    EXPECT_EQ(viewer->ImageEn->ViewY(), y + 100);
    EXPECT_DOUBLE_EQ(zoom(), 200);
    wheel(120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(zoom(), 300);
    settings.MouseWheelZoom = true;
    // With wheel zoom on, a notch down steps out from 300 to 200.
    wheel(-120, {});
    EXPECT_DOUBLE_EQ(zoom(), 200);
}

TEST_F(ViewerFixture, TheLensMagnifiesAFittedPictureUnderThePointer) {
    settings.MagnifierSize = 0; // 100 pixels
    settings.MagnifierShape = 2;
    settings.MagnifierRatio = 1; // 2.0
    Open();
    // The picture's top-left quadrant is red, its top-right blue; at 40 % the picture
    // fills the 160 × 120 view exactly.
    const QPoint redSide(30, 30);
    // At the fit zoom the whole picture is in view, so a left press starts the lens rather than a
    // pan.
    Mouse(vp(), QEvent::MouseButtonPress, redSide, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(viewer->Magnifying());
    EXPECT_TRUE(viewer->Lens->isVisible());
    EXPECT_EQ(viewer->Lens->size(), QSize(100, 100));
    // The 100-pixel lens is centred on the pointer: its top-left corner plus half its edge is the
    // press point.
    EXPECT_EQ(viewer->Lens->pos() + QPoint(50, 50), redSide);
    EXPECT_DOUBLE_EQ(viewer->LensRatioNow(), 2.0);
    // The enlarged copy is the picture times the ratio: 400 × 2 by 300 × 2.
    EXPECT_EQ(viewer->LensImage().size(), QSize(800, 600));
    // View (30, 30) at 40 % is picture (75, 75), inside the red top-left quadrant, and the lens
    // centre shows it.
    EXPECT_EQ(viewer->Lens->grab().toImage().pixelColor(50, 50), QColor(Qt::red));
    // Past the picture's middle the lens shows the blue quadrant, and its corner (outside
    // the ellipse) is not drawn by it.
    const QPoint blueSide(120, 30);
    // View x 120 at 40 % is picture x 300, past the middle at 200.
    Mouse(vp(), QEvent::MouseMove, blueSide, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(viewer->Lens->pos() + QPoint(50, 50), blueSide);
    EXPECT_EQ(viewer->Lens->grab().toImage().pixelColor(50, 50), QColor(Qt::blue));
    EXPECT_FALSE(viewer->Lens->mask().contains(QPoint(1, 1)));
    // Releasing the left button ends the lens but leaves the viewer open, unlike a right-button
    // release.
    Mouse(vp(), QEvent::MouseButtonRelease, blueSide, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(viewer->Magnifying());
    EXPECT_FALSE(viewer->Lens->isVisible());
    EXPECT_TRUE(viewer->isVisible());
}

TEST_F(ViewerFixture, TheLensPaintsGreyBeyondThePictureEdge) {
    settings.MagnifierSize = 0;
    settings.MagnifierShape = 0;
    Open();
    const QPoint corner(1, 1); // top-left corner: most of the lens lies outside the picture
    Mouse(vp(), QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(viewer->Magnifying());
    const QImage lens = viewer->Lens->grab().toImage();
    // The lens centre (50, 50) sits on view (1, 1): lens pixel (10, 10) lies 40 pixels up and left
    // of it, beyond the picture, so it is grey, and (80, 80) lies 30 pixels down and right, inside
    // the red quadrant.
    EXPECT_EQ(lens.pixelColor(10, 10), QColor(128, 128, 128));
    EXPECT_EQ(lens.pixelColor(80, 80), QColor(Qt::red));
    // The release ends the lens before the fixture tears the viewer down.
    Mouse(vp(), QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ViewerFixture, APressOnAZoomedPicturePansInstead) {
    Open();
    // At 300 % the picture overflows the view, so a press cannot start the lens and grabs for
    // panning instead.
    Key(Qt::Key_3);
    const int x = viewer->ImageEn->ViewX();
    Mouse(vp(), QEvent::MouseButtonPress, {80, 60}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(viewer->Magnifying());
    EXPECT_EQ(viewer->ImageEn->ViewCursor(), crCloseHand);
    // Dragging 20 pixels left moves the view origin 20 pixels right, so the picture follows the
    // pointer.
    Mouse(vp(), QEvent::MouseMove, {60, 60}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(viewer->ImageEn->ViewX(), x + 20);
    Mouse(vp(), QEvent::MouseButtonRelease, {60, 60}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(viewer->ImageEn->ViewCursor(), crOpenHand);
}

TEST_F(ViewerFixture, BigPicturesUseTheLensAtOneToOne) {
    settings.MagnifierSize = 0;
    // 3000 × 2000 is 6,000,000 pixels, and at that size the lens ratio drops to 1 whatever ratio
    // is configured.
    Open(Quadrants(3000, 2000)); // 6 MP
    Mouse(vp(), QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(viewer->Magnifying());
    EXPECT_DOUBLE_EQ(viewer->LensRatioNow(), 1.0);
    EXPECT_TRUE(viewer->LensImage().isNull()); // no enlarged copy of a big picture
    Mouse(vp(), QEvent::MouseButtonRelease, {20, 20}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ViewerFixture, F12OpensTheSettingsAndRereadsTheLens) {
    settings.MagnifierSize = 0;
    Open();
    // As the panel runs it: modally. The settings must not end that run.
    viewer->hide();
    // exec shows the dialog and runs its own event loop; this lambda runs inside that loop once it
    // has started.
    QTimer::singleShot(0, viewer.get(), [this] {
        // F12 runs the openSettings callback before the key click returns, and afterwards the
        // viewer must still be shown and on top.
        Key(Qt::Key_F12);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_TRUE(viewer->windowFlags() & Qt::WindowStaysOnTopHint);
        // The middle press closes the dialog, which ends exec below.
        Mouse(vp(), QEvent::MouseButtonPress, {9, 9}, Qt::MiddleButton, Qt::MiddleButton);
    });
    viewer->exec();
    EXPECT_EQ(settingsShown, 1);
    // Closing hid the viewer, so it is shown again to try the lens with the changed ratio.
    viewer->show();
    Mouse(vp(), QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton, Qt::LeftButton);
    // Setting 3 now gives ratio 3.0, so the enlarged copy is 400 × 3 by 300 × 3.
    EXPECT_DOUBLE_EQ(viewer->LensRatioNow(), 3.0);
    EXPECT_EQ(viewer->LensImage().size(), QSize(1200, 900));
    Mouse(vp(), QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ViewerFixture, TheInformationPanelDescribesTheFile) {
    Open(Quadrants(400, 300), {800, 600});
    const QStringList lines = viewer->FileInfoLines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QString::fromUtf8("文件名:holiday.jpg"));
    EXPECT_EQ(lines[1], QString::fromUtf8("位置:/pictures"));
    EXPECT_EQ(lines[2], QString::fromUtf8("类型:JPEG"));
    // 400 × 300 is 120,000 pixels, or 0.12 MP, and 20480 bytes is 20 KB.
    EXPECT_EQ(lines[3], QString::fromUtf8("大小:400 x 300 (0.12MP)  20 KB"));
    EXPECT_EQ(lines[4], QString::fromUtf8("日期时间:N/A"));
    // Without EXIF every row of the grid says so.
    ASSERT_EQ(viewer->ExifGrid->rowCount(), 13);
    EXPECT_EQ(viewer->ExifGrid->item(0, 0)->text(), "Make");
    for (int row = 0; row < 13; ++row)
        EXPECT_EQ(viewer->ExifGrid->item(row, 1)->text(), "N/A");
    // It slides in at the right edge, and away again once the pointer leaves it.
    EXPECT_FALSE(viewer->InfoPanel->isVisible());
    // A point two pixels inside the window's right edge at half height, mapped into viewport
    // coordinates for the move event.
    const QPoint edge = vp()->mapFrom(viewer.get(), QPoint(viewer->width() - 2, viewer->height() / 2));
    Mouse(vp(), QEvent::MouseMove, edge, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(viewer->InfoPanel->isVisible());
    // The panel animates in, so QTRY_COMPARE polls until its right edge meets the window's last
    // column.
    QTRY_COMPARE(viewer->InfoPanel->geometry().right(), viewer->width() - 1);
    Mouse(vp(), QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    // Hiding is animated too, so this check also polls.
    QTRY_VERIFY(!viewer->InfoPanel->isVisible());
}

TEST_F(ViewerFixture, ClosesOnEscMiddleRightAndDoubleClick) {
    // Each entry closes the viewer a different way; every way must hide it and leave the result
    // Rejected.
    const std::function<void(ViewerFixture&)> ways[] = {
        [](ViewerFixture& f) { f.Key(Qt::Key_Escape); },
        [](ViewerFixture& f) {
            Mouse(f.vp(), QEvent::MouseButtonPress, {9, 9}, Qt::MiddleButton, Qt::MiddleButton);
        },
        [](ViewerFixture& f) {
            Mouse(f.vp(), QEvent::MouseButtonPress, {9, 9}, Qt::RightButton, Qt::RightButton);
            EXPECT_TRUE(f.viewer->isVisible()); // the release closes, not the press
            Mouse(f.vp(), QEvent::MouseButtonRelease, {9, 9}, Qt::RightButton, Qt::NoButton);
        },
        [](ViewerFixture& f) {
            Mouse(f.vp(), QEvent::MouseButtonDblClick, {9, 9}, Qt::LeftButton, Qt::LeftButton);
        },
    };
    int n = 0;
    for (const auto& close : ways) {
        // Open makes a fresh viewer on each pass and destroys the one the previous way closed.
        Open();
        close(*this);
        EXPECT_FALSE(viewer->isVisible()) << "way " << n;
        EXPECT_EQ(viewer->result(), QDialog::Rejected);
        ++n;
    }
}

TEST(FullScreenPreview, AnEmptyFileLeavesAnEmptyView) {
    TFullScreenPreview viewer(nullptr, QRect(0, 0, 100, 80));
    // A default ViewedFile carries a null image; the info lines still come out, with N/A for the
    // size.
    viewer.LoadImage(ViewedFile{});
    EXPECT_TRUE(viewer.IsEmpty());
    // value(3) gives an empty string, rather than failing, when fewer than four lines come back.
    EXPECT_EQ(viewer.FileInfoLines().value(3), QString::fromUtf8("大小:N/A"));
}

} // namespace
} // namespace zc

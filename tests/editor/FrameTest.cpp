// The editor frame offscreen: read-outs, enabling, mouse rules, clipboard commands, the undo
// model's zoom rule, opening files.
#include "FrameFixture.h"
#include "editor/EditorGeometry.h"
#include "editor/UimgFrame.h"
#include "view/Cursors.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// A single-colour picture, RGB32 unless `alpha` asks for ARGB32.
QImage Plain(int w, int h, QColor c = QColor(100, 150, 200), bool alpha = false) {
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Each test gets a fresh frame shown at 900×700 over its own env. Create can be called again to
// rebuild the frame under the current settings.
struct FrameTest : testing::Test {
    EditorTestContext env;
    std::unique_ptr<TimgFrame> frame;
    ImageView* view = nullptr;

    void SetUp() override { Create(); }
    void Create() {
        frame = std::make_unique<TimgFrame>(env.Make());
        frame->resize(900, 700);
        frame->show();
        // Waiting for exposure gives the view a real size, so screen-to-bitmap mapping and mouse
        // events behave as they would on a live window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        view = frame->ImageEn;
    }
    QWidget* vp() { return view->viewport(); }
    QString Status(int i) { return frame->StatusPanel(i)->text(); }
    bool Enabled(const char* name) { return frame->Action(name)->isEnabled(); }
    // Maps the centre of bitmap pixel (bx, by), +0.5 in each direction, to viewport coordinates.
    // This keeps a click inside the intended pixel at any zoom.
    QPoint OnView(int bx, int by) { return {int(view->XBmp2Scr(bx + 0.5)), int(view->YBmp2Scr(by + 0.5))}; }
};

// Corners 10,20 and 59,69 are inclusive, which gives 50 x 50. A zoom of 37.5 shows as 38%, since
// the half rounds to even.
TEST_F(FrameTest, StatusBarTexts) {
    view->SetImage(Plain(600, 400));
    EXPECT_EQ(Status(0), QStringLiteral("大小: 600 x 400"));
    EXPECT_EQ(Status(1), QStringLiteral("缩放: 100%"));
    EXPECT_EQ(Status(2), QString());
    view->Select(10, 20, 59, 69);
    EXPECT_EQ(Status(2), QStringLiteral("选择: 50 x 50"));
    view->SetZoom(37.5);
    EXPECT_EQ(Status(1), QStringLiteral("缩放: 38%"));
    frame->MenuSelectNoneClick();
    EXPECT_EQ(Status(2), QString());
}

TEST_F(FrameTest, SizeReadOutsShowTheirWholeText) {
    view->SetImage(Plain(1, 1));
    // The sizes cover the widest numbers a read-out may hold, up to nine digits for a height of
    // 268435455.
    const QSize sizes[] = {{1, 1}, {12000, 9000}, {65535, 65535}, {1, 268435455}};
    for (const QSize& size : sizes) {
        // Pictures this large are not made here: the read-out is set as the frame sets it.
        const QString texts[] = {StatusSizeText(size.width(), size.height()),
                                 StatusSelectionText(true, 0, 0, size.width() - 1, size.height() - 1)};
        for (int i : {0, 2}) {
            QLabel* label = frame->StatusPanel(i);
            // texts[i / 2] pairs panel 0 with the size text and panel 2 with the selection text.
            label->setText(texts[i / 2]);
            // Events and layout are flushed first so that the label's width reflects the new text
            // before it is measured.
            QApplication::processEvents();
            frame->StatusBar->layout()->activate();
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
        }
    }
}

TEST_F(FrameTest, EnablingFollowsSelectionClipboardAndLists) {
    view->SetImage(Plain(300, 200));
    // The toolbar state is refreshed by calling CheckerTimerTimer directly instead of waiting for
    // it to run.
    frame->CheckerTimerTimer();
    EXPECT_FALSE(Enabled("BntCut"));
    EXPECT_FALSE(Enabled("BntCrop"));
    EXPECT_FALSE(Enabled("BntPaste"));
    frame->MenuSelectAllClick();
    env.clipboard = Plain(5, 5);
    frame->CheckerTimerTimer();
    EXPECT_TRUE(Enabled("BntCut"));
    EXPECT_TRUE(Enabled("BntCrop"));
    EXPECT_TRUE(Enabled("BntPaste"));

    // EditMenuPopup brings the edit menu's items up to date, as happens when the menu opens.
    frame->EditMenuPopup();
    for (const char* n :
         {"MenuCrop", "MenuCut", "MenuSelectNone", "MenuInvertSelection", "DeleteMenu", "MenuPaste"})
        EXPECT_TRUE(Enabled(n)) << n;
    EXPECT_FALSE(Enabled("MenuUndo"));
    EXPECT_FALSE(Enabled("MenuRedo"));
    EXPECT_FALSE(Enabled("MenuTB"));
    // A flip is the first step that can be undone, which is what enables MenuUndo.
    frame->RotateFlip('H');
    frame->EditMenuPopup();
    EXPECT_TRUE(Enabled("MenuUndo"));
    EXPECT_FALSE(Enabled("MenuCrop")); // the flip dropped the selection
    frame->MenuUndoClick();
    frame->EditMenuPopup();
    EXPECT_TRUE(Enabled("MenuRedo"));

    // Mode 0 is the drag mode, where choosing a selection size does not apply and, in the file
    // menu, saving a selection is off.
    env.settings.SelectMode = 0;
    frame->EditMenuPopup();
    EXPECT_FALSE(Enabled("MenuSelectSize"));
    frame->FileMenuPopup();
    EXPECT_FALSE(Enabled("MenuSaveSelection"));
    // With the clipboard emptied, the context menu's paste item turns off.
    env.clipboard = QImage();
    frame->PopupMenu1Popup();
    EXPECT_FALSE(Enabled("PopPaste"));
    EXPECT_FALSE(Enabled("PopCrop"));
}

TEST_F(FrameTest, RightClickOpensAMenuRightDragScrolls) {
    view->SetImage(Plain(3000, 3000));
    view->Select(0, 0, 99, 99);
    const QPoint inside = OnView(50, 50);
    // A right click inside the selection opens the selection menu. Outside it, PopupMenu1 opens.
    QTest::mouseClick(vp(), Qt::RightButton, {}, inside);
    EXPECT_TRUE(frame->SelectionPopUpMenu->isVisible());
    frame->SelectionPopUpMenu->hide();

    const QPoint outside = OnView(300, 300);
    QTest::mousePress(vp(), Qt::RightButton, {}, outside);
    QTest::mouseMove(vp(), outside + QPoint(2, -2)); // within 2 pixels: still a click
    QTest::mouseRelease(vp(), Qt::RightButton, {}, outside + QPoint(2, -2));
    EXPECT_TRUE(frame->PopupMenu1->isVisible());
    frame->PopupMenu1->hide();

    // Dragging the right button by (−3, −40) moves the view by (+3, +40) instead of opening a
    // menu, from 500,500 to 503,540.
    view->SetViewXY(500, 500);
    const QPoint start(300, 300);
    QTest::mousePress(vp(), Qt::RightButton, {}, start);
    QTest::mouseMove(vp(), start - QPoint(3, 40));
    QTest::mouseRelease(vp(), Qt::RightButton, {}, start - QPoint(3, 40));
    EXPECT_FALSE(frame->PopupMenu1->isVisible());
    EXPECT_FALSE(frame->SelectionPopUpMenu->isVisible());
    EXPECT_EQ(view->ViewX(), 503);
    EXPECT_EQ(view->ViewY(), 540);
    // After the release PanStartX is back to INT_MAX, so no pan is left in progress.
    EXPECT_EQ(frame->PanStartX, INT_MAX);
}

TEST_F(FrameTest, CropAndItsUndoResetTheZoom) {
    view->SetImage(Plain(400, 300));
    frame->BntCropClick();
    // Crop without a selection only informs the user, and the picture is left as it was.
    EXPECT_EQ(env.informed, QStringList{QStringLiteral("请首先进行选择!")});
    view->SetZoom(50);
    view->Select(10, 10, 109, 59);
    frame->BntCropClick();
    EXPECT_EQ(view->Bitmap().size(), QSize(100, 50));
    EXPECT_EQ(view->Zoom(), 50); // crop itself keeps the zoom
    // Undoing the crop changes the pixel count, from 100×50 back to 400×300, so the zoom returns
    // to 100.
    frame->MenuUndoClick();
    EXPECT_EQ(view->Bitmap().size(), QSize(400, 300));
    EXPECT_EQ(view->Zoom(), 100);
    frame->MenuRedoClick();
    EXPECT_EQ(view->Bitmap().size(), QSize(100, 50));

    // A flip does not change the pixel count: its undo keeps the zoom.
    view->SetZoom(200);
    frame->RotateFlip('H');
    frame->MenuUndoClick();
    EXPECT_EQ(view->Zoom(), 200);
}

TEST_F(FrameTest, DoubleClickInsideTheSelectionCrops) {
    view->SetImage(Plain(400, 300));
    view->Select(10, 10, 109, 59);
    // A double click inside the selection crops the picture to the 100×50 selection.
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, OnView(50, 30));
    EXPECT_EQ(view->Bitmap().size(), QSize(100, 50));
}

TEST_F(FrameTest, CutCopyPasteDelete) {
    // Copy of a non-rectangular selection: white outside the ellipse.
    view->SetImage(Plain(100, 100, Qt::blue));
    view->SelectEllipse(0, 0, 99, 99);
    frame->BntCopyClick();
    // The copy spans the ellipse's whole 100×100 bounding box. Its corner pixel is white and its
    // centre is blue, and copying adds no undo step.
    ASSERT_EQ(env.clipboard.size(), QSize(100, 100));
    EXPECT_EQ(env.clipboard.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(env.clipboard.pixel(50, 50), QColor(Qt::blue).rgb());
    EXPECT_EQ(view->Proc().UndoCount(), 0);

    // Cut without alpha: a white area; the buttons are refreshed at once.
    frame->Action("BntCut")->setEnabled(false);
    frame->BntCutClick();
    EXPECT_EQ(view->Bitmap().pixel(50, 50), qRgb(255, 255, 255));
    // Only the ellipse is whitened; the corner outside it keeps its blue.
    EXPECT_EQ(view->Bitmap().pixel(0, 0), QColor(Qt::blue).rgb());
    EXPECT_TRUE(Enabled("BntCut"));

    // Cut with alpha: a transparent hole.
    view->SetImage(Plain(100, 100, Qt::red, true));
    view->Select(10, 10, 19, 19);
    env.clipboard = QImage();
    frame->BntCutClick();
    EXPECT_EQ(env.clipboard.size(), QSize(10, 10));
    // On an ARGB32 picture the cut leaves alpha 0 inside the 10×10 square at 10..19, and pixel
    // 25,25 stays opaque.
    EXPECT_EQ(qAlpha(view->Bitmap().pixel(15, 15)), 0);
    EXPECT_EQ(qAlpha(view->Bitmap().pixel(25, 25)), 255);

    // Delete without selection does nothing; with one clears it.
    view->SetImage(Plain(50, 50, Qt::green));
    const int steps = view->Proc().UndoCount();
    frame->DeleteMenuClick();
    // Without a selection, delete adds no undo step.
    EXPECT_EQ(view->Proc().UndoCount(), steps);
    view->Select(0, 0, 9, 9);
    frame->DeleteMenuClick();
    EXPECT_EQ(view->Bitmap().pixel(5, 5), qRgb(255, 255, 255));

    // Paste of another size replaces the image and shows it at 100 %.
    env.clipboard = Plain(70, 30, Qt::yellow);
    view->SetZoom(300);
    // A 70×30 clipboard picture on a 50×50 image replaces it, and the zoom goes from 300 back to
    // 100.
    frame->BntPasteClick(false);
    EXPECT_EQ(view->Bitmap().size(), QSize(70, 30));
    EXPECT_EQ(view->Zoom(), 100);
}

TEST_F(FrameTest, PasteWithoutAPicture) {
    view->SetImage(Plain(50, 50));
    // The true argument is the menu's call, which stays silent. The false one is the button's,
    // which informs when there is nothing to paste, and neither adds an undo step.
    frame->BntPasteClick(true); // the menu item: silent
    EXPECT_TRUE(env.informed.isEmpty());
    frame->BntPasteClick(false);
    EXPECT_EQ(env.informed, QStringList{QStringLiteral("剪贴板中没有图象可粘贴")});
    EXPECT_EQ(view->Proc().UndoCount(), 0);
}

TEST_F(FrameTest, SingleClickInFreehandClearsTheSelection) {
    // Mode 3 is freehand, the mode the FreehandMode action sets.
    env.settings.SelectMode = 3;
    frame->ApplySelectMode();
    view->SetImage(Plain(400, 300));
    // Pressing, moving through three corners and releasing draws a closed freehand selection.
    QTest::mousePress(vp(), Qt::LeftButton, {}, OnView(10, 10));
    for (QPoint p : {QPoint(100, 10), QPoint(100, 100), QPoint(10, 100)})
        QTest::mouseMove(vp(), OnView(p.x(), p.y()));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, OnView(10, 100));
    ASSERT_TRUE(view->Selected());
    // A single click with no drag clears it, and the selection read-out empties.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, OnView(200, 200));
    EXPECT_FALSE(view->Selected());
    EXPECT_EQ(Status(2), QString());
}

TEST_F(FrameTest, ZoomCommandsKeysAndWheel) {
    view->SetImage(Plain(3000, 2000));
    const double fit = frame->FitZoom();
    ASSERT_LT(fit, 100);
    // Key 0 fits with FitZoom, while the fit-to-window command below uses StretchFitZoom.
    QTest::keyClick(view, Qt::Key_0);
    EXPECT_DOUBLE_EQ(view->Zoom(), fit);
    QTest::keyClick(view, Qt::Key_Slash);
    EXPECT_EQ(view->Zoom(), 100);
    // From 100, + gives 125, and two presses of − pass through 100 to 80.
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_EQ(view->Zoom(), 125);
    QTest::keyClick(view, Qt::Key_Minus);
    QTest::keyClick(view, Qt::Key_Minus);
    EXPECT_EQ(view->Zoom(), 80);
    frame->Action("Menu300")->trigger();
    EXPECT_EQ(view->Zoom(), 300);
    frame->FitToWindowClick();
    EXPECT_DOUBLE_EQ(view->Zoom(), frame->StretchFitZoom());

    view->SetZoom(100);
    view->SetViewXY(0, 0);
    env.settings.MouseWheelZoom = false;
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(50, 50), vp()->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, delta), Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp(), &e);
    };
    // With MouseWheelZoom off, a plain wheel notch down scrolls 100 pixels at 100% without
    // zooming, and Ctrl with the wheel zooms from 100 to 125.
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(view->ViewY(), 100);
    EXPECT_EQ(view->Zoom(), 100);
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(view->Zoom(), 125);
    const int y = view->ViewY();
    QTest::keyClick(view, Qt::Key_PageDown);
    // PageDown scrolls 500 pixels.
    EXPECT_EQ(view->ViewY(), y + 500);
}

TEST_F(FrameTest, SelectModesCursorsAndTemporaryModes) {
    view->SetImage(Plain(3000, 2000));
    env.settings.SelectMode = 0;
    frame->ApplySelectMode();
    EXPECT_EQ(view->ViewCursor(), int(crOpenHand));
    EXPECT_EQ(frame->SelectModeButton->text(), QStringLiteral("拖动"));
    // Holding Ctrl switches to zooming by rectangle and holding Shift to selecting a rectangle.
    // Each release brings back the pan mode.
    QTest::keyPress(view, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(view->Mode(), ImageView::MouseMode::ZoomRect);
    QTest::keyRelease(view, Qt::Key_Control);
    EXPECT_EQ(view->Mode(), ImageView::MouseMode::Pan);
    QTest::keyPress(view, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(view->Mode(), ImageView::MouseMode::SelectRect);
    QTest::keyRelease(view, Qt::Key_Shift);
    EXPECT_EQ(view->Mode(), ImageView::MouseMode::Pan);
    // Once the whole picture fits, there is nothing to pan, so the cursor becomes the default
    // arrow.
    frame->ZoomToFit();
    EXPECT_EQ(view->ViewCursor(), kCursorDefault); // whole image visible: the arrow

    frame->Action("FreehandMode")->trigger();
    EXPECT_EQ(env.settings.SelectMode, 3);
    EXPECT_EQ(view->ViewCursor(), int(crFreeHand));
    frame->Action("CircleMode")->trigger();
    EXPECT_EQ(view->Mode(), ImageView::MouseMode::SelectEllipse);
    EXPECT_EQ(view->ViewCursor(), kCursorCross);

    // Rebuilding the frame with mode 7 sets the stored setting back to 1, rectangle.
    env.settings.SelectMode = 7; // out of range at creation becomes rectangle
    Create();
    EXPECT_EQ(env.settings.SelectMode, 1);
    EXPECT_EQ(frame->SelectModeButton->text(), QStringLiteral("矩形"));
}

TEST_F(FrameTest, OpeningAFileEmptiesTheUndoLists) {
    QTemporaryDir dir;
    const QString path = dir.filePath("shot.png");
    ASSERT_TRUE(Plain(120, 80, Qt::cyan).save(path));
    view->SetImage(Plain(300, 300));
    // Rotating, undoing and rotating again leaves entries on both the undo and redo lists and a
    // modified picture before the open.
    frame->RotateFlip('L');
    frame->MenuUndoClick();
    frame->RotateFlip('R');
    view->SetZoom(50);
    ASSERT_TRUE(frame->IsModified());
    // A successful open empties both lists, resets the zoom to 100 and clears the capture shape.
    // It also makes the file's folder the save-as folder, records FileName and leaves no lock
    // held.
    ASSERT_TRUE(frame->OpenImageFile(path));
    EXPECT_EQ(view->Bitmap().size(), QSize(120, 80));
    EXPECT_EQ(view->Proc().UndoCount(), 0);
    EXPECT_EQ(view->Proc().RedoCount(), 0);
    EXPECT_EQ(view->Zoom(), 100);
    EXPECT_TRUE(frame->LoadedFromFile);
    EXPECT_TRUE(env.shapedCleared);
    EXPECT_EQ(env.settings.lastSaveAsPath, dir.path());
    EXPECT_EQ(frame->FileName, path);
    EXPECT_EQ(view->LockCount(), 0);

    // The dropped file's bytes in memory win over the disk.
    QBuffer buf(&env.dropped);
    buf.open(QIODevice::WriteOnly);
    // The PNG bytes go into env.dropped, and droppedPath points to a file that does not exist, so
    // only the in-memory bytes can supply 7×9.
    Plain(7, 9).save(&buf, "PNG");
    env.droppedPath = dir.filePath("gone.png");
    ASSERT_TRUE(frame->OpenImageFile(env.droppedPath));
    EXPECT_EQ(view->Bitmap().size(), QSize(7, 9));

    // An unreadable file changes nothing: a modified image is not lost.
    QFile bad(dir.filePath("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("garbage");
    bad.close();
    // The 7×9 picture becomes 9×7 after the rotation, and the failed open leaves that size, the
    // modified state and the old FileName untouched.
    frame->RotateFlip('L');
    EXPECT_FALSE(frame->OpenImageFile(bad.fileName()));
    EXPECT_EQ(view->Bitmap().size(), QSize(9, 7));
    EXPECT_TRUE(frame->IsModified());
    EXPECT_EQ(frame->FileName, env.droppedPath);
    // The failure still sets LastOpenError and leaves LockCount at 0.
    EXPECT_FALSE(frame->LastOpenError.isEmpty());
    EXPECT_EQ(view->LockCount(), 0);
    // The capture panel clears the view first and reports an empty view.
    view->Clear();
    EXPECT_FALSE(frame->OpenImageFile(bad.fileName()));
    EXPECT_TRUE(view->IsEmpty());
}

TEST_F(FrameTest, CaptureLoadsWithoutAlphaOrUndo) {
    // The alpha source loads without alpha. 120 dpi comes out as 120 / 0.0254 ≈ 4724.4, stored as
    // 4724 dots per metre, and the picture counts as neither modified nor loaded from a file.
    ASSERT_TRUE(frame->LoadCaptureImage(Plain(64, 48, Qt::red, true), 120));
    EXPECT_FALSE(view->HasAlphaChannel());
    EXPECT_EQ(view->Bitmap().dotsPerMeterX(), 4724);
    EXPECT_FALSE(frame->IsModified());
    EXPECT_FALSE(frame->LoadedFromFile);
}

TEST_F(FrameTest, CommandsOnAnEmptyViewDoNothing) {
    // Each command is triggered on the empty view. None of them may inform the user, fill the
    // clipboard or add an undo step.
    for (const char* n : {"MenuCrop", "MenuCut", "MenuCopy", "DeleteMenu", "MenuUndo", "MenuRedo",
                          "MenuSelectAll", "MenuInvertSelection", "MenuRL", "MenuFH", "TBXItem11",
                          "TBXItem12", "MenuFitToWindow", "Menu900", "ZoomIn2", "MenuActualSize"})
        frame->Action(n)->trigger();
    EXPECT_TRUE(env.informed.isEmpty());
    EXPECT_TRUE(env.clipboard.isNull());
    EXPECT_EQ(view->Proc().UndoCount(), 0);
    // A 1 × 1 image counts as empty too.
    view->SetImage(Plain(1, 1));
    // A 1 × 1 picture gets the same treatment: select all, crop and rotate add no undo step.
    frame->MenuSelectAllClick();
    frame->BntCropClick();
    frame->RotateFlip('R');
    EXPECT_EQ(view->Proc().UndoCount(), 0);
}

TEST_F(FrameTest, MenusAndShortcutsExist) {
    const QStringList titles = {"文件", "编辑", "绘画", "效果", "查看", "设置", "帮助"};
    QStringList seen;
    for (const char* m :
         {"MenuFile", "MenuEdit", "MenuPaint", "MenuEffects", "MenuView", "MenuSettings", "MenuHelp"})
        seen << frame->Menu(m)->title();
    // The seven menu titles must appear in this order.
    EXPECT_EQ(seen, titles);
    struct Key {
        const char* action;
        const char* key;
    } keys[] = {{"MenuOpen", "Ctrl+O"},
                {"MenuSaveSelection", "Alt+S"},
                {"MenuExit", "Alt+X"},
                {"MenuInvertSelection", "Ctrl+Shift+I"},
                {"MenuCrop", "X"},
                {"MenuExpandCanvas", "Ctrl+E"},
                {"ExpandCanvas1", "Ctrl+Shift+U"},
                {"PopText", "T"},
                {"MenuSB", "Ctrl+Shift+S"},
                {"Menu900", "9"},
                {"SettingsMenu", "F12"},
                {"HelpMenu", "F1"},
                {"MenuActualSize", "A"}};
    for (const auto& k : keys)
        EXPECT_EQ(frame->Action(k.action)->shortcut(), QKeySequence(QString::fromLatin1(k.key))) << k.action;
    // A menu-bar shortcut reaches its command through the window.
    view->SetImage(Plain(40, 30));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    view->setFocus();
    view->Select(0, 0, 9, 9);
    // X is sent to the window rather than to the view, and with a 10×10 selection it crops the
    // 40×30 picture to 10×10.
    QTest::keyClick(frame.get(), Qt::Key_X);
    EXPECT_EQ(view->Bitmap().size(), QSize(10, 10));
}

} // namespace

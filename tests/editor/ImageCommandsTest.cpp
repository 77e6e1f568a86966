// The frame's image commands: rotation with its undo steps, the colour changes on a selection
// or the whole image, and the transparent background of a shaped capture.
#include "FrameFixture.h"
#include "codecs/ImageCodecs.h"
#include "editor/UimgFrame.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Builds a w×h RGB32 picture whose channels grow with position (red 20 per column, green 30 per
// row, blue 5 per step of x+y), so a rotation or flip moves pixels whose origin can be checked;
// qRgb masks each channel to 8 bits, so wide patterns wrap.
QImage Pattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 20, y * 30, (x + y) * 5));
    return img;
}

// Each test starts with a fresh frame built from the test context; view is a non-owning pointer to
// the frame's ImageEn, so it must be reassigned whenever frame is replaced, as the shaped-capture
// test does.
struct ImageCommandsTest : testing::Test {
    EditorTestContext env;
    std::unique_ptr<TimgFrame> frame;
    ImageView* view = nullptr;
    void SetUp() override { Make(); }
    void Make() {
        frame = std::make_unique<TimgFrame>(env.Make());
        view = frame->ImageEn;
    }
};

TEST_F(ImageCommandsTest, RotateLeftThenRightRestoresWithAnUndoStepEach) {
    const QImage original = Pattern(7, 4);
    view->SetImage(original);
    // 'L' turns the 7×4 pattern into a 4×7 one, which the size check below relies on.
    frame->RotateFlip('L');
    EXPECT_EQ(view->Bitmap().size(), QSize(4, 7));
    // Counter-clockwise: the top-right pixel goes to the top-left.
    EXPECT_EQ(view->Bitmap().pixel(0, 0), original.pixel(6, 0));
    frame->RotateFlip('R');
    EXPECT_EQ(view->Bitmap(), original);
    // Two undo steps even though the picture is back to the original: each rotation records its
    // own step.
    EXPECT_EQ(view->Proc().UndoCount(), 2);
    // Undo runs in reverse order: the first undo brings back the 4×7 state after 'L', the second
    // the original.
    frame->MenuUndoClick();
    EXPECT_EQ(view->Bitmap().size(), QSize(4, 7));
    frame->MenuUndoClick();
    EXPECT_EQ(view->Bitmap(), original);
}

TEST_F(ImageCommandsTest, SepiaUsesTheSelectionBoxAndOneUndoStep) {
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    view->SetImage(white);
    // The ellipse's box starts at (2,2), so (2,2) is a box corner lying outside the ellipse
    // itself, and (1,1) lies outside the box.
    view->SelectEllipse(2, 2, 5, 5);
    frame->MenuSpeiaClick();
    // The bounding box, corners of the ellipse included: the mask is not used.
    EXPECT_EQ(view->Bitmap().pixel(2, 2), qRgb(255, 230, 160));
    EXPECT_EQ(view->Bitmap().pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(view->Proc().UndoCount(), 1);
    view->Deselect();
    // With no selection the sepia covers the whole picture, (0,0) included.
    frame->MenuSpeiaClick();
    EXPECT_EQ(view->Bitmap().pixel(0, 0), qRgb(255, 230, 160));
    // Only the last sepia step is undone; the earlier one on the box stays recorded.
    frame->MenuUndoClick();
    EXPECT_EQ(view->Bitmap().pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(ImageCommandsTest, GreyAndNegativeFollowTheSelectionMask) {
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    view->SetImage(red);
    // The ellipse fills the 20×20 picture, so its centre (10,10) is inside and the corner (0,0) is
    // outside the mask.
    view->SelectEllipse(0, 0, 19, 19);
    frame->MenuNegativeClick();
    EXPECT_EQ(view->Bitmap().pixel(10, 10), qRgb(0, 255, 255));
    EXPECT_EQ(view->Bitmap().pixel(0, 0), qRgb(255, 0, 0)) << "corner outside the ellipse";
    view->Deselect();
    frame->MenuGrayClick();
    // The whole image: red 0.21 × 255 → 53, the cyan centre 0.79 × 255 → 201 (rounded down).
    EXPECT_EQ(view->Bitmap().pixel(0, 0), qRgb(53, 53, 53));
    EXPECT_EQ(view->Bitmap().pixel(10, 10), qRgb(201, 201, 201));
    // Negative and grey give one undo step each.
    EXPECT_EQ(view->Proc().UndoCount(), 2);
}

TEST_F(ImageCommandsTest, TransparentBackgroundOnlyForTheShapedCaptureAndNotAfterOpening) {
    bool shaped = true;
    const QRegion region(QRect(0, 0, 10, 10), QRegion::Ellipse);
    zc::EditorContext c = env.Make();
    // The capture matches only while the flag holds and the size is 10×10; ClearCaptureShaped
    // drops the flag, so the test can see when the frame clears it.
    c.ShapedCaptureMatches = [&](QSize size) { return shaped && size == QSize(10, 10); };
    c.ShapedCaptureRegion = [&] { return region; };
    c.ClearCaptureShaped = [&] { shaped = false; };
    frame = std::make_unique<TimgFrame>(c);
    view = frame->ImageEn;
    frame->LoadCaptureImage(Pattern(10, 10), 96);
    // EditMenuPopup refreshes the enabled state of the edit menu's actions before MenuTB is read.
    frame->EditMenuPopup();
    EXPECT_TRUE(frame->Action("MenuTB")->isEnabled());
    frame->MenuTBClick();
    // The corner lies outside the elliptic region and becomes fully transparent; the centre stays
    // opaque.
    EXPECT_EQ(qAlpha(view->Bitmap().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(view->Bitmap().pixel(5, 5)), 255);
    EXPECT_EQ(view->Proc().UndoCount(), 1);
    EXPECT_TRUE(view->Proc().AutoUndo);

    QTemporaryDir dir;
    ASSERT_TRUE(codecs::WriteImage(Pattern(10, 10), dir.filePath("p.png"), codecs::FileType::Png, {}));
    // Opening a file clears the shaped-capture flag through the context, so the region no longer
    // applies.
    ASSERT_TRUE(frame->OpenImageFile(dir.filePath("p.png")));
    frame->EditMenuPopup();
    EXPECT_FALSE(frame->Action("MenuTB")->isEnabled());
    // The handler is called directly despite the disabled action, to show it checks the state
    // itself.
    frame->MenuTBClick();
    EXPECT_EQ(qAlpha(view->Bitmap().pixel(0, 0)), 255) << "nothing happens once the flag is cleared";
}

} // namespace

namespace {

// Commands follow the state at once: no menu is opened anywhere in this test.
TEST_F(ImageCommandsTest, CommandsFollowTheStateWithoutAMenuOpening) {
    view->SetImage(Pattern(20, 10));
    // These six actions all need a selection and are checked together in both states.
    const char* const selectionCommands[] = {"MenuCrop", "MenuCut", "BntCrop",
                                             "BntCut",   "PopCrop", "MenuSaveSelection"};
    for (const char* name : selectionCommands)
        EXPECT_FALSE(frame->Action(name)->isEnabled()) << name;
    EXPECT_FALSE(frame->Action("MenuUndo")->isEnabled());

    // Inclusive corners: the crop below gives 9−2+1 = 8 by 7−2+1 = 6.
    view->Select(2, 2, 9, 7);
    for (const char* name : selectionCommands)
        EXPECT_TRUE(frame->Action(name)->isEnabled()) << name;

    frame->BntCropClick();
    ASSERT_EQ(view->Bitmap().size(), QSize(8, 6));
    ASSERT_TRUE(frame->Action("MenuUndo")->isEnabled()) << "Ctrl+Z works right after the crop";
    // trigger() goes through the action, so both its enabled state and its connection to the undo
    // handler are exercised.
    frame->Action("MenuUndo")->trigger();
    EXPECT_EQ(view->Bitmap().size(), QSize(20, 10));
    EXPECT_TRUE(frame->Action("MenuRedo")->isEnabled());
    // The crop was the only step, so undoing it leaves nothing to undo and one step to redo.
    EXPECT_FALSE(frame->Action("MenuUndo")->isEnabled());

    // Another program puts a picture on the clipboard: paste is there at once.
    EXPECT_FALSE(frame->Action("MenuPaste")->isEnabled());
    // env.clipboard is the picture the test context hands out as clipboard content; emitting
    // dataChanged stands for another program changing it.
    env.clipboard = Pattern(3, 3);
    emit QGuiApplication::clipboard()->dataChanged();
    EXPECT_TRUE(frame->Action("MenuPaste")->isEnabled());
    EXPECT_TRUE(frame->Action("BntPaste")->isEnabled());
}

} // namespace

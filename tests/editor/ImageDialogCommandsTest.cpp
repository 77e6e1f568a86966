// The editor's resize, canvas, selection-size and colour commands hand the picture to their
// dialogs: OK comes back as one undo step (a selection as no step), Esc leaves everything as
// it was.
#include "FrameFixture.h"
#include "editor/UimgFrame.h"
#include "effects/UAdjustColor.h"
#include "effects/UExpandCanvas.h"
#include "effects/UResize.h"
#include "effects/USelectionSize.h"
#include "view/ImageView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Answers the modal dialog of type D that the command opens, once it is up.
template <class D> void Answer(std::function<void(D&)> act) {
    // The zero timer fires once the command's modal dialog has entered its event loop; if no
    // dialog of type D is active modal yet, it re-queues itself and checks again on a later pass,
    // and act is captured by value so each copy keeps it.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d) {
            Answer<D>(act);
            return;
        }
        act(*d);
    });
}

// Every test starts from a white 100×50 picture, so the sizes below follow from 100 and 50.
struct ImageDialogCommandTest : testing::Test {
    EditorTestContext env;
    std::unique_ptr<TimgFrame> frame;
    void SetUp() override {
        frame = std::make_unique<TimgFrame>(env.Make());
        QImage img(100, 50, QImage::Format_RGB32);
        img.fill(Qt::white);
        frame->ImageEn->SetImage(img);
    }
};

TEST_F(ImageDialogCommandTest, ResizeAndCanvasComeBackAsOneUndoStepEach) {
    // The answer must be armed before the command, because the command blocks inside the dialog
    // until it closes.
    Answer<TResizeImage>([](TResizeImage& d) {
        d.PixelWidth->setText("50");
        d.BntOK->click();
    });
    // Width 50 keeps the 2:1 ratio, so the height becomes 25.
    frame->MenuResizeClick();
    EXPECT_EQ(frame->ImageEn->Bitmap().size(), QSize(50, 25));
    EXPECT_EQ(frame->ImageEn->Proc().UndoCount(), 1);

    Answer<TExpandCanvas>([](TExpandCanvas& d) {
        EXPECT_TRUE(d.ExpandMode);
        d.PixelWidth->setText("10");
        d.PixelHeight->setText("4");
        d.BntOK->click();
    });
    // Argument 1 opens the dialog in expand mode, where the entered pixels are added: 50+10 = 60,
    // 25+4 = 29.
    frame->MenuCanvasSizeClick(1);
    EXPECT_EQ(frame->ImageEn->Bitmap().size(), QSize(60, 29));
    EXPECT_EQ(frame->ImageEn->Proc().UndoCount(), 2);
    // The entered width is stored in the settings for the next time.
    EXPECT_EQ(env.settings.ExpandCanvasW, 10);

    Answer<TExpandCanvas>([](TExpandCanvas& d) {
        EXPECT_FALSE(d.ExpandMode);
        d.reject(); // Esc
    });
    // Argument 0 opens it with ExpandMode off; rejecting it leaves the size and the undo count
    // untouched.
    frame->MenuCanvasSizeClick(0);
    EXPECT_EQ(frame->ImageEn->Bitmap().size(), QSize(60, 29));
    EXPECT_EQ(frame->ImageEn->Proc().UndoCount(), 2);
}

// The canvas dialog's screen picker is the program's (handed in through the editor's
// context); without one the button stays off.
TEST_F(ImageDialogCommandTest, TheCanvasDialogsPickerButtonIsTheProgramsPicker) {
    // Starts true so the check below passes only if the answer ran and read the button as
    // disabled.
    bool enabled = true;
    Answer<TExpandCanvas>([&](TExpandCanvas& d) {
        enabled = d.SpeedButton10->isEnabled();
        d.reject();
    });
    frame->MenuCanvasSizeClick(1);
    EXPECT_FALSE(enabled);

    int picks = 0;
    // A second frame whose context has a picker that counts its calls and always returns
    // (10,20,30).
    EditorContext ctx = env.Make();
    ctx.PickScreenColour = [&]() -> std::optional<QColor> {
        ++picks;
        return QColor(10, 20, 30);
    };
    TimgFrame withPicker(ctx);
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    withPicker.ImageEn->SetImage(img);
    QColor taken;
    Answer<TExpandCanvas>([&](TExpandCanvas& d) {
        enabled = d.SpeedButton10->isEnabled();
        d.SpeedButton10->click();
        // The canvas colour read after the click is the colour the picker returned.
        taken = d.CanvasColour();
        d.reject();
    });
    withPicker.MenuCanvasSizeClick(1);
    EXPECT_TRUE(enabled);
    // One click calls the picker exactly once.
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(taken, QColor(10, 20, 30));
}

TEST_F(ImageDialogCommandTest, SelectionSizeSelectsWithoutAnUndoStep) {
    Answer<TSelectionSize>([](TSelectionSize& d) {
        d.PixelWidth->setText("20");
        d.PixelHeight->setText("10");
        d.BntOK->click();
    });
    frame->MenuSelectSizeClick();
    // A 20×10 box centred in 100×50: (100−20)/2 = 40 and (50−10)/2 = 20.
    EXPECT_EQ(frame->ImageEn->SelectionBox(), QRect(40, 20, 20, 10));
    // Selecting changes no pixels, so no undo step is recorded.
    EXPECT_EQ(frame->ImageEn->Proc().UndoCount(), 0);
    EXPECT_EQ(env.settings.LastSelectionW, 20);
}

TEST_F(ImageDialogCommandTest, EachColourCommandOpensItsDialogAndOkIsOneUndoStep) {
    // Each command is paired with the objectName its dialog must carry; all four dialogs are
    // reached through qobject_cast to TAdjustColor.
    const std::pair<void (TimgFrame::*)(), const char*> commands[] = {
        {&TimgFrame::MenuBGCClick, "TAdjustColorBCG"},
        {&TimgFrame::MenuHSLClick, "TAdjustColorHSL"},
        {&TimgFrame::MenuRGBClick, "TAdjustColorRGB"},
        {&TimgFrame::MenuSBClick, "TSharpenBlur"}};
    int steps = 0;
    for (const auto& [command, name] : commands) {
        QString opened;
        Answer<TAdjustColor>([&opened](TAdjustColor& d) {
            opened = d.objectName();
            // Moving the first slider makes OK an actual change, so each command adds one step.
            d.Slides[0]->setValue(-5);
            d.BntOK->click();
        });
        (frame.get()->*command)();
        EXPECT_EQ(opened, name);
        // steps grows by one per command, so the count also proves no command recorded two steps.
        EXPECT_EQ(frame->ImageEn->Proc().UndoCount(), ++steps) << name;
        EXPECT_TRUE(frame->ImageEn->Proc().AutoUndo);
    }
    // The slider is moved before Esc, so an unchanged undo count shows the moved value is not
    // applied.
    Answer<TAdjustColor>([](TAdjustColor& d) {
        d.Slides[0]->setValue(50);
        d.reject();
    });
    frame->MenuBGCClick();
    EXPECT_EQ(frame->ImageEn->Proc().UndoCount(), steps);
}

} // namespace

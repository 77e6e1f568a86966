// The editor's "识别文字": a selection reads only its own text, the whole picture is read
// without one, cancelling leaves the editor as it was, and without the models the command is
// disabled with a hint naming the packages.
#include "FrameFixture.h"
#include "editor/URecognizedTextWin.h"
#include "editor/UimgFrame.h"
#include "view/ImageView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zc;

namespace {

struct RecognizeTextTest : testing::Test {
    EditorTestContext env;
    std::unique_ptr<TimgFrame> frame;
    QImage picture{760, 120, QImage::Format_RGB32};
    void SetUp() override {
        // Skipped when the recognition models are not installed, since nothing can be read.
        if (!TimgFrame::TextRecognitionAvailable())
            GTEST_SKIP() << "no recognition models";
        picture.fill(Qt::white);
        QPainter p(&picture);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(16);
        p.setFont(font);
        p.setPen(Qt::black);
        // Both texts share a baseline; the left one starts at x 10 and the right one at x 400, so
        // a selection from x 390 holds only the right one.
        p.drawText(10, 60, QStringLiteral("左边的文字 left side"));
        p.drawText(400, 60, QStringLiteral("右边的文字 right side"));
        p.end();
        frame = std::make_unique<TimgFrame>(env.Make());
        frame->resize(800, 500);
        frame->show();
        frame->ImageEn->SetImage(picture);
    }
    // The result window is a child of the frame's top-level window; null until a reading has found
    // text.
    TRecognizedTextWin* TextWindow() { return frame->window()->findChild<TRecognizedTextWin*>(); }
};

} // namespace

TEST_F(RecognizeTextTest, ASelectionReadsOnlyItsOwnTextAndThePictureReadsAll) {
    // From x 390 to the last column, 759 of the 760, around the right-hand text only.
    frame->ImageEn->Select(390, 20, 759, 100);
    frame->MenuRecognizeTextClick();
    // On failure the messages given to the user are printed.
    ASSERT_NE(TextWindow(), nullptr) << env.informed.join('|').toStdString();
    EXPECT_EQ(TextWindow()->Text(), QStringLiteral("右边的文字 right side"));
    EXPECT_TRUE(TextWindow()->isVisible());

    frame->MenuSelectNoneClick();
    frame->MenuRecognizeTextClick();
    // The second reading reuses the window; the count check below confirms there is only one.
    const QString all = TextWindow()->Text(); // the same window, new text
    EXPECT_TRUE(all.contains(QStringLiteral("左边的文字"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("right side"))) << all.toStdString();
    EXPECT_EQ(frame->window()->findChildren<TRecognizedTextWin*>().size(), 1);

    TextWindow()->BntCopyClick();
    // Copy puts exactly the shown text on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), all);
}

TEST_F(RecognizeTextTest, TheLinesAreFramedOverThePictureUntilItChanges) {
    frame->ImageEn->Select(390, 20, 759, 100);
    frame->MenuRecognizeTextClick();
    ASSERT_NE(TextWindow(), nullptr) << env.informed.join('|').toStdString();
    // The selection was read on its own; its frame stands where the text is in the picture.
    ASSERT_EQ(frame->ImageEn->Marks().size(), 1);
    // The mark is in picture coordinates, not relative to the selection: it must fall in the band
    // around the right-hand text.
    EXPECT_TRUE(QRect(390, 35, 250, 40).contains(frame->ImageEn->Marks()[0]))
        << frame->ImageEn->Marks()[0].x() << "," << frame->ImageEn->Marks()[0].y();

    frame->MenuSelectNoneClick();
    frame->MenuRecognizeTextClick();
    const QList<QRect> marks = frame->ImageEn->Marks();
    // One mark per line of recognised text.
    ASSERT_EQ(marks.size(), TextWindow()->Text().count('\n') + 1) << TextWindow()->Text().toStdString();
    ASSERT_GE(marks.size(), 1);
    EXPECT_TRUE(QRect(5, 35, 750, 40).contains(marks[0]));
    EXPECT_EQ(frame->ImageEn->CurrentMark(), 0);  // the cursor stands on the first line
    EXPECT_EQ(frame->ImageEn->Bitmap(), picture); // marks are drawn over it, never into it

    auto* check = TextWindow()->findChild<QCheckBox*>(QStringLiteral("ShowFramesCheck"));
    ASSERT_NE(check, nullptr);
    // Unchecking hides the marks; rechecking brings back the same list.
    check->setChecked(false);
    EXPECT_TRUE(frame->ImageEn->Marks().isEmpty());
    check->setChecked(true);
    EXPECT_EQ(frame->ImageEn->Marks(), marks);
    TextWindow()->close();
    // Closing the text window removes the marks.
    EXPECT_TRUE(frame->ImageEn->Marks().isEmpty());

    frame->MenuRecognizeTextClick();
    // Reading the unchanged picture again gives the same marks.
    EXPECT_EQ(frame->ImageEn->Marks(), marks);
    // A changed picture no longer matches the lines read from it.
    frame->ImageEn->SetImage(picture.mirrored(true, false));
    EXPECT_TRUE(frame->ImageEn->Marks().isEmpty());
    // After the picture changes the check is disabled, and toggling it brings no marks back.
    EXPECT_FALSE(check->isEnabled());
    check->setChecked(false);
    check->setChecked(true);
    EXPECT_TRUE(frame->ImageEn->Marks().isEmpty());
}

TEST_F(RecognizeTextTest, NothingToReadIsSaidAndPicturesStayAsTheyWere) {
    // Between the two texts and below the baseline, so the region holds no text.
    frame->ImageEn->Select(200, 80, 380, 118); // blank
    frame->MenuRecognizeTextClick();
    EXPECT_EQ(TextWindow(), nullptr);
    ASSERT_EQ(env.informed.size(), 1);
    EXPECT_EQ(env.informed[0], QStringLiteral("选区中没有找到文字。"));
    EXPECT_EQ(frame->ImageEn->Bitmap(), picture);
    // The picture and the undo history stay as they were.
    EXPECT_EQ(frame->ImageEn->Proc().UndoCount(), 0);
}

TEST_F(RecognizeTextTest, CancellingLeavesTheEditorAsItWas) {
    // A large picture reads long enough for the progress window to come up.
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::white);
    {
        QPainter p(&big);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(12);
        p.setFont(font);
        // Lines every 18 px from 20 to 1998 give 110 lines, each text repeated four times, to keep
        // the reading busy.
        for (int y = 20; y < 2000; y += 18)
            p.drawText(10, y,
                       QStringLiteral("很长的一页文字 a long page of text to read %1").arg(y).repeated(4));
    }
    frame->ImageEn->SetImage(big);
    bool cancelled = false;
    QTimer poll;
    poll.setInterval(50);
    // Polls every 50 ms while the command runs its own event loop, and presses Escape on the
    // progress window once it is visible; the cancelled guard makes that a single press.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("ResponsiveWaitProgress") && w->isVisible() && !cancelled) {
                QTest::keyClick(w, Qt::Key_Escape);
                cancelled = true;
            }
    });
    poll.start();
    frame->MenuRecognizeTextClick();
    poll.stop();
    ASSERT_TRUE(cancelled) << "the progress window appeared";
    EXPECT_TRUE(frame->LastRecognitionCancelled);
    EXPECT_EQ(TextWindow(), nullptr);
    // A cancelled reading shows no message.
    EXPECT_TRUE(env.informed.isEmpty());
    EXPECT_EQ(frame->ImageEn->Bitmap(), big);
    // The next reading waits for the cancelled one to let go of the models, then works.
    frame->ImageEn->SetImage(picture);
    frame->MenuRecognizeTextClick();
    ASSERT_NE(TextWindow(), nullptr);
    EXPECT_TRUE(TextWindow()->Text().contains(QStringLiteral("left side")));
}

TEST(RecognizeTextCommand, WithoutTheModelsTheCommandIsDisabledWithAHint) {
    EditorTestContext env;
    TimgFrame frame(env.Make());
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    frame.ImageEn->SetImage(img);
    QTemporaryDir empty;
    // Points the model lookup at an empty folder so the models are not found; UpdateCommandStates
    // then re-evaluates the actions.
    qputenv("ZC_TESSDATA", QFile::encodeName(empty.path()));
    frame.UpdateCommandStates();
    // All three recognition actions must be present and disabled.
    for (const char* name : {"MenuOcr", "PopOcr", "RecognizeText1"}) {
        QAction* a = frame.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->isEnabled()) << name;
    }
    EXPECT_TRUE(
        frame.findChild<QAction*>("MenuOcr")->toolTip().contains(QStringLiteral("tesseract-ocr-chi-sim")));
    // With the variable removed, the enabled state follows the real availability again.
    qunsetenv("ZC_TESSDATA");
    frame.UpdateCommandStates();
    EXPECT_EQ(frame.findChild<QAction*>("MenuOcr")->isEnabled(), TimgFrame::TextRecognitionAvailable());
}

// The editor's drawing-board and edge-effects commands: what comes back is one undo step, an
// empty board adds none, and the board's styles are written when the editor lets them go.
#include "FrameFixture.h"
#include "board/UTextBoard.h"
#include "common/LogCapture.h"
#include "editor/UimgFrame.h"
#include "effects/UEdgeSettings.h"
#include "view/ImageView.h"
#include "view/VectorView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// The program folder is a subfolder that is never created. The data folder is the temporary folder
// itself, which is where the board styles are expected.
struct BoardCommandTest : testing::Test {
    EditorTestContext env;
    QTemporaryDir dir;
    std::unique_ptr<TimgFrame> frame;
    QImage white;
    void SetUp() override {
        EditorContext c = env.Make();
        c.ProgramFolder = dir.filePath("program/");
        c.DataFolder = dir.path() + "/";
        frame = std::make_unique<TimgFrame>(c);
        white = QImage(80, 60, QImage::Format_RGB32);
        white.fill(Qt::white);
        frame->ImageEn->SetImage(white);
    }
};

// Answers the board that the command opens: adds `boxes` black boxes, then OK.
void OnBoard(int boxes) {
    // Posted so it runs inside the modal board's own loop; until the board is the active modal
    // widget it posts itself again.
    QTimer::singleShot(0, [boxes] {
        auto* board = qobject_cast<TTextBoard*>(QApplication::activeModalWidget());
        if (!board) {
            OnBoard(boxes);
            return;
        }
        for (int i = 0; i < boxes; ++i) {
            VectorObject o;
            o.Kind = VectorKind::Box;
            // Boxes sit at x 5, 35, …, each 20 wide, so box 0 covers pixel (10,10) and box 1
            // covers (40,10).
            o.SetBox(QRect(5 + 30 * i, 5, 20, 20));
            o.BrushSolid = true;
            o.BrushColor = qRgb(0, 0, 0);
            board->ImageEnV->AddObject(o);
        }
        board->BntOK->click();
    });
}

TEST_F(BoardCommandTest, TheBoardComesBackAsOneUndoStep) {
    // An empty board leaves no undo step and an unchanged picture.
    OnBoard(0);
    frame->MenuDrawClick();
    EXPECT_EQ(frame->ImageEn->Proc().UndoCount(), 0);
    EXPECT_EQ(frame->ImageEn->Bitmap(), white);

    OnBoard(2);
    frame->MenuDrawClick();
    EXPECT_EQ(frame->ImageEn->Proc().UndoCount(), 1);
    EXPECT_EQ(frame->ImageEn->Bitmap().pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(frame->ImageEn->Bitmap().pixel(40, 10), qRgb(0, 0, 0));
    frame->MenuUndoClick();
    EXPECT_EQ(frame->ImageEn->Bitmap(), white); // both boxes go with one undo

    // Releasing writes the styles to TBSettings.db in the data folder.
    frame->ReleaseResources();
    EXPECT_TRUE(QFile::exists(dir.filePath("TBSettings.db")));
}

TEST_F(BoardCommandTest, StylesThatCannotBeWrittenLeaveALogLine) {
    // The styles are loaded before the folder is removed, so writing them on release fails.
    frame->LoadBoardSettings();
    ASSERT_TRUE(QDir(dir.path()).removeRecursively()); // the data folder went away meanwhile
    test::LogCapture log;
    frame->ReleaseResources();
    const QStringList lines = log.In("zc.settings");
    // Exactly one log line in the settings category, naming the folder.
    ASSERT_EQ(lines.size(), 1) << log.Lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(dir.path())) << lines[0].toStdString();
}

TEST_F(BoardCommandTest, TheEdgeCommandAppliesTheChosenEffectsAsOneUndoStep) {
    // Only the drop shadow is chosen. A failed assertion here returns only from the lambda.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TEdgeSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->UseDropShadow->setChecked(true);
        dialog->UseTornEdge->setChecked(false);
        dialog->UseWatermark->setChecked(false);
        dialog->BntOK->click();
    });
    frame->MenuEdgeClick();
    EXPECT_EQ(frame->ImageEn->Proc().UndoCount(), 1);
    EXPECT_GT(frame->ImageEn->Bitmap().width(), white.width()); // the shadow widens the picture
    frame->MenuUndoClick();
    EXPECT_EQ(frame->ImageEn->Bitmap(), white);
}

} // namespace

// The two-pane preview offscreen: the sizes, the panes moving together, the zoom keys and
// the compare overlay.
#include "view/ImageView.h"
#include "viewers/UMyFullPreview.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zc {
namespace {

// One colour per picture, so any pixel tells which of the two images a pane shows.
QImage Plain(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

struct PreviewFixture : testing::Test {
    std::unique_ptr<TMyFullPreview> preview;

    void Open(qint64 before, qint64 after, double startZoom = 100) {
        // Each call makes a fresh preview and drops the previous one.
        preview = std::make_unique<TMyFullPreview>(nullptr, QRect(0, 0, 900, 600));
        TwoPanePreviewRequest r;
        // Both pictures are 1200 × 900, so the panes differ only in colour.
        r.before = Plain(1200, 900, 0xFF884422);
        r.after = Plain(1200, 900, 0xFF224488);
        r.beforeBytes = before;
        r.afterBytes = after;
        // startZoom sets the zoom of both panes and the text of the zoom label.
        r.startZoom = startZoom;
        preview->SetRequest(r);
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    }
    ImageView* left() { return preview->ImageEn1; }
    ImageView* right() { return preview->ImageEn2; }
};

TEST_F(PreviewFixture, ShowsBothSizes) {
    const struct {
        qint64 before, after;
        const char *oldText, *newText;
    } cases[] = {{5000, 10240, "5000 字节", "10KB"}, {0, 123456, "N/A", "121KB"}};
    for (const auto& c : cases) {
        Open(c.before, c.after);
        EXPECT_EQ(preview->oldFileSizeText->text(), QString::fromUtf8(c.oldText));
        EXPECT_EQ(preview->NewFileSizeText->text(), QString::fromUtf8(c.newText));
    }
    EXPECT_EQ(preview->LabelLeft->text(), QString::fromUtf8("应用参数前"));
    EXPECT_EQ(preview->LabelRight->text(), QString::fromUtf8("应用参数后"));
    EXPECT_EQ(left()->Background(), QColor(200, 200, 200));
    // The panes split the width and sit side by side.
    EXPECT_EQ(left()->width(), (preview->Panel3->width() - 2) / 2);
    EXPECT_EQ(right()->x(), left()->geometry().right() + 1);
    EXPECT_EQ(preview->ImageEn3->geometry(), left()->geometry());
}

TEST_F(PreviewFixture, ThePanesMoveTogether) {
    Open(1, 1, 200);
    EXPECT_DOUBLE_EQ(left()->Zoom(), 200);
    EXPECT_DOUBLE_EQ(right()->Zoom(), 200);
    EXPECT_EQ(preview->ZoomLabel->text(), "200%");
    // Scrolling the right pane drags the left one to the same position.
    right()->SetViewXY(10, 20);
    EXPECT_EQ(left()->ViewX(), 10);
    EXPECT_EQ(left()->ViewY(), 20);
    // The sync guard must be back at zero once the mirrored move is done.
    EXPECT_EQ(preview->SyncGuard, 0);
    QTest::keyClick(right(), Qt::Key_Plus); // keys in the right pane act on the left
    // Plus steps from 200 to 300 in both panes at once, and the label follows.
    EXPECT_DOUBLE_EQ(left()->Zoom(), 300);
    EXPECT_DOUBLE_EQ(right()->Zoom(), 300);
    EXPECT_EQ(preview->ZoomLabel->text(), "300%");
    EXPECT_EQ(right()->ViewX(), left()->ViewX());
}

TEST_F(PreviewFixture, DigitKeysZoomOnlyWhenTheZoomDiffers) {
    Open(1, 1, 300);
    // With the view at the left edge, any re-centring would show up in ViewX.
    right()->SetViewXY(0, 0);
    QTest::keyClick(left(), Qt::Key_3);
    EXPECT_EQ(left()->ViewX(), 0); // not re-centred: nothing happened
    EXPECT_DOUBLE_EQ(left()->Zoom(), 300);
    // A sets 100 %, so the next 3 really changes the zoom and re-centres the view.
    QTest::keyClick(left(), Qt::Key_A);
    EXPECT_DOUBLE_EQ(right()->Zoom(), 100);
    QTest::keyClick(left(), Qt::Key_3);
    EXPECT_DOUBLE_EQ(left()->Zoom(), 300);
    EXPECT_DOUBLE_EQ(right()->Zoom(), 300);
    // The middle of the viewport maps to picture x 600, the centre of the 1200-pixel width.
    EXPECT_EQ(left()->XScr2Bmp(left()->viewport()->width() / 2), 600); // centred
    // Fitting never enlarges beyond 100 %.
    QTest::keyClick(left(), Qt::Key_B);
    EXPECT_LT(right()->Zoom(), 100);
    // B fits: the 1200 × 900 picture is bigger than a pane, so the fit stays below 100 % and
    // equals the preview's FitZoom.
    EXPECT_DOUBLE_EQ(right()->Zoom(), preview->FitZoom());
}

TEST_F(PreviewFixture, HoldingCompareLaysTheResultOverTheLeftPane) {
    Open(1, 1, 200);
    right()->SetViewXY(40, 50);
    // While the compare button is held, the overlay copies the right pane's zoom and position and
    // shows the after picture's colour.
    QTest::mousePress(preview->BntOverPreview, Qt::LeftButton);
    EXPECT_TRUE(preview->ImageEn3->isVisible());
    EXPECT_DOUBLE_EQ(preview->ImageEn3->Zoom(), 200);
    EXPECT_EQ(preview->ImageEn3->ViewX(), 40);
    EXPECT_EQ(preview->ImageEn3->ViewY(), 50);
    EXPECT_EQ(preview->ImageEn3->Bitmap().pixel(0, 0), 0xFF224488u);
    EXPECT_TRUE(preview->BntOverPreview->toolTip().isEmpty());
    QTest::mouseRelease(preview->BntOverPreview, Qt::LeftButton);
    // Letting the button go hides the overlay again.
    EXPECT_FALSE(preview->ImageEn3->isVisible());
}

TEST_F(PreviewFixture, ClosesOnEscMiddleButtonAndDoubleClick) {
    const std::function<void(PreviewFixture&)> ways[] = {
        [](PreviewFixture& f) { QTest::keyClick(f.right(), Qt::Key_Escape); },
        [](PreviewFixture& f) {
            // The middle press is built by hand and sent straight to the left viewport.
            QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5),
                          f.left()->viewport()->mapToGlobal(QPointF(5, 5)), Qt::MiddleButton,
                          Qt::MiddleButton, Qt::NoModifier);
            QApplication::sendEvent(f.left()->viewport(), &e);
        },
        [](PreviewFixture& f) { QTest::mouseDClick(f.right()->viewport(), Qt::LeftButton); },
        [](PreviewFixture& f) { f.preview->BntClose->click(); },
    };
    for (const auto& close : ways) {
        Open(1, 1);
        // The panes take the mouse only once the window has settled.
        QTRY_VERIFY(!left()->viewport()->testAttribute(Qt::WA_TransparentForMouseEvents));
        close(*this);
        // Every way must hide the preview.
        EXPECT_FALSE(preview->isVisible());
    }
}

} // namespace
} // namespace zc

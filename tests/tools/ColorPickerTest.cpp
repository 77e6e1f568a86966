// The colour picker and its result dialog offscreen: the read-out over pure blue, the
// information panel's jumps, picking with and without the result dialog, and the dialog's
// coalesced changes, original swatch and copy buttons.
#include "tools/UColorPicker.h"
#include "tools/UColorPickerResult.h"
#include "tools/UHSVBox.h"

#include "effects/GeometryDialogParts.h"
#include "view/Cursors.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "common/QtTestApp.h"

using namespace zc;

namespace {

// Runs before any widget is made: each picker test's SetUp and the ResultDialog constructor call
// it first, so both the application and the cursors exist when a form is built.
void EnsureApp() {
    test::EnsureQtApp();
    LoadCursors();
}

// Returns the helper's result, so callers wrap it in ASSERT_TRUE and a test that never reaches its
// state stops there instead of checking stale values.
bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    return test::WaitForEvents(done, ms);
}

// A left click exactly at `p` (QTest takes (0, 0) for the widget's middle).
void ClickAt(QWidget* w, QPoint p) {
    // The press and release carry the same local and global point, so the widget sees a click at
    // exactly `p`, including (0, 0).
    const QPointF global = w->mapToGlobal(QPointF(p));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so the press has been handled before the release is built;
    // the release reports Qt::NoButton because no button is still held after it.
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A pointer move straight to the form (the toolkit drops a synthetic move to where it thinks
// the pointer already is).
void MoveTo(QWidget* w, QPoint p) {
    // No button is held, so the form sees a plain hover, which is what drives the zoom box and the
    // read-out.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Every swatch check reads the palette's Window colour, so a panel coloured some other way would
// not compare equal here.
QColor Swatch(const QFrame* f) {
    return f->palette().color(QPalette::Window);
}

// Grey everywhere, a pure blue square at (600..699, 300..399).
QImage Desktop() {
    // 1000×700 matches both the panel monitor and the form geometry set in Start, so form
    // coordinates and picture coordinates are the same.
    QImage img(1000, 700, QImage::Format_RGB32);
    img.fill(qRgb(90, 90, 90));
    for (int y = 300; y < 400; ++y)
        for (int x = 600; x < 700; ++x)
            img.setPixel(x, y, qRgb(0, 0, 255));
    return img;
}

class ColorPickerTest : public ::testing::Test {
  protected:
    void SetUp() override { EnsureApp(); }
    // Capture services and the frozen picture are handed over before show(), and the helper then
    // waits for Active because the form becomes active only once the event loop has run.
    void Start(TColorPicker& form) {
        TCaptureServices s;
        s.PanelMonitor = QRect(0, 0, 1000, 700);
        // Each capture sound raises the fixture's counter; the tests expect 0 without a result
        // dialog and 1 with one.
        s.PlayCaptureSound = [this] { ++sounds; };
        form.SetCaptureServices(s);
        form.FrozenScreen = Desktop();
        form.setGeometry(0, 0, 1000, 700);
        form.show();
        ASSERT_TRUE(WaitUntil([&] { return form.Active; }));
    }
    int sounds = 0;
};

} // namespace

TEST_F(ColorPickerTest, PureBlueReadsOutAsZeroZero255) {
    TColorPicker form;
    Start(form);
    // (650, 350) is the middle of the blue square, so every read-out below describes pure blue.
    MoveTo(&form, QPoint(650, 350));
    ASSERT_TRUE(WaitUntil([&] { return form.ZoomCenter() == QPoint(650, 350); }));
    EXPECT_EQ(form.RedText->text(), "0");
    EXPECT_EQ(form.GreenText->text(), "0");
    EXPECT_EQ(form.BlueText->text(), "255");
    // The decimal value puts blue in the high byte: 255 × 65536 = 16711680, while the hex text
    // lists red, green, blue in order as 0000FF.
    EXPECT_EQ(form.DecText->text(), "16711680");
    EXPECT_EQ(form.HexText->text(), "0000FF");
    EXPECT_EQ(form.XYValue->text(), "X,Y=(650,350)");
    EXPECT_EQ(Swatch(form.ColorPanel), QColor(0, 0, 255));
    // The zoom box: the pointer's pixel in its middle, framed by the cross.
    EXPECT_EQ(form.ZoomImage().pixel(143, 108), qRgb(0, 0, 255));
    EXPECT_EQ(form.ZoomImage().pixel(140, 105), qRgb(0, 255, 0)); // blue flipped by RGB(0,255,255)
    // The grab is converted to RGB32 because QImage equality also compares formats; the painted
    // box must then match the zoom image pixel for pixel.
    const QImage shown = form.PaintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, form.ZoomImage());
    // These are the same 284×314 panel size used for the corner rectangles in the next test.
    EXPECT_EQ(form.PaintPanel->size(), QSize(284, 314));
    EXPECT_EQ(form.PaintBox->size(), QSize(280, 210));
    EXPECT_EQ(form.Label4->text(), "点击鼠标左键或 Esc 键关闭");
}

TEST_F(ColorPickerTest, TheInfoPanelJumpsToTheOtherCornerAndBack) {
    TColorPicker form;
    Start(form);
    // bottomRight works out to (716, 386, 284, 314), the panel pushed into the far corner of the
    // 1000×700 form.
    const QRect topLeft(0, 0, 284, 314), bottomRight(1000 - 284, 700 - 314, 284, 314);
    const struct {
        QPoint pointer;
        QRect panel;
    } steps[] = {
        {{5, 5}, bottomRight},     // on the top-left corner: the panel is (or goes) away from it
        {{500, 500}, bottomRight}, // far from both: it stays
        {{900, 600}, topLeft},     // near it: back to the top-left
        {{320, 200}, bottomRight}, // within 50 pixels of it: away again
        {{335, 365}, bottomRight}, // 51 pixels from the top-left one, 51 from this one: it stays
    };
    // The panel's place carries over from one step to the next ("stays" means it keeps the
    // previous rect), so the order of the steps matters; each check waits until the zoom centre
    // reaches the pointer, so the move has been handled first.
    for (const auto& s : steps) {
        MoveTo(&form, s.pointer);
        ASSERT_TRUE(WaitUntil([&] { return form.ZoomCenter() == s.pointer; }))
            << form.ZoomCenter().x() << "," << form.ZoomCenter().y();
        EXPECT_EQ(form.InfoPanelRect(), s.panel) << s.pointer.x() << "," << s.pointer.y();
        EXPECT_EQ(form.PaintPanel->geometry(), s.panel);
        EXPECT_TRUE(form.PaintPanel->isVisible());
    }
}

TEST_F(ColorPickerTest, WithoutTheResultTheCallerReadsTheColour) {
    // A key of 0 stands for a left mouse click, so Return, Space and a click are each tried on a
    // fresh form.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Space), 0}) {
        TColorPicker form;
        form.ShowResult = false;
        bool dialog = false;
        form.BeforeResultShown = [&](TColorPickerShow&) { dialog = true; };
        Start(form);
        // (610, 390) lies inside the blue square near its lower-left corner, so the pick still
        // reads pure blue.
        MoveTo(&form, QPoint(610, 390));
        ASSERT_TRUE(WaitUntil([&] { return form.ZoomCenter() == QPoint(610, 390); }));
        if (key)
            QTest::keyClick(&form, Qt::Key(key));
        else
            QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(610, 390));
        EXPECT_FALSE(form.isVisible()) << key;
        EXPECT_TRUE(form.Picked()) << key;
        EXPECT_EQ(form.PickedColor(), QColor(0, 0, 255)) << key;
        EXPECT_FALSE(dialog);
        // The counter belongs to the fixture and is not reset between loop rounds, so this checks
        // that none of the three picks played a sound.
        EXPECT_EQ(sounds, 0);
    }
}

TEST_F(ColorPickerTest, ClosingWithoutAPick) {
    for (bool esc : {true, false}) {
        TColorPicker form;
        Start(form);
        if (esc) {
            QTest::keyClick(&form, Qt::Key_Escape);
        } else {
            // The right button is pressed and released in two steps so the test can check, between
            // them, that only the release closes the form.
            QTest::mousePress(&form, Qt::RightButton, {}, QPoint(5, 5));
            EXPECT_TRUE(form.isVisible()) << "a press of another button does nothing";
            QTest::mouseRelease(&form, Qt::RightButton, {}, QPoint(5, 5));
        }
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.Picked());
    }
}

TEST_F(ColorPickerTest, APickOpensTheResultWithTheSound) {
    TColorPicker form;
    QColor original, current;
    QString dec, hex, red;
    bool overlayHidden = false;
    // The hook records whether the overlay was already hidden, then queues the reads and the Close
    // click on the dialog itself; the checks right after the key click rely on that queued call
    // having run by the time keyClick returns.
    form.BeforeResultShown = [&](TColorPickerShow& d) {
        overlayHidden = !form.isVisible();
        QTimer::singleShot(0, &d, [&] {
            original = Swatch(d.ColorPanel1);
            current = Swatch(d.ColorPanel2);
            red = d.RedText->text();
            dec = d.DecText->text();
            hex = d.HexText->text();
            d.BntClose->click();
        });
    };
    Start(form);
    MoveTo(&form, QPoint(650, 350));
    ASSERT_TRUE(WaitUntil([&] { return form.ZoomCenter() == QPoint(650, 350); }));
    // This is the keypad Enter key, distinct from the Return key tried in the test without a
    // result.
    QTest::keyClick(&form, Qt::Key_Enter);
    EXPECT_TRUE(overlayHidden);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(original, QColor(0, 0, 255));
    EXPECT_EQ(current, QColor(0, 0, 255));
    EXPECT_EQ(red, "0");
    EXPECT_EQ(dec, "16711680");
    EXPECT_EQ(hex, "0000FF");
    EXPECT_TRUE(form.Picked());
    EXPECT_FALSE(form.isVisible());
}

namespace {

struct ResultDialog : ::testing::Test {
    // The comma operator runs EnsureApp before make_unique, and `made` is declared before `d`, so
    // the reference binds to the dialog that was just created.
    ResultDialog() : made((EnsureApp(), std::make_unique<TColorPickerShow>())), d(*made) {}
    void SetUp() override {
        d.OriginalColor = QColor(0, 0, 255);
        // Copied text goes to this list instead of the system clipboard, so the copy tests can see
        // each string in order.
        d.SetClipboardText = [this](const QString& t) { clipboard << t; };
        d.show();
    }
    std::unique_ptr<TColorPickerShow> made; // after the application exists
    TColorPickerShow& d;
    QStringList clipboard;
};

} // namespace

TEST_F(ResultDialog, ShowsTheValuesOfThePickedColour) {
    EXPECT_EQ(d.size(), QSize(397, 341));
    EXPECT_EQ(d.windowTitle(), "屏幕取色器");
    EXPECT_EQ(d.RedText->text(), "0");
    EXPECT_EQ(d.GreenText->text(), "0");
    EXPECT_EQ(d.BlueText->text(), "255");
    EXPECT_EQ(d.DecText->text(), "16711680");
    EXPECT_EQ(d.HexText->text(), "0000FF");
    EXPECT_EQ(Swatch(d.ColorPanel1), QColor(0, 0, 255));
    EXPECT_EQ(Swatch(d.ColorPanel2), QColor(0, 0, 255));
    EXPECT_EQ(d.HSVBox1->Color(), QColor(0, 0, 255));
    // Filling in the original colour must not start the delayed apply, so neither a pending change
    // nor a running Timer1 is expected.
    EXPECT_TRUE(d.PendingChange.isEmpty()) << "showing the values is no change";
    EXPECT_FALSE(d.Timer1->isActive());
    EXPECT_EQ(d.BntPaste1->toolTip(), "复制到剪贴板");
    EXPECT_EQ(d.BntPaste2->toolTip(), "复制到剪贴板");
    EXPECT_EQ(d.BntClose->text(), "关闭");
    EXPECT_TRUE(d.DecText->isReadOnly());
    EXPECT_TRUE(d.HexText->isReadOnly());
}

TEST_F(ResultDialog, Typing300InRedGives44After50Ms) {
    QElapsedTimer t;
    // The text is selected first so that typing replaces the "0" rather than appending to it.
    d.RedText->selectAll();
    t.start();
    QTest::keyClicks(d.RedText, "300");
    EXPECT_EQ(d.PendingChange, "TEXT");
    EXPECT_EQ(d.RedText->text(), "300") << "nothing applied before 50 ms";
    ASSERT_TRUE(WaitUntil([&] { return d.PendingChange.isEmpty(); }, 2000));
    EXPECT_GE(t.elapsed(), 50);
    // 300 comes back as 44, which is 300 − 256, its low byte; the decimal value becomes 16711680 +
    // 44 = 16711724, and the hex shows 2C for red.
    EXPECT_EQ(d.RedText->text(), "44");
    EXPECT_EQ(d.CurrentColor, QColor(44, 0, 255));
    EXPECT_EQ(Swatch(d.ColorPanel2), QColor(44, 0, 255));
    EXPECT_EQ(Swatch(d.ColorPanel1), QColor(0, 0, 255));
    EXPECT_EQ(d.DecText->text(), "16711724");
    EXPECT_EQ(d.HexText->text(), "2C00FF");
    EXPECT_EQ(d.HSVBox1->Color(), QColor(44, 0, 255));
    // Not a number: 255.
    d.GreenText->setText("x");
    ASSERT_TRUE(WaitUntil([&] { return d.PendingChange.isEmpty() && d.GreenText->text() == "255"; }, 2000));
    EXPECT_EQ(d.CurrentColor, QColor(44, 255, 255));
    // The original swatch brings the picked colour back.
    QTest::mouseClick(d.ColorPanel1, Qt::LeftButton);
    EXPECT_EQ(d.CurrentColor, QColor(0, 0, 255));
    EXPECT_EQ(d.RedText->text(), "0");
    EXPECT_EQ(d.GreenText->text(), "0");
    EXPECT_EQ(Swatch(d.ColorPanel2), QColor(0, 0, 255));
    QTest::qWait(80);
    EXPECT_TRUE(d.PendingChange.isEmpty()) << "restoring is no typing";
}

TEST_F(ResultDialog, UpDownsStepWithinTheRange) {
    // Blue sits at 255 and red at 0, so only the green click can change the colour; the expected
    // (0, 1, 255) shows the other two neither wrapped nor moved.
    d.UpDown3->UpButton->click();   // 255 stays 255
    d.UpDown1->DownButton->click(); // 0 stays 0
    d.UpDown2->UpButton->click();   // 0 → 1
    ASSERT_TRUE(
        WaitUntil([&] { return d.PendingChange.isEmpty() && d.CurrentColor != QColor(0, 0, 255); }, 2000));
    EXPECT_EQ(d.CurrentColor, QColor(0, 1, 255));
}

TEST_F(ResultDialog, TheColourBoxChangesTheColour) {
    // The left edge of the square: no saturation; its top: full value, so white.
    const QRect sq = d.HSVBox1->SquareRect();
    // ClickAt is used because the square's top-left may be (0, 0), which QTest would take as the
    // middle of the widget.
    ClickAt(d.HSVBox1, sq.topLeft());
    EXPECT_EQ(d.PendingChange, "HSV");
    ASSERT_TRUE(WaitUntil([&] { return d.PendingChange.isEmpty(); }, 2000));
    EXPECT_EQ(d.CurrentColor, QColor(255, 255, 255));
    EXPECT_EQ(d.HexText->text(), "FFFFFF");
    // The bottom-right: full saturation, no value: black.
    QTest::mouseClick(d.HSVBox1, Qt::LeftButton, {}, sq.bottomRight());
    ASSERT_TRUE(WaitUntil([&] { return d.PendingChange.isEmpty(); }, 2000));
    EXPECT_EQ(d.CurrentColor, QColor(0, 0, 0));
    // The top-right at the hue of blue (240°) is pure blue again.
    const QRect hue = d.HSVBox1->HueRect();
    // This maps 240° onto the hue strip with 0° at the top and 359° at the bottom; for a 360-pixel
    // strip it lands 240 pixels down.
    QTest::mouseClick(d.HSVBox1, Qt::LeftButton, {},
                      QPoint(hue.center().x(), hue.top() + 240 * (hue.height() - 1) / 359));
    QTest::mouseClick(d.HSVBox1, Qt::LeftButton, {}, sq.topRight());
    ASSERT_TRUE(WaitUntil([&] { return d.PendingChange.isEmpty(); }, 2000));
    EXPECT_EQ(d.HSVBox1->Hue(), 240);
    EXPECT_EQ(d.CurrentColor, QColor(0, 0, 255));
}

TEST_F(ResultDialog, EachCopyButtonPutsExactlyItsTextOnTheClipboardAndCloses) {
    // The first button copies the decimal text and the second the hex text; each click hides the
    // dialog, so it is shown again before the second click.
    d.BntPaste1->click();
    EXPECT_EQ(clipboard, QStringList{"16711680"});
    EXPECT_FALSE(d.isVisible());
    d.show();
    d.BntPaste2->click();
    EXPECT_EQ(clipboard, (QStringList{"16711680", "0000FF"}));
    EXPECT_FALSE(d.isVisible());
}

TEST_F(ResultDialog, TheSystemClipboardByDefault) {
    // With no setter the dialog writes to the application clipboard, which is then read back.
    d.SetClipboardText = nullptr;
    d.BntPaste2->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0000FF");
}

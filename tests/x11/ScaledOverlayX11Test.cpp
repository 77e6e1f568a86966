// The overlays at a device-pixel ratio of 2 (QT_SCALE_FACTOR=2, set before the application
// starts): the widget works in half-size units, but what the user picks, and what comes
// back, is in the screen's own pixels, to the single pixel.
#include "capture/UCaptureRectangle.h"
#include "capture/UCaptureWindows.h"
#include "common/TestListing.h"
#include "fixtures-app/FixturePattern.h"
#include "platform/PlatformApi.h"
#include "view/Cursors.h"
#include "x11/X11TestSupport.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace zc;
using namespace zc::test;
using platform::MouseButton;
using platform::Platform;

namespace {

// The fixture pattern at ratio 2.
QImage Pattern(QSize size) {
    QImage img = FixturePatternImage(size);
    img.setDevicePixelRatio(2.0);
    return img;
}

QString Readout(const QWidget& form) {
    const auto* label = form.findChild<QLabel*>("XYValue1");
    return label ? label->text() : QString();
}

class ScaledOverlayX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0) << "QT_SCALE_FACTOR did not apply";
        LoadCursors();
    }
    platform::IPlatform& pf = Platform();
};

} // namespace

TEST_F(ScaledOverlayX11, RectangleIsPickedAndCutInScreenPixels) {
    TRectangleCapture form;
    form.FrozenScreen = Pattern(pf.DesktopRect().size());
    const QImage picture = form.FrozenScreen;
    pf.MovePointer({700, 500});
    pf.Sync();
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.Active; }));
    // Odd screen pixels lie between two widget units: each must still be seen as itself.
    const auto moveTo = [&](QPoint p) {
        pf.MovePointer(p);
        pf.Sync();
        EXPECT_TRUE(WaitUntil([&] {
            return Readout(form).startsWith(QStringLiteral("X , Y=%1 , %2 ").arg(p.x()).arg(p.y()));
        })) << "at "
            << p.x() << "," << p.y() << " the read-out says " << Readout(form).toStdString();
    };
    moveTo({101, 101});
    EXPECT_EQ(form.CrossPoint(), QPoint(101, 101));
    pf.PressButton(MouseButton::Left, true);
    pf.Sync();
    ASSERT_TRUE(WaitUntil([&] { return form.Anchor().has_value(); }));
    EXPECT_EQ(form.Anchor(), QPoint(101, 101));
    moveTo({180, 150});
    moveTo({301, 203});
    EXPECT_TRUE(Readout(form).endsWith("W x H=201 x 103")) << Readout(form).toStdString();
    pf.PressButton(MouseButton::Left, false);
    pf.Sync();
    ASSERT_TRUE(WaitUntil([&] { return !form.isVisible(); }));
    ASSERT_TRUE(form.HasResult());
    const QImage result = form.TakeResult();
    EXPECT_EQ(result.size(), QSize(201, 103));
    QImage want = picture.copy(101, 101, 201, 103);
    want.setDevicePixelRatio(1.0);
    EXPECT_EQ(result.convertToFormat(QImage::Format_RGB32), want) << "band or cross-hair left in, or shifted";
}

TEST_F(ScaledOverlayX11, WindowIsFramedAndCutAtItsScreenPixels) {
    // An odd position and size, which half-size units cannot express.
    const QRect target(301, 201, 401, 299);
    FixtureApp app({QStringLiteral("solid:%1,%2,%3,%4,c81e3c")
                        .arg(target.x())
                        .arg(target.y())
                        .arg(target.width())
                        .arg(target.height())});
    ASSERT_TRUE(app.Ready());
    TCaptureWindows form;
    TScreenGrab grab(pf);
    grab.GrabDesktop(form.FrozenScreen, false);
    form.FrozenScreen.setDevicePixelRatio(2.0);
    pf.MovePointer({1500, 900});
    pf.Sync();
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.Active; }));
    pf.MovePointer(target.center() + QPoint(1, 1)); // an odd screen pixel
    pf.Sync();
    ASSERT_TRUE(WaitUntil([&] { return form.Highlighted && form.Highlighted->Bounds == target; }))
        << "framed: " << (form.Highlighted ? form.Highlighted->Bounds.width() : 0) << "x"
        << (form.Highlighted ? form.Highlighted->Bounds.height() : 0);
    // The red frame is on the screen along the window's own edge.
    QImage edge(1, 1, QImage::Format_RGB32);
    EXPECT_TRUE(WaitUntil([&] {
        pf.CopyScreen(QRect(target.right(), target.center().y(), 1, 1), edge, QPoint(0, 0));
        return edge.pixel(0, 0) == qRgb(255, 0, 0);
    }));
    pf.PressButton(MouseButton::Left, true);
    pf.PressButton(MouseButton::Left, false);
    pf.Sync();
    ASSERT_TRUE(WaitUntil([&] { return !form.isVisible(); }));
    ASSERT_TRUE(form.HasResult());
    const QImage result = form.TakeResult().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(result.size(), target.size());
    EXPECT_EQ(result.pixel(0, 0), qRgb(0xc8, 0x1e, 0x3c));
    EXPECT_EQ(result.pixel(result.width() - 1, result.height() - 1), qRgb(0xc8, 0x1e, 0x3c));
}

int main(int argc, char** argv) {
    const bool listing = zc::test::OnlyListsTests(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    // The fixture program draws at the screen's own pixels.
    qunsetenv("QT_SCALE_FACTOR");
    return RUN_ALL_TESTS();
}

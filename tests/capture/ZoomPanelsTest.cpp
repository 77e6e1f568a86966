// The corner magnifiers' read-out, offscreen.
#include "capture/UCaptureZoomPanels.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include "common/QtTestApp.h"

using namespace zc;

namespace {
// Made once and kept until the process ends: the toolkit's threads outlive the tests.
void EnsureApp() {
    test::EnsureQtApp();
}
} // namespace

// Whatever the numbers, the read-out stays whole inside its label; short ones keep the
// font as it is.
TEST(ZoomPanels, TheReadoutFitsItsLabel) {
    EnsureApp();
    QWidget overlay;
    overlay.resize(3840, 2160);
    const QImage frozen(3840, 2160, QImage::Format_RGB32);
    TCaptureZoomPanels panels(&overlay, frozen, {"a", "b", "c", "d", "e"});
    auto* label = overlay.findChild<QLabel*>("XYValue1");
    ASSERT_NE(label, nullptr);
    for (const QString& text :
         {QStringLiteral("X , Y=0 , 0    W x H=0 x 0"),
          QStringLiteral("X , Y=3839 , 2159    W x H=3840 x 2160"),
          QStringLiteral("X , Y=520 , 430    W x H=201 x 201"), QStringLiteral("X , Y=1 , 1")}) {
        panels.SetReadout(text);
        EXPECT_EQ(label->text(), text);
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(text), label->contentsRect().width())
            << text.toStdString() << " at stretch " << label->font().stretch();
    }
    EXPECT_EQ(label->font().stretch(), int(QFont::Unstretched)) << "a short text after a long one";
}

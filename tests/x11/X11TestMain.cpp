// The X11 tests share one QApplication on the session's display.
#include "common/TestListing.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const bool listing = zc::test::OnlyListsTests(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS(); // listing needs no display
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

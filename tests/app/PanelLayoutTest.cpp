/*
 * Checks the panel's geometry helpers against fixed numbers. It covers the toolbar width and
 * button offsets for each mix of optional buttons, where the panel starts relative to a remembered
 * desktop, how a panel rectangle is pulled inside a work area, and how a dialog is centred with
 * exact halves rounded to even.
 */
#include "app/PanelLayout.h"

#include <gtest/gtest.h>

using namespace zc;

// The base width is 213 and each optional button adds 23, so three give 213 + 69 = 282. The
// minimize button always sits 41 pixels and the close button 23 pixels left of the right edge, as
// in 259 − 41 = 218 and 259 − 23 = 236.
TEST(PanelLayout, OptionalButtonsWidenThePanelBy23Each) {
    struct Case {
        bool open, magnifier, picker;
        int width, minimize, close;
    } cases[] = {
        {false, false, false, 213, 172, 190},
        {true, false, true, 259, 218, 236},
        {true, true, true, 282, 241, 259},
        {false, true, false, 236, 195, 213},
    };
    for (const Case& c : cases) {
        const ToolbarLayout l = LayoutToolbarRule(c.open, c.magnifier, c.picker);
        EXPECT_EQ(l.PanelWidth, c.width);
        EXPECT_EQ(l.MinimizeLeft, c.minimize);
        EXPECT_EQ(l.CloseLeft, c.close);
        EXPECT_EQ(l.OpenFileVisible, c.open);
        EXPECT_EQ(l.PickerVisible, c.picker);
    }
}

TEST(PanelLayout, StartPositionFollowsTheRememberedDesktop) {
    // When the desktop matches the remembered size, the stored position (40, 60) comes back
    // unchanged.
    EXPECT_EQ(PanelStartPosition({1920, 1080}, 1920, 1080, 40, 60, 1920, 213), QPoint(40, 60));
    // A different remembered height, or a different desktop width, falls back to x = 1920 − panel
    // width − 15 and y = 150: 1920 − 213 − 15 = 1692, and with the wider panel 1920 − 259 − 15 =
    // 1646.
    EXPECT_EQ(PanelStartPosition({1920, 1080}, 1920, 1200, 40, 60, 1920, 213), QPoint(1692, 150));
    EXPECT_EQ(PanelStartPosition({3200, 1080}, 1920, 1080, 40, 60, 1920, 259), QPoint(1646, 150));
}

// A panel over two work areas goes to the one holding more of its width. At x 1200 it has 80
// pixels on the left monitor and 202 on the right, so it snaps to 1280; at 1100 it has 180 against
// 102 and stays left at 1280 − 282 = 998. Off every area it goes to the nearest, 3200 − 213 =
// 2987. A panel wider than its area keeps the area's left edge, with no areas it is left alone,
// and empty rectangles don't count.
TEST(PanelLayout, ThePanelLandsWhollyInsideAWorkArea) {
    const QRect left(0, 0, 1280, 776);      // a bar of 24 pixels below
    const QRect right(1280, 0, 1920, 1080); // a second monitor, taller
    struct Case {
        const char* what;
        QRect panel;
        QList<QRect> areas;
        QPoint at;
    } cases[] = {
        {"inside stays", {100, 100, 282, 52}, {left}, {100, 100}},
        {"far right", {5000, 40, 282, 52}, {left}, {998, 40}},
        {"off to the top left", {-300, -46, 213, 52}, {left}, {0, 0}},
        {"below, over the bar", {500, 760, 213, 52}, {left}, {500, 724}},
        {"widened past the right edge", {1060, 150, 282, 52}, {left}, {998, 150}},
        {"straddling two monitors goes to the larger share", {1200, 10, 282, 52}, {left, right}, {1280, 10}},
        {"straddling, mostly left", {1100, 10, 282, 52}, {left, right}, {998, 10}},
        {"monitor gone: to the nearest", {3400, 300, 213, 52}, {left, right}, {2987, 300}},
        {"below the short monitor", {100, 900, 213, 52}, {left, right}, {100, 724}},
        {"wider than the area", {-50, 10, 400, 52}, {QRect(0, 0, 300, 200)}, {0, 10}},
        {"no areas known", {5000, 40, 282, 52}, {}, {5000, 40}},
        {"empty areas ignored", {5000, 40, 282, 52}, {QRect(), left}, {998, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeptInWorkArea(c.panel, c.areas), c.at) << c.what;
}

// The expected point is the monitor's top left plus half the leftover width and height; for the
// offset monitor, 1920 + 590 = 2510 and (1024 − 100) / 2 = 462.
TEST(PanelLayout, DialogsCentreWithHalvesToEven) {
    struct Case {
        QRect monitor;
        QSize size;
        QPoint at;
    } cases[] = {
        {{0, 0, 1920, 1080}, {400, 300}, {760, 390}},
        {{0, 0, 1920, 1080}, {401, 301}, {760, 390}},     // 759.5 → 760, 389.5 → 390
        {{0, 0, 1920, 1080}, {403, 303}, {758, 388}},     // 758.5 → 758, 388.5 → 388
        {{1920, 0, 1280, 1024}, {101, 100}, {2510, 462}}, // 589.5 → 590
        {{0, 0, 300, 200}, {401, 201}, {-50, 0}}, // larger than the monitor: −50.5 → −50, −0.5 → 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(CenteredOn(c.monitor, c.size), c.at) << c.size.width() << "x" << c.size.height();
}

/*
 * Checks the pure helpers the editor uses to size and place its window and to word its status bar,
 * so no window is built. Tables of cases sit on both sides of each threshold, and each failing row
 * prints its inputs. The status texts are compared as exact Chinese strings, so a change to their
 * wording or spacing shows up here.
 */
#include "editor/EditorGeometry.h"

#include <gtest/gtest.h>

using namespace zc;

namespace {

// The rows bracket each band edge: 1600×1200 gives 1200×800, but 1599×1199 already falls to
// 1000×500. A width of 1279 brings the width down to 905, a height of 767 brings the height to
// 480, and 1023 wide gives 750. 3840×2160 shows that the top band stops at 1200×800.
TEST(EditorGeometry, DefaultClientSizeBands) {
    struct Case {
        int mw, mh, w, h;
    } cases[] = {
        {1600, 1200, 1200, 800}, {1599, 1199, 1000, 500}, {1280, 1024, 1000, 500}, {1279, 768, 905, 500},
        {1024, 767, 905, 480},   {1023, 600, 750, 480},   {3840, 2160, 1200, 800},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultEditorClientSize(QSize(c.mw, c.mh)), QSize(c.w, c.h)) << c.mw << "x" << c.mh;
}

// At 800×600 on a 1920×1080 desk, the left and top edges may be as low as −100, so −101 is
// refused. The window may start at 1819,979 but not at x 1820 or y 980, which means at least 101
// pixels must stay on the desk in each direction.
TEST(EditorGeometry, RememberedPlaceRules) {
    const QRect desk(0, 0, 1920, 1080);
    struct Case {
        RememberedEditorPlace r;
        bool usable;
    } cases[] = {
        {{100, 100, 800, 600, 1920, 1080}, true},
        {{100, 100, 800, 600, 1600, 1080}, false}, // another desktop size
        {{-100, -100, 800, 600, 1920, 1080}, true},
        {{-101, 0, 800, 600, 1920, 1080}, false},
        {{1819, 979, 800, 600, 1920, 1080}, true},
        {{1820, 0, 800, 600, 1920, 1080}, false},
        {{0, 980, 800, 600, 1920, 1080}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RememberedPlaceUsable(c.r, desk), c.usable)
            << c.r.x << "," << c.r.y << " " << c.r.screenWidth;

    // A remembered width of 300 comes back as 400, and a height of 5000 is cut to the desk's 1080,
    // while the position 10,20 is kept.
    EXPECT_EQ(RememberedWindowRect({10, 20, 300, 5000, 1920, 1080}, desk), QRect(10, 20, 400, 1080));
}

// A closing rectangle is kept only if neither edge lies beyond −100 and both its width and height
// exceed 100. A 101×101 window at −100,−100 is just enough.
TEST(EditorGeometry, WorthRememberingAtClose) {
    const QRect desk(0, 0, 1920, 1080);
    EXPECT_TRUE(WorthRemembering(QRect(-100, -100, 101, 101), desk));
    EXPECT_FALSE(WorthRemembering(QRect(-101, 0, 800, 600), desk));
    EXPECT_FALSE(WorthRemembering(QRect(0, -101, 800, 600), desk));
    EXPECT_FALSE(WorthRemembering(QRect(0, 0, 100, 600), desk));
    EXPECT_FALSE(WorthRemembering(QRect(0, 0, 600, 100), desk));
}

// A value of 800 with the flag off starts maximised and 1024 with the flag off does not. With the
// flag on, 1920 starts maximised too.
TEST(EditorGeometry, MaximisedRule) {
    EXPECT_TRUE(EditorStartsMaximized(800, false));
    EXPECT_TRUE(EditorStartsMaximized(1920, true));
    EXPECT_FALSE(EditorStartsMaximized(1024, false));
}

TEST(EditorGeometry, CentringRoundsHalvesToEven) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
    EXPECT_EQ(RoundHalfEven(2.6), 3);
    // (1920 − 701) / 2 = 609.5 → 610; (1080 − 575) / 2 = 252.5 → 252.
    EXPECT_EQ(CenterOnMonitorPos(QSize(701, 575), QRect(0, 0, 1920, 1080)), QPoint(610, 252));
    // (1920 − 699) / 2 = 610.5 rounds to the even 610, and the monitor's left edge is added after
    // rounding, which gives 2530.
    EXPECT_EQ(CenterOnMonitorPos(QSize(699, 575), QRect(1920, 0, 1920, 1080)), QPoint(1920 + 610, 252));
}

// 12.5 rounds half to even, to 12. The selection corners are inclusive, so 10..10 by 20..29 is 1 x
// 10, and with no selection the text is empty.
TEST(EditorGeometry, StatusTexts) {
    EXPECT_EQ(StatusSizeText(3840, 2160), QStringLiteral("大小: 3840 x 2160"));
    EXPECT_EQ(StatusZoomText(37.037), QStringLiteral("缩放: 37%"));
    EXPECT_EQ(StatusZoomText(12.5), QStringLiteral("缩放: 12%"));
    EXPECT_EQ(StatusSelectionText(true, 10, 20, 10, 29), QStringLiteral("选择: 1 x 10"));
    EXPECT_EQ(StatusSelectionText(false, 10, 20, 10, 29), QString());
}

} // namespace

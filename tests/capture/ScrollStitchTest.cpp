// The scrolling capture apart from the display: where the patterns sample, how a shift is
// found between two views, which patterns run, and whole runs over a simulated view.
#include "capture/FakeScrollView.h"
#include "capture/UScrollCapture.h"
#include "capture/UScrollStitch.h"
#include "fixtures-app/ScrollContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace zc;
using namespace zc::test;

namespace {

// A view of the content with its top-left at `at`.
QImage View(QSize view, QPoint at) {
    return ScrollContentImage(QSize(at.x() + view.width(), at.y() + view.height())).copy(QRect(at, view));
}

QImage Filled(QSize size, QRgb colour) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// The first row at which two pictures of the same size differ, -1 when none.
int FirstDifferentRow(const QImage& a, const QImage& b) {
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0)
            return y;
    return a.height() == b.height() ? -1 : std::min(a.height(), b.height());
}

} // namespace

TEST(ScrollStitch, PatternsSampleTheirLayoutsForEachViewSize) {
    // First and last sample and the count, worked out by hand from the layouts.
    struct Case {
        TScrollPattern pattern;
        QSize view;
        std::size_t count;
        QPoint first, last;
    } cases[] = {
        // 100 columns 9 pixels apart from x = 20, 50 rows up from the middle (or row 120).
        {TScrollPattern::A, {1000, 800}, 5000, {20, 399}, {911, 350}},
        {TScrollPattern::B, {1000, 800}, 5000, {20, 774}, {911, 676}},
        {TScrollPattern::C, {1000, 800}, 5000, {5, 789}, {104, 740}},
        {TScrollPattern::A, {400, 160}, 5000, {20, 120}, {317, 71}},
        // 100 to 149 rows high: 25-row columns, half the samples.
        {TScrollPattern::A, {300, 120}, 2500, {20, 109}, {218, 85}},
        {TScrollPattern::C, {300, 120}, 2500, {5, 109}, {104, 85}},
        // Narrow and low: 1-pixel columns from x = 10, 15 rows each, a quarter of min(100, W - 15) × 50.
        {TScrollPattern::A, {100, 80}, 1050, {10, 69}, {79, 55}},
        {TScrollPattern::HA, {400, 300}, 4306, {99, 5}, {99, 20}},
        {TScrollPattern::HB, {400, 300}, 9999, {299, 5}, {103, 104}},
        {TScrollPattern::HB, {200, 150}, 5000, {149, 5}, {50, 54}},
        {TScrollPattern::HC, {400, 300}, 3736, {50, 40}, {65, 40}},
        // Views smaller than the layouts: only the points inside the view, or none.
        {TScrollPattern::A, {10, 10}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.pattern) << " " << c.view.width() << "x" << c.view.height());
        const std::vector<QPoint> p = PatternPoints(c.pattern, c.view);
        ASSERT_EQ(p.size(), c.count);
        if (p.empty())
            continue;
        EXPECT_EQ(p.front(), c.first);
        EXPECT_EQ(p.back(), c.last);
        for (const QPoint& q : p)
            ASSERT_TRUE(QRect(QPoint(0, 0), c.view).contains(q));
    }
    // A layout that reaches past a small view keeps the points inside it.
    EXPECT_LT(PatternPoints(TScrollPattern::HC, {60, 60}).size(), std::size_t(4999));
}

TEST(ScrollStitch, EachPatternFindsTheShiftBetweenTwoViews) {
    // Per pattern A, B, C: A's rows end 151 rows from the top of a 401-row view, so it
    // cannot see a longer step.
    struct Case {
        const char* what;
        QSize view;
        QPoint before, after;
        int want[3];
    } cases[] = {
        {"down 37", {1000, 800}, {0, 0}, {0, 37}, {37, 37, 37}},
        {"down 1", {1000, 800}, {0, 100}, {0, 101}, {1, 1, 1}},
        {"down 151", {400, 401}, {0, 0}, {0, 151}, {151, 151, 151}},
        {"down, just under half the view", {400, 401}, {0, 0}, {0, 199}, {-1, 199, 199}},
        {"half the view is too far", {400, 401}, {0, 0}, {0, 200}, {-1, -1, -1}},
        {"no change", {1000, 800}, {0, 50}, {0, 50}, {-1, -1, -1}},
        {"moved up: not found", {1000, 800}, {0, 50}, {0, 20}, {-1, -1, -1}},
        {"a low view, down 23", {300, 120}, {0, 0}, {0, 23}, {23, 23, 23}},
        {"a very low view, down 11", {200, 60}, {0, 0}, {0, 11}, {11, 11, 11}},
    };
    TScrollSampler sampler;
    for (const Case& c : cases)
        for (TScrollPattern p : {TScrollPattern::A, TScrollPattern::B, TScrollPattern::C}) {
            SCOPED_TRACE(testing::Message() << c.what << ", pattern " << int(p));
            EXPECT_EQ(MeasurePattern(sampler, p, View(c.view, c.before), View(c.view, c.after)),
                      c.want[int(p)]);
        }
    struct HCase {
        const char* what;
        QSize view;
        int dx, want;
    } hcases[] = {
        {"right 40", {400, 300}, 40, 40},
        {"right 3 in a narrow view", {200, 150}, 3, 3},
        {"no change", {400, 300}, 0, -1},
        {"half the view is too far", {401, 300}, 200, -1},
    };
    for (const HCase& c : hcases)
        for (TScrollPattern p : {TScrollPattern::HA, TScrollPattern::HB, TScrollPattern::HC}) {
            SCOPED_TRACE(testing::Message() << c.what << ", pattern " << int(p));
            EXPECT_EQ(MeasurePattern(sampler, p, View(c.view, {0, 0}), View(c.view, {c.dx, 0})), c.want);
        }
    // Unrelated pictures, and pictures of another size, never match.
    EXPECT_EQ(
        MeasurePattern(sampler, TScrollPattern::A, View({500, 400}, {0, 0}), View({500, 400}, {300, 0})), -1);
    EXPECT_EQ(MeasurePattern(sampler, TScrollPattern::A, View({500, 400}, {0, 0}), View({500, 300}, {0, 10})),
              -1);
}

TEST(ScrollStitch, AStepIsTheLargestResultOfThePatternsThatRun) {
    // The middle of the view (pattern A's rows) moved 20 rows, its lower part (B's and C's)
    // 30: a view whose upper part scrolls apart from a lower one.
    const QSize size(1000, 800);
    const QImage tall = ScrollContentImage(QSize(1000, 900));
    const QImage before = tall.copy(0, 0, 1000, 800);
    QImage after(size, QImage::Format_RGB32);
    for (int y = 0; y < 800; ++y) {
        const int from = y + (y < 600 ? 20 : 30);
        std::memcpy(after.scanLine(y), tall.constScanLine(from), 4000);
    }
    const auto history = [](std::initializer_list<int> steps) {
        TStepHistory h;
        for (int s : steps)
            h.Record(s);
        return h;
    };
    struct Case {
        const char* what;
        TStepHistory history;
        int want;
    } cases[] = {
        {"up to two steps recorded: all three", history({20, 20}), 30},
        {"A reaches the largest step: it alone", history({20, 20, 20}), 20},
        {"A below the largest step: B too", history({25, 20, 20}), 30},
    };
    TScrollSampler sampler;
    for (const Case& c : cases)
        EXPECT_EQ(MeasureVerticalStep(sampler, before, after, c.history, 20), c.want) << c.what;
}

TEST(ScrollStitch, AMovedScrollBarStartsTheSearchAtOneOrRepeatsTheLastStep) {
    // A blank view matches at every shift: only where the search starts decides.
    const QImage blank = Filled({400, 300}, 0xFFFFFFFFu);
    struct Case {
        const char* what;
        TScrollBarMove bar;
        int lastStep, want;
    } cases[] = {
        {"no scroll bar: the view did not move", {-1, -1}, 0, -1},
        {"the bar moved, nothing measured yet: from 1", {0, 1}, 0, 1},
        {"the bar moved after a step: the last step", {3, 4}, 17, 17},
        {"the bar stood still", {4, 4}, 17, -1},
    };
    TScrollSampler sampler;
    for (const Case& c : cases)
        EXPECT_EQ(MeasureVerticalStep(sampler, blank, blank, TStepHistory(), c.lastStep, c.bar), c.want)
            << c.what;
    EXPECT_EQ(MeasureHorizontalStep(sampler, blank, blank, 0, -1, 9, {2, 3}), 9);
}

TEST(ScrollStitch, StepHistoryRecordsUpToItsCapacityAndReplaysThenRunsOut) {
    TStepHistory h;
    EXPECT_FALSE(h.Record(0));
    EXPECT_TRUE(h.Record(12));
    EXPECT_TRUE(h.Record(30));
    EXPECT_EQ(h.MaxStep(), 30);
    EXPECT_EQ(h.NextReplay(), 12);
    EXPECT_EQ(h.NextReplay(), 30);
    EXPECT_EQ(h.NextReplay(), -1);
    h.RestartReplay();
    EXPECT_EQ(h.NextReplay(), 12);
    while (!h.Full())
        h.Record(1);
    EXPECT_EQ(h.Recorded(), TStepHistory::kCapacity);
    EXPECT_FALSE(h.Record(5));
}

TEST(ScrollStitch, StepDelayTable) {
    const int want[] = {25, 50, 100, 150, 200, 250, 300, 500, 1000, 1500, 2000, 3000, 5000};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(ScrollStepDelayMs(i), want[i]) << i;
    EXPECT_EQ(ScrollStepDelayMs(13), 50);
    EXPECT_EQ(ScrollStepDelayMs(-1), 50);
}

TEST(ScrollCapture, RunsOverASimulatedViewGiveTheWholeContent) {
    struct Case {
        const char* what;
        QSize content, view;
        int vStep, hStep;
        bool smooth;
        QPoint start;
    } cases[] = {
        {"tall, 400 rows", {300, 1500}, {300, 400}, 37, 0, false, {}},
        {"tall, 120 rows: strips from row 30", {260, 700}, {260, 120}, 23, 0, false, {}},
        {"tall, a step that does not divide the height", {200, 1000}, {200, 300}, 71, 0, false, {}},
        {"scrolled down at the start", {300, 1200}, {300, 400}, 37, 0, false, {0, 500}},
        {"smooth scrolling", {300, 1100}, {300, 400}, 45, 0, true, {}},
        {"wide, several columns", {900, 700}, {400, 300}, 40, 40, false, {}},
        {"wide, scrolled right at the start", {700, 500}, {300, 250}, 30, 25, false, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage content = ScrollContentImage(c.content);
        FakeScrollView view(content, c.view, c.vStep, c.hStep);
        view.smooth = c.smooth;
        view.start = c.start;
        TScrollCaptureStats stats;
        const QImage got = CaptureScrollingWindow(view, {}, &stats);
        ASSERT_EQ(got.size(), content.size());
        EXPECT_EQ(FirstDifferentRow(got, content), -1);
        EXPECT_FALSE(stats.cancelled);
        EXPECT_EQ(stats.columns > 1, c.hStep > 0);
    }
}

TEST(ScrollCapture, AFixedBandAtTheTopAppearsOnceAndStepsThatVaryLeaveNoGap) {
    const QImage content = ScrollContentImage({300, 1500});
    // Another part of the same endless picture: unlike any part of the content.
    const QImage toolbar = ScrollContentImage({5300, 80}).copy(5000, 0, 300, 80);
    struct Case {
        const char* what;
        QImage header;
        std::vector<int> steps;
    } cases[] = {
        {"a toolbar 80 rows high over the view", toolbar, {37}},
        {"a title 20 rows high", toolbar.copy(0, 0, 300, 20), {37}},
        {"steps of 20, 45 and 31 rows in turn", QImage(), {20, 45, 31}},
        {"both", toolbar, {20, 45, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScrollView view(content, {300, 400}, 37);
        view.header = c.header;
        view.stepCycle = c.steps;
        const QImage got = CaptureScrollingWindow(view, {});
        // What the view showed first, then the content below it.
        QImage want = content;
        for (int y = 0; y < c.header.height(); ++y)
            std::memcpy(want.scanLine(y), c.header.constScanLine(y), 300 * 4);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(FirstDifferentRow(got, want), -1);
    }
    // The band: the leading rows two views share.
    const QImage a = View({50, 40}, {0, 0});
    QImage b = View({50, 40}, {0, 5});
    EXPECT_EQ(FixedTopRows(a, b), 0);
    for (int y = 0; y < 12; ++y)
        std::memcpy(b.scanLine(y), a.constScanLine(y), 50 * 4);
    EXPECT_EQ(FixedTopRows(a, b), 12);
    EXPECT_EQ(FixedTopRows(a, a), 40);
}

TEST(ScrollCapture, AViewThatDoesNotScrollGivesItsSingleViewAfterFiveFailedSteps) {
    struct Case {
        const char* what;
        QImage content;
    } cases[] = {
        {"the content fits", ScrollContentImage({300, 200})},
        // Stripes that repeat every step: each step looks like no move at all.
        {"repeating stripes",
         [] {
             QImage img({300, 2000}, QImage::Format_RGB32);
             for (int y = 0; y < img.height(); ++y)
                 std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(y)), 300,
                             (y / 4) % 2 ? 0xFF000000u : 0xFFFFFFFFu);
             return img;
         }()},
        {"blank", Filled({300, 2000}, 0xFFFFFFFFu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScrollView view(c.content, {300, 200}, 16);
        TScrollCaptureStats stats;
        const QImage got = CaptureScrollingWindow(view, {}, &stats);
        EXPECT_EQ(FirstDifferentRow(got, c.content.copy(0, 0, 300, 200)), -1);
        EXPECT_EQ(view.stepsDown, 5);
    }
}

TEST(ScrollCapture, ACaptureCutShortKeepsWhatItHasDownToTheLastStrip) {
    const QImage tall = ScrollContentImage({300, 3000});
    struct Case {
        const char* what;
        int cancelAfter, vanishAfter;
        QSize view;
        int step, wantHeight;
    } cases[] = {
        // Twenty steps of 37 taken; the last strip ends 50 + 37 rows below the twentieth.
        {"cancelled", 20, -1, {300, 400}, 37, 20 * 37 + 50 + 37},
        {"cancelled before the strips pass the first view", 3, -1, {300, 400}, 37, 400},
        {"the target vanished", -1, 12, {300, 400}, 37, 11 * 37 + 50 + 37},
        {"cancelled in a low view", 10, -1, {300, 120}, 23, 10 * 23 + 30 + 23 + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScrollView view(tall, c.view, c.step);
        view.cancelAfterSteps = c.cancelAfter;
        view.vanishAfterSteps = c.vanishAfter;
        const QImage got = CaptureScrollingWindow(view, {});
        ASSERT_EQ(got.size(), QSize(300, c.wantHeight));
        EXPECT_EQ(FirstDifferentRow(got, tall.copy(0, 0, 300, c.wantHeight)), -1);
    }
    // Cancelled in the second column: the finished first column.
    const QImage wide = ScrollContentImage({900, 500});
    FakeScrollView view(wide, {400, 300}, 40, 40);
    // Five steps down the first column and five that fail, then two in the second.
    view.cancelAfterSteps = 12;
    const QImage got = CaptureScrollingWindow(view, {});
    ASSERT_EQ(got.size(), QSize(400, 500));
    EXPECT_EQ(FirstDifferentRow(got, wide.copy(0, 0, 400, 500)), -1);
}

TEST(ScrollCapture, SmallViewsAndTheStepLimitEndCleanly) {
    for (QSize view : {QSize(1, 1), QSize(40, 30), QSize(12, 200), QSize(300, 60)}) {
        SCOPED_TRACE(testing::Message() << view.width() << "x" << view.height());
        FakeScrollView fake(ScrollContentImage({320, 900}), view, 7, 5);
        const QImage got = CaptureScrollingWindow(fake, {});
        ASSERT_FALSE(got.isNull());
        EXPECT_GE(got.width(), view.width());
        EXPECT_GE(got.height(), view.height());
    }
    // One row per step, more steps than can be recorded: the capture ends at the limit with
    // every row captured so far.
    const QImage tall = ScrollContentImage({160, 10400});
    FakeScrollView fake(tall, {160, 160}, 1);
    TScrollCaptureStats stats;
    const QImage got = CaptureScrollingWindow(fake, {}, &stats);
    EXPECT_TRUE(stats.stepLimit);
    ASSERT_EQ(got.size(), QSize(160, 160 + TStepHistory::kCapacity));
    EXPECT_EQ(FirstDifferentRow(got, tall.copy(0, 0, 160, got.height())), -1);
    // Nothing to look at: no picture.
    FakeScrollView gone(tall, {160, 160}, 1);
    gone.vanishAfterSteps = 0;
    EXPECT_TRUE(CaptureScrollingWindow(gone, {}).isNull());
}

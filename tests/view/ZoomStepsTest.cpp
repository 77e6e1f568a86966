#include "view/UZoomSteps.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zc;

namespace {

// A view whose scroll bars take 20 pixels each way.
ZoomArea View(int w, int h) {
    return {w, h, 20, 20};
}

TEST(ZoomSteps, FitAndStretch) {
    struct Case {
        int iw, ih, vw, vh;
        double fit, stretch;
    } cases[] = {
        {0, 100, 500, 500, 100, 100},   // empty image
        {100, 0, 500, 500, 100, 100},   //
        {480, 480, 500, 500, 100, 100}, // fits exactly once the bars are taken off
        {481, 100, 500, 500, 480.0 / 481 * 100, 480.0 / 481 * 100},
        {100, 50, 520, 520, 100, 500},         // small image: only the stretch enlarges
        {3840, 2160, 1220, 820, 31.25, 31.25}, // width decides
        {2160, 3840, 1220, 820, 800.0 / 3840 * 100, 800.0 / 3840 * 100}, // height decides
        {1, 1, 100020, 100020, 100, 5000},                               // capped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iw << "x" << c.ih << " in " << c.vw << "x" << c.vh);
        EXPECT_DOUBLE_EQ(FitZoom(c.iw, c.ih, View(c.vw, c.vh)), c.fit);
        EXPECT_DOUBLE_EQ(StretchFitZoom(c.iw, c.ih, View(c.vw, c.vh)), c.stretch);
    }
}

TEST(ZoomSteps, SlotTiesGoUp) {
    struct Case {
        double f;
        int slot; // −1: none
    } cases[] = {
        {2, -1},   {5000, -1}, {1.5, -1},  {6000, -1}, {37, 6}, // 40 is nearer than 30
        {35, 6},                                                // tie between 30 and 40: the upper entry
        {34.9, 5},                                              // nearer to 30
        {100, 10},                                              // on an entry: that entry
        {50, 7},   {2.1, 0},   {4999, 21}, {3, 0},     {3.5, 1},
    };
    for (const auto& c : cases) {
        const auto slot = FitSlot(c.f);
        EXPECT_EQ(slot ? *slot : -1, c.slot) << "F=" << c.f;
    }
}

std::vector<double> Walk(double from, double fit, bool in, int steps) {
    std::vector<double> out;
    double z = from;
    for (int i = 0; i < steps; ++i) {
        z = in ? NextZoomIn(z, fit) : NextZoomOut(z, fit);
        out.push_back(z);
    }
    return out;
}

TEST(ZoomSteps, WalksThroughTheFitZoom) {
    // The fit zoom 37 takes the place of 40 in both directions.
    EXPECT_EQ(Walk(30, 37, true, 3), (std::vector<double>{37, 50, 60}));
    EXPECT_EQ(Walk(50, 37, false, 3), (std::vector<double>{37, 30, 20}));
    // An image that fits: F = 100 is the entry 100 itself.
    EXPECT_EQ(Walk(80, 100, true, 2), (std::vector<double>{100, 125}));
    EXPECT_EQ(Walk(125, 100, false, 2), (std::vector<double>{100, 80}));
    // From a zoom between steps.
    EXPECT_EQ(Walk(33, 100, true, 1), (std::vector<double>{40}));
    EXPECT_EQ(Walk(33, 100, false, 1), (std::vector<double>{30}));
}

TEST(ZoomSteps, EndsStay) {
    EXPECT_EQ(NextZoomIn(5000, 100), 5000);
    EXPECT_EQ(NextZoomOut(2, 100), 2);
    EXPECT_EQ(NextZoomIn(3000, 100), 5000);
    EXPECT_EQ(NextZoomOut(5, 100), 2);
    // A fit zoom below the table is never a step: 1 % fit, zoom out from 2 stays.
    EXPECT_EQ(NextZoomOut(2, 1), 2);
    EXPECT_EQ(NextZoomOut(5, 1), 2);
}

TEST(ZoomSteps, ZoomToShowSelection) {
    EXPECT_DOUBLE_EQ(ZoomToShow(100, 50, 800, 600), 800);  // width decides
    EXPECT_DOUBLE_EQ(ZoomToShow(400, 600, 800, 600), 100); // height decides
    EXPECT_DOUBLE_EQ(ZoomToShow(2, 2, 800, 600), 5000);    // capped
}

} // namespace

// The viewers' zoom walk, their key table and the lens magnification.
#include "viewers/ViewerZoom.h"
#include "view/UZoomSteps.h"

#include <gtest/gtest.h>

#include <vector>

namespace zc::viewers {
namespace {

std::vector<double> Walk(double from, double fit, bool up, int steps) {
    std::vector<double> seen;
    for (double z = from; steps-- > 0;)
        seen.push_back(z = up ? NextZoomIn(z, fit) : NextZoomOut(z, fit));
    return seen;
}

TEST(ViewerZoom, TheLadderTakesTheFitZoomInPlaceOfItsNearestStep) {
    // A 4000 × 3000 picture on a 1600 × 1200 screen fits at 40 %, itself a step.
    const double fit = FitZoom(4000, 3000, ZoomArea{1600, 1200, 0, 0});
    EXPECT_DOUBLE_EQ(fit, 40);
    EXPECT_EQ(Walk(fit, fit, true, 4), (std::vector<double>{50, 60, 80, 100}));
    // 37 % stands in for 40 (nearer than 30): down from 100 it is met instead of 40.
    EXPECT_EQ(Walk(100, 37, false, 5), (std::vector<double>{80, 60, 50, 37, 30}));
    EXPECT_EQ(Walk(30, 37, true, 2), (std::vector<double>{37, 50}));
    // Halfway between two steps the upper one gives way.
    EXPECT_EQ(Walk(50, 35, false, 2), (std::vector<double>{35, 30}));
    // A picture that fits at 100 % is shown at 100 %; the ends of the ladder hold.
    EXPECT_DOUBLE_EQ(FitZoom(800, 600, ZoomArea{1600, 1200, 0, 0}), 100);
    EXPECT_DOUBLE_EQ(NextZoomIn(5000, 100), 5000);
    EXPECT_DOUBLE_EQ(NextZoomOut(2, 100), 2);
}

TEST(ViewerZoom, KeysMapToTheirCommands) {
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        ViewerAction action;
        int percent;
    } cases[] = {
        {Qt::Key_Plus, Qt::NoModifier, ViewerAction::ZoomIn, 0},
        {Qt::Key_Plus, Qt::KeypadModifier, ViewerAction::ZoomIn, 0},
        {Qt::Key_Minus, Qt::KeypadModifier, ViewerAction::ZoomOut, 0},
        {Qt::Key_0, Qt::KeypadModifier, ViewerAction::Fit, 0},
        {Qt::Key_B, Qt::NoModifier, ViewerAction::Fit, 0},
        {Qt::Key_Space, Qt::NoModifier, ViewerAction::Fit, 0},
        {Qt::Key_Asterisk, Qt::ShiftModifier, ViewerAction::Fit, 0}, // Shift+8
        {Qt::Key_Slash, Qt::KeypadModifier, ViewerAction::Actual, 0},
        {Qt::Key_A, Qt::NoModifier, ViewerAction::Actual, 0},
        {Qt::Key_1, Qt::NoModifier, ViewerAction::Percent, 100},
        {Qt::Key_9, Qt::KeypadModifier, ViewerAction::Percent, 900},
        {Qt::Key_3, Qt::ControlModifier, ViewerAction::None, 0},
        {Qt::Key_3, Qt::AltModifier, ViewerAction::None, 0},
        {Qt::Key_PageDown, Qt::NoModifier, ViewerAction::PageDown, 0},
        {Qt::Key_Escape, Qt::NoModifier, ViewerAction::Close, 0},
        {Qt::Key_F12, Qt::NoModifier, ViewerAction::Settings, 0},
        {Qt::Key_Q, Qt::NoModifier, ViewerAction::None, 0},
    };
    for (const auto& c : cases) {
        const ViewerKey k = KeyAction(c.key, c.mods);
        EXPECT_EQ(k.action, c.action) << std::hex << c.key;
        EXPECT_EQ(k.percent, c.percent) << std::hex << c.key;
    }
}

TEST(ViewerZoom, LensRatioFollowsPictureSizeAndZoom) {
    const struct {
        qint64 pixels;
        double configured, zoom, ratio;
    } cases[] = {
        {12'000'000, 3.0, 20, 1.0}, {6'000'000, 2.0, 30, 1.0}, // big pictures: 1:1
        {4'000'000, 3.0, 100, 1.5}, {4'000'000, 3.0, 66, 1.0}, // 1.5 at 66 % shows nothing new
        {4'000'000, 3.0, 67, 1.5},  {1'000'000, 2.5, 50, 2.5}, // small: as configured
        {1'000'000, 1.5, 60, 1.0},  {1'000'000, 1.5, 80, 1.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LensRatio(c.pixels, c.configured, c.zoom), c.ratio) << c.pixels << " at " << c.zoom;
    EXPECT_DOUBLE_EQ(ConfiguredLensRatio(0), 1.5);
    EXPECT_DOUBLE_EQ(ConfiguredLensRatio(3), 3.0);
    EXPECT_DOUBLE_EQ(ConfiguredLensRatio(7), 2.0);
    EXPECT_EQ(LensEdge(0), 100);
    EXPECT_EQ(LensEdge(8), 650);
    EXPECT_EQ(LensEdge(9), 0); // the whole window
    EXPECT_EQ(LensEdge(-1), 0);
    // The lens needs the whole picture in view and a ratio that enlarges.
    EXPECT_TRUE(LensMayStart(2.0, 40, 40));
    EXPECT_FALSE(LensMayStart(2.0, 50, 40));
    EXPECT_FALSE(LensMayStart(1.5, 200, 300));
}

} // namespace
} // namespace zc::viewers

#pragma once
// Zoom arithmetic of the editor: the step table, the fit zooms and the walk from one step
// to the next. Pure functions of sizes and the current zoom, so the frame only dispatches.
#include <array>
#include <optional>

namespace zc {

// Zoom steps in percent; the fit zoom takes the place of the entry nearest to it.
inline constexpr std::array<double, 22> kZoomSteps = {
    2, 5, 10, 15, 20, 30, 40, 50, 60, 80, 100, 125, 150, 175, 200, 300, 500, 700, 1000, 2000, 3000, 5000};
inline constexpr double kMaxZoom = 5000;

// The area the image may fill: the view's size less the room a vertical and a
// horizontal scroll bar take, so the fitted image never needs scrolling.
struct ZoomArea {
    int viewWidth = 0;
    int viewHeight = 0;
    int vScrollWidth = 0;
    int hScrollHeight = 0;
};

// Fit without enlarging: 100 for an empty image or one that already fits.
double FitZoom(int imageWidth, int imageHeight, const ZoomArea& area);
// Fit, enlarging small images too; 100 for an image of width or height 0.
double StretchFitZoom(int imageWidth, int imageHeight, const ZoomArea& area);
// Index of the table entry the fit zoom replaces; none when it is at or beyond the ends.
std::optional<int> FitSlot(double fitZoom);
// The next zoom up / down from `zoom`; `zoom` itself when there is no further step.
double NextZoomIn(double zoom, double fitZoom);
double NextZoomOut(double zoom, double fitZoom);
// Zoom that shows a selection of w × h bitmap pixels filling a view of viewW × viewH.
double ZoomToShow(int selWidth, int selHeight, int viewWidth, int viewHeight);

} // namespace zc

/*
 * Computes zoom percentages from image and view sizes, and steps through kZoomSteps with the fit
 * zoom taking over the slot of the nearest step. FillZoom is the percentage at which the tighter
 * dimension exactly fills the area left beside the scroll bars, capped at kMaxZoom; both fit
 * functions build on it. FitSlot is recomputed on each step call, so the steps follow the current
 * fit zoom.
 */
#include "view/UZoomSteps.h"

#include <algorithm>

namespace zc {

namespace {

double FillZoom(int imageWidth, int imageHeight, const ZoomArea& area) {
    const double w = area.viewWidth - area.vScrollWidth;
    const double h = area.viewHeight - area.hScrollHeight;
    // An image of 2000 × 1000 in a free area of 1000 × 800 gives min(0.8, 0.5) × 100 = 50.
    return std::min(std::min(h / imageHeight, w / imageWidth) * 100.0, kMaxZoom);
}

} // namespace

double FitZoom(int imageWidth, int imageHeight, const ZoomArea& area) {
    if (imageWidth <= 0 || imageHeight <= 0)
        return 100;
    if (imageWidth <= area.viewWidth - area.vScrollWidth &&
        imageHeight <= area.viewHeight - area.hScrollHeight)
        return 100;
    // A view smaller than its scroll bars leaves no room; keep a positive zoom.
    return std::max(FillZoom(imageWidth, imageHeight, area), 0.01);
}

double StretchFitZoom(int imageWidth, int imageHeight, const ZoomArea& area) {
    if (imageWidth <= 0 || imageHeight <= 0)
        return 100;
    return std::max(FillZoom(imageWidth, imageHeight, area), 0.01);
}

std::optional<int> FitSlot(double f) {
    // The negated test also rejects NaN.
    if (!(f > kZoomSteps.front() && f < kMaxZoom))
        return std::nullopt;
    for (int i = 0; i + 1 < int(kZoomSteps.size()); ++i) {
        const double lo = kZoomSteps[size_t(i)], hi = kZoomSteps[size_t(i) + 1];
        if (lo <= f && f <= hi)
            return (hi - f <= f - lo) ? i + 1 : i;
    }
    return std::nullopt;
}

double NextZoomIn(double zoom, double fitZoom) {
    const auto slot = FitSlot(fitZoom);
    for (int i = 0; i < int(kZoomSteps.size()); ++i) {
        // The slot's own table value is skipped. With a fit zoom of 45, zooming in from 40 gives
        // 45, and from 45 gives 60.
        if (slot && i == *slot) {
            if (fitZoom > zoom)
                return fitZoom;
        } else if (zoom < kZoomSteps[size_t(i)]) {
            return kZoomSteps[size_t(i)];
        }
    }
    return zoom;
}

double NextZoomOut(double zoom, double fitZoom) {
    const auto slot = FitSlot(fitZoom);
    for (int i = int(kZoomSteps.size()) - 1; i >= 0; --i) {
        if (slot && i == *slot) {
            if (fitZoom < zoom)
                return fitZoom;
        } else if (zoom > kZoomSteps[size_t(i)]) {
            return kZoomSteps[size_t(i)];
        }
    }
    return zoom;
}

double ZoomToShow(int selWidth, int selHeight, int viewWidth, int viewHeight) {
    if (selWidth <= 0 || selHeight <= 0)
        return 100;
    // Each dimension gives 100 × view / selection; the smaller wins, so the whole selection shows.
    // A 400 × 100 selection in an 800 × 600 view gives 200.
    const double z = std::min(viewHeight / (selHeight / 100.0), viewWidth / (selWidth / 100.0));
    return std::clamp(z, 0.01, kMaxZoom);
}

} // namespace zc

#pragma once
// Pre-shrunk copies of an image for drawing it below 100 %: each level is half the one
// before (2 × 2 box average), so a zoomed-out view interpolates from a level at most twice
// its size instead of sampling (and aliasing) the full image on every repaint.
#include <QImage>

#include <vector>

namespace zc::imaging {

// Half the size (rounded up), each pixel the mean of the 2 × 2 block it covers.
// Takes RGB32 or ARGB32_Premultiplied and returns the same format.
QImage HalveImage(const QImage& source);

class ImagePyramid {
  public:
    void Reset(const QImage& base); // level 0 is `base`, shared, not copied
    void Clear() { levels_.clear(); }
    // The smallest level that is still at least `scale` × the base size; builds on demand.
    // Returns the level and its scale relative to the base (1, 1/2, 1/4, ...).
    const QImage& LevelFor(double scale, double* levelScale);
    // Like LevelFor, but only among the levels built so far; builds nothing. `exact` tells
    // whether it is the level LevelFor would give.
    const QImage& BuiltLevelFor(double scale, double* levelScale, bool* exact) const;

  private:
    std::vector<QImage> levels_;
};

} // namespace zc::imaging

#pragma once
// The edge effects of a capture: a soft drop shadow, a torn bottom and/or right edge, and a
// watermark stamped at one of seven anchors, applied in one pass by DrawEdgeEffects. The
// arithmetic is fixed (the random sequence, the walk of the tear, the shadow's kernel), so a
// stored setting gives the same picture everywhere. No widgets here.
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include "imaging/GaussianBlur.h"
#include "settings/UProgramSettings.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zc {

// ---- the process-wide random sequence of the tears ----
// seed := seed × 134775813 + 1 (mod 2^32) before each draw; Random(n) is the high 32 bits
// of seed × n, in 0..n−1.
void SetEdgeRandomSeed(std::uint32_t seed);
std::uint32_t EdgeRandomSeed();
// Seeds from the time of day: ((hour × 60 + minute) × 60 + second) × 1000 + millisecond.
void SeedEdgeRandomFromClock();
int EdgeRandom(int n);

// Rounds to the nearest integer, halves to even, in extended precision.
int RoundHalfEven(long double value);

// The torn line of one edge: x runs along the edge (0..limit), y into the strip (0 at its
// inner side, `depth` at the image's edge). The list ends with (limit, depth) and
// (0, depth), so it closes along the edge. Draws from the random sequence.
std::vector<QPoint> TornEdgeWalk(int depth, int limit);

struct EdgeEffectsArgs {
    int ShadowSize = 0, ShadowBlur = 0, ShadowDark = 8; // ShadowBlur 0: no shadow
    int TornSize = 0, TornBorder = 0;                   // border 0 none, 1 bottom, 2 right, 3 both
    QRgb KeyColor = qRgb(17, 77, 177);                  // pixels of exactly this colour turn transparent
    bool FreshSeed = true;                              // false: seed 0, the same tear every time
    QString WatermarkFile;                              // empty: no watermark
    int WatermarkPos = 0, WatermarkX = 0, WatermarkY = 0;
    int WatermarkTrans = 0; // opacity in tenths, 1..10; anything else: no watermark
};

// Whether a capture gets edge effects: `force` (the editor's command) or UseEffects, and at
// least one of the three effects switched on.
bool EdgeEffectsWanted(const TProgramSettings& settings, bool force);
// The arguments the settings ask for: the shadow's three values clamped to 1..10 when it is
// on; the tear when it is on; the watermark when it is on and its file exists, its opacity
// clamped to 1..10. Reseeded from the clock for every capture.
EdgeEffectsArgs EdgeEffectsFromSettings(const TProgramSettings& settings, QRgb keyColor,
                                        const std::function<bool(const QString&)>& fileExists);

// Changes `bitmap` in place; it grows where a shadow or a tear is applied and comes back
// opaque true colour. A failure on the way leaves it as far as it got.
void DrawEdgeEffects(QImage& bitmap, const EdgeEffectsArgs& args);

// The soft shadow behind the opaque part of an ARGB image. With `adaptSize` the canvas grows
// by max(2 × max(|dx|, |dy|) + trunc(5 × radius), 1) each way, the image centred. The alpha
// is blurred with a Gaussian of standard deviation `radius` (16.16 fixed-point weights, cut
// where they reach 0 and at ±100), moved by (dx, dy), and where the old alpha was 0 the
// pixel takes it in the shadow's colour; black gets the grey round(255 × (100 − intensity) / 100).
QImage AddSoftShadow(const QImage& argb, int radius, int dx, int dy, bool adaptSize, QRgb colour,
                     int intensity);

// Where a watermark of `mark` goes on an image of `image` for anchor `pos` (0..6: top
// left, top centre, top right, centre, bottom left, bottom centre, bottom right).
QPoint WatermarkOrigin(QSize image, QSize mark, int pos);
// round(trans × 255 / 10), halves to even: 26, 51, 76, 102, 128, 153, 178, 204, 230, 255.
int WatermarkOpacity(int trans);

} // namespace zc

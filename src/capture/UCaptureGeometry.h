#pragma once
// The arithmetic of the rectangle and freehand captures, apart from any window: the band
// and its size label, where the corner magnifiers go, the outline rules of the freehand
// capture, and the exclusive-or figures drawn into the frozen desktop image.
//
// Coordinates are desktop-relative pixels (the frozen image's pixels). Exclusive-or
// figures flip the green and blue bits of RGB32 pixels (colour RGB(0,255,255)); each one
// sets every pixel at most once, so drawing it a second time erases it exactly.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QSize>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace zc {

// The exclusive-or pen, RGB(0,255,255).
inline constexpr QRgb kXorPenBits = 0x0000FFFFu;
// Magnifier panels and their zoom box.
inline constexpr QSize kZoomPanelSize{204, 354};
inline constexpr int kZoomBoxSize = 200;
inline constexpr int kZoomSourceSize = 40; // 5× enlargement
// How close the pointer may come to a magnifier panel before it moves away.
inline constexpr int kZoomPanelMargin = 50;
// How close to the first vertex closes a freehand outline.
inline constexpr int kCloseDistance = 3;

// ---- rectangle ----

// The rectangle between two corners, both included.
QRect NormalizedBand(QPoint anchor, QPoint corner);
// " 640x480 " for a band of that size (both corners included).
QString SizeLabelText(QPoint anchor, QPoint corner);
// Top-left of the size label of `textSize`: up-left of the moving corner when it lies
// left of and above the anchor, else down-right of it, 15 pixels off. Not kept on screen.
QPoint SizeLabelOrigin(QPoint anchor, QPoint corner, QSize textSize);
// The magnifier read-out of the rectangle capture; `band` is the band's size once an
// anchor is set.
QString RectangleReadout(QPoint pointer, std::optional<QSize> band);
// The magnifier read-out of the freehand capture.
QString FreehandReadout(QPoint pointer);

// ---- corner magnifiers ----

struct ZoomPanelPlaces {
    QRect first;  // top-left corner of the monitor
    QRect second; // bottom-right corner of the monitor
};
// Both panels' places on `monitor` (desktop-relative).
ZoomPanelPlaces ZoomPanelRects(const QRect& monitor);

struct ZoomPanelShown {
    bool first = false;
    bool second = false;
    bool operator==(const ZoomPanelShown&) const = default;
};
// Which panel shows with the pointer at `pointer`: the one the pointer comes near (within
// kZoomPanelMargin) gives way to the other; with neither shown, the first appears.
ZoomPanelShown PlaceZoomPanel(QPoint pointer, const ZoomPanelPlaces& places, ZoomPanelShown now);
// The block of the frozen image the zoom box enlarges, centred on `center`.
QRect ZoomSourceRect(QPoint center);

// ---- freehand outline ----

// The outline has more than 2 vertices and `p` is within kCloseDistance of the first.
bool IsNearFirstPoint(std::span<const QPoint> path, QPoint p);
// More than 3 vertices and the last within kCloseDistance of the first.
bool IsPathClosed(std::span<const QPoint> path);
// Moves each vertex after the first one pixel right (down) when it lies right of (below)
// the vertex before it as already moved, so the outline's right and bottom edges take in
// the pixels the user traced (a polygon area leaves its right and bottom edge out).
void WidenOutline(std::vector<QPoint>& path);
// The area of the closed outline, self-crossings filled (winding rule).
QRegion OutlineRegion(std::span<const QPoint> path);
// The freehand result: the part of `clean` inside `region` (clipped to the image) on a
// `back` background the size of the region's bounding box; null for an empty region.
QImage CutOutline(const QImage& clean, const QRegion& region, QRgb back);

// ---- exclusive-or figures (image: Format_RGB32 or ARGB32) ----

// The pixels of the line from `from` to `to`, `from` included and `to` left out (nothing
// when they are equal).
std::vector<QPoint> LinePixels(QPoint from, QPoint to);
// Small rectangles covering those pixels, so a long diagonal line repaints strips along it
// rather than its whole bounding box.
QRegion LineDamage(QPoint from, QPoint to);
// Each call returns the area it changed (clipped to the image).
QRegion XorPixels(QImage& image, std::span<const QPoint> pixels);
// A full-width row and a full-height column through `at`; the crossing pixel keeps its
// colour, so the pointer's own pixel stays visible.
QRegion XorCrosshair(QImage& image, QPoint at);
// The outline of `band` (normalised, both corners included), every pixel once.
QRegion XorBandOutline(QImage& image, const QRect& band);
// A cross of 9-pixel strokes centred on `at`; the centre keeps its colour, like the
// cross-hair's.
QRegion XorMarker(QImage& image, QPoint at);

} // namespace zc

#pragma once
// The window capture's arithmetic, apart from any display: which window's outline the user
// means at a point, the grid of 4 × 4 cells that answers that while the pointer moves, the
// outline of each such window, and the cut of a window's picture to its outline.
//
// The grid is filled from one snapshot of the window tree (the platform's ViewableWindows),
// so an overlay over a desktop of many windows is ready without asking the display server
// about every cell.
#include "capture/UScreenGrab.h"
#include "platform/PlatformApi.h"
#include "settings/UProgramSettings.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QRgb>

#include <cstdint>
#include <optional>
#include <vector>

namespace zc {

inline constexpr int kHitCell = 4;
// The key colour around a shaped capture when edge effects will follow its outline.
inline constexpr QRgb kShapedEffectsBackground = 0xFF114DB1u; // RGB(17, 77, 177)

// The colour outside a shaped capture: the key colour when the drop shadow or the torn edge
// will be drawn along the outline, else white.
QRgb ShapedCaptureBackground(const TProgramSettings& settings);

// For each window of the snapshot, the window whose outline is meant when the pointer lies
// on it: a managed client and every part of its frame (title bar, borders, buttons) mean the
// frame; a native child window inside a client means itself, unless it only fills its
// parent, which then is meant instead; an unmanaged top-level window means itself.
std::vector<platform::WindowId> OutlineWindows(const QList<platform::WindowNode>& nodes);

class TWindowHitGrid {
  public:
    // A window's outline as read from the snapshot: screen rectangle and optional shape
    // relative to its top-left (a frame around a shaped client carries the client's shape).
    struct Outline {
        QRect rect;
        std::optional<QList<QRect>> shape;
    };

    // desktop: the virtual desktop in screen coordinates; cells are (width div 4) ×
    // (height div 4) over it, each holding the outline window at its centre, or 0.
    void Build(const QList<platform::WindowNode>& nodes, const QRect& desktop);
    // The window at a desktop-relative point; 0 for none. Points past the last column or
    // row take the nearest cell of that row or column.
    platform::WindowId At(QPoint point) const;
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // The outline of every window the grid holds.
    const QHash<platform::WindowId, Outline>& Outlines() const { return outlines_; }
    // Every window the grid holds as a TMyWinObject (desktop-relative, clipped to the desktop),
    // measured the way GetWindowShape measures a live window.
    QHash<platform::WindowId, TMyWinObject> Objects() const;
    void Clear();

  private:
    QRect desktop_;
    int columns_ = 0;
    int rows_ = 0;
    // Per cell an index into ids_ (0: no window). Half the memory of the ids themselves,
    // and memory just handed out costs a page fault per page on its first write.
    std::vector<std::uint32_t> cells_;
    std::vector<platform::WindowId> ids_;
    QHash<platform::WindowId, Outline> outlines_;
};

// A window's picture cut to its outline.
struct TShapedCut {
    QImage image;   // Bounds' size; outside the region: the background colour
    QRegion region; // the outline relative to the image's top-left
};

// Cuts the object out of the desktop picture (desktop-relative, like the object). Empty
// image when the object's bounds hold no pixel.
TShapedCut CutWindowShape(const QImage& desktop, const TMyWinObject& object, QRgb background);

} // namespace zc

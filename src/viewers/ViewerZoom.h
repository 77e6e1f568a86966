#pragma once
// The viewers' zoom keys and the full-screen viewer's lens arithmetic (UI-free). The zoom
// ladder itself is the editor's (view/UZoomSteps.h): the viewers walk the same steps.
#include <QtGlobal>
#include <qnamespace.h>

namespace zc::viewers {

// What a key asks of a viewer. `Percent` carries 100..900 in ViewerKey::percent.
enum class ViewerAction {
    None,
    ZoomIn,
    ZoomOut,
    Fit,
    Actual,
    Percent,
    PageUp,
    PageDown,
    Left,
    Right,
    Up,
    Down,
    Close,
    Settings
};
struct ViewerKey {
    ViewerAction action = ViewerAction::None;
    int percent = 0;
};
// One table for both viewers, main keyboard and numeric pad alike. The full-screen
// viewer takes every row; the two-pane preview ignores scrolling and settings.
ViewerKey KeyAction(int key, Qt::KeyboardModifiers modifiers);

// The configured lens magnification: MagnifierRatio 0..3 → 1.5, 2.0, 2.5, 3.0; other → 2.0.
double ConfiguredLensRatio(int magnifierRatio);
// The lens edge in pixels from MagnifierSize; 0 means the lens fills the whole window.
int LensEdge(int magnifierSize);
// The magnification the lens uses: big pictures are shown 1:1 (their enlarged copy would
// not fit in memory comfortably), and a 1.5 lens on a view zoomed to two thirds or less
// would show no more than the pixels themselves.
double LensRatio(qint64 imagePixels, double configuredRatio, double zoom);
// Whether a left press may start the lens: the ratio enlarges beyond the current zoom
// and the whole picture is visible.
bool LensMayStart(double configuredRatio, double zoom, double fillZoom);
// Whether the picture fits the view (magnifier cursor) rather than needing a pan (hand).
bool ImageFits(double zoom, double fillZoom);

} // namespace zc::viewers

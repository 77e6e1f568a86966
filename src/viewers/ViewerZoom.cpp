/*
 * Maps key codes to viewer actions through one table, with the digits 1..9 as zoom percentages. It
 * also does the lens sums: LensEdge and ConfiguredLensRatio turn setting indexes into an edge and
 * a ratio, LensRatio lowers the ratio for large pictures and low zooms, and ImageFits compares the
 * zoom with the fill zoom.
 */
#include "viewers/ViewerZoom.h"

#include <Qt>

#include <iterator>

namespace zc::viewers {

namespace {

struct KeyRow {
    int key;
    ViewerAction action;
};

// The keys both viewers understand, main keyboard and numeric pad alike ("*" is also
// Shift+8 on the main keyboard).
constexpr KeyRow kKeys[] = {
    {Qt::Key_Plus, ViewerAction::ZoomIn},   {Qt::Key_Minus, ViewerAction::ZoomOut},
    {Qt::Key_0, ViewerAction::Fit},         {Qt::Key_B, ViewerAction::Fit},
    {Qt::Key_Space, ViewerAction::Fit},     {Qt::Key_Asterisk, ViewerAction::Fit},
    {Qt::Key_A, ViewerAction::Actual},      {Qt::Key_Slash, ViewerAction::Actual},
    {Qt::Key_PageUp, ViewerAction::PageUp}, {Qt::Key_PageDown, ViewerAction::PageDown},
    {Qt::Key_Left, ViewerAction::Left},     {Qt::Key_Right, ViewerAction::Right},
    {Qt::Key_Up, ViewerAction::Up},         {Qt::Key_Down, ViewerAction::Down},
    {Qt::Key_Escape, ViewerAction::Close},  {Qt::Key_F12, ViewerAction::Settings},
};

} // namespace

ViewerKey KeyAction(int key, Qt::KeyboardModifiers modifiers) {
    // The table is searched first and ignores modifiers, so Key_0 means Fit and only 1..9 reach
    // the percent case: Key_3 gives 300.
    for (const KeyRow& row : kKeys)
        if (row.key == key)
            return {row.action};
    // Shift turns the digits of the main keyboard into other keys; a held Ctrl or Alt
    // means a shortcut of some other program.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key >= Qt::Key_1 && key <= Qt::Key_9 && held == Qt::NoModifier)
        return {ViewerAction::Percent, (key - Qt::Key_0) * 100};
    return {};
}

double ConfiguredLensRatio(int magnifierRatio) {
    switch (magnifierRatio) {
    case 0:
        return 1.5;
    case 2:
        return 2.5;
    case 3:
        return 3.0;
    default:
        return 2.0;
    }
}

int LensEdge(int magnifierSize) {
    static constexpr int edges[] = {100, 150, 200, 300, 400, 500, 550, 600, 650};
    // Indexes 0..8 pick an edge, for example 3 gives 300; any other index gives 0, the lens that
    // fills the view.
    return magnifierSize >= 0 && magnifierSize < int(std::size(edges)) ? edges[magnifierSize] : 0;
}

double LensRatio(qint64 imagePixels, double configuredRatio, double zoom) {
    double ratio = configuredRatio;
    // For example, a 4,000,000-pixel picture with a 3.0 setting gets 1.5. At zoom 50 the product
    // 50 x 1.5 / 100 is 0.75, not above 1, so the ratio becomes 1.0. At zoom 80 the product is 1.2
    // and 1.5 stays. A configured 1.5 is dropped the same way.
    if (imagePixels >= 6'000'000)
        ratio = 1.0;
    else if (imagePixels >= 3'000'000)
        ratio = 1.5;
    if (ratio == 1.5 && zoom * 1.5 / 100 <= 1)
        ratio = 1.0;
    return ratio;
}

bool LensMayStart(double configuredRatio, double zoom, double fillZoom) {
    return configuredRatio * 100 >= zoom && ImageFits(zoom, fillZoom);
}

bool ImageFits(double zoom, double fillZoom) {
    // The small margin lets a zoom that equals fillZoom up to rounding still count as fitting.
    return fillZoom + 0.00001 >= zoom;
}

} // namespace zc::viewers

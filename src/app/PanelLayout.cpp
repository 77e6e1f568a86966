/*
 * Geometry for the panel: the width of the toolbar and where its title buttons sit, the starting
 * position, how the panel is kept inside the screens' work areas, and where a dialog is centred.
 * Each function works only from its arguments and shares no state.
 */
#include "app/PanelLayout.h"

#include <algorithm>
#include <cstdint>

namespace zc {

ToolbarLayout LayoutToolbarRule(bool includeFileOpen, bool includeMagnifier, bool includePicker) {
    // k counts the optional buttons shown, 0 to 3. With all three, a = 69, so minimize is at 241,
    // close at 259, and the width is 282.
    const int k = int(includeFileOpen) + int(includeMagnifier) + int(includePicker);
    const int a = 23 * k;
    ToolbarLayout l;
    l.MinimizeLeft = a + 172;
    l.CloseLeft = a + 190;
    l.PanelWidth = a + 213;
    l.OpenFileVisible = includeFileOpen;
    l.MagnifierVisible = includeMagnifier;
    l.PickerVisible = includePicker;
    return l;
}

QPoint PanelStartPosition(QSize virtualDesktop, int lastDeskWidth, int lastDeskHeight, int lastMainX,
                          int lastMainY, int primaryScreenWidth, int panelWidth) {
    // Both the width and the height must match, so any change in the virtual desktop's size resets
    // the panel. On a 1920-pixel primary screen with a 213-pixel panel, it starts at (1692, 150).
    if (virtualDesktop.width() == lastDeskWidth && virtualDesktop.height() == lastDeskHeight)
        return {lastMainX, lastMainY};
    return {primaryScreenWidth - panelWidth - 15, 150};
}

QPoint KeptInWorkArea(const QRect& panel, const QList<QRect>& workAreas) {
    const QRect* best = nullptr;
    std::int64_t bestOverlap = 0, bestDistance = 0;
    for (const QRect& area : workAreas) {
        // Empty areas are skipped, so they can never be chosen.
        if (area.isEmpty())
            continue;
        // The first area that holds the panel whole ends the search with the panel unchanged.
        if (area.contains(panel))
            return panel.topLeft();
        const QRect common = area.intersected(panel);
        // The overlap is taken in 64 bits, so large rectangles multiply without overflow.
        const std::int64_t overlap = std::int64_t(common.width()) * common.height();
        // How far the panel's centre is outside the area, for when nothing overlaps.
        const QPoint c = panel.center();
        // dx is 0 while the centre's x lies within the area, and otherwise its distance past the
        // nearer edge; dy works the same way. The squares are compared, not roots.
        const std::int64_t dx = std::max({area.left() - c.x(), 0, c.x() - area.right()});
        const std::int64_t dy = std::max({area.top() - c.y(), 0, c.y() - area.bottom()});
        const std::int64_t distance = dx * dx + dy * dy;
        // A larger overlap wins. On a tie, including when neither overlaps, the nearer centre
        // wins. On a full tie, the earlier area stays.
        if (!best || overlap > bestOverlap || (overlap == bestOverlap && distance < bestDistance)) {
            best = &area;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    if (!best)
        return panel.topLeft();
    // Right and bottom first, so that a panel wider than the area ends at its left edge.
    auto fit = [](int at, int span, int areaStart, int areaSpan) {
        // For an area at 0 with width 1920, a 213-wide panel at 1800 moves to 1707. A 2000-wide
        // panel first gets -80 and is then raised to 0 by the max.
        at = std::min(at, areaStart + areaSpan - span);
        return std::max(at, areaStart);
    };
    return {fit(panel.left(), panel.width(), best->left(), best->width()),
            fit(panel.top(), panel.height(), best->top(), best->height())};
}

QPoint CenteredOn(const QRect& monitor, QSize size) {
    auto half = [](int span) {
        // span / 2 rounded half to even: odd spans fall on .5 and go to the even neighbour.
        const int q = span >= 0 ? span / 2 : -((-span + 1) / 2);
        if (span % 2 == 0)
            return q;
        return (q % 2 == 0) ? q : q + 1;
    };
    // When the dialog is larger than the monitor, the difference is negative and the dialog starts
    // left of or above the monitor's edge.
    return {monitor.left() + half(monitor.width() - size.width()),
            monitor.top() + half(monitor.height() - size.height())};
}

} // namespace zc

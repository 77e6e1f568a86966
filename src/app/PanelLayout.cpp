#include "app/PanelLayout.h"

namespace zc {

ToolbarLayout LayoutToolbarRule(bool includeFileOpen, bool includeMagnifier, bool includePicker) {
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
    if (virtualDesktop.width() == lastDeskWidth && virtualDesktop.height() == lastDeskHeight)
        return {lastMainX, lastMainY};
    return {primaryScreenWidth - panelWidth - 15, 150};
}

QPoint CenteredOn(const QRect& monitor, QSize size) {
    auto half = [](int span) {
        // span / 2 rounded half to even: odd spans fall on .5 and go to the even neighbour.
        const int q = span >= 0 ? span / 2 : -((-span + 1) / 2);
        if (span % 2 == 0)
            return q;
        return (q % 2 == 0) ? q : q + 1;
    };
    return {monitor.left() + half(monitor.width() - size.width()),
            monitor.top() + half(monitor.height() - size.height())};
}

} // namespace zc

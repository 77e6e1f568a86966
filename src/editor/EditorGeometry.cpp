/*
 * Pure placement rules for the editor window, plus the status-bar texts. At start,
 * RememberedPlaceUsable decides whether RememberedWindowRect applies; otherwise
 * DefaultEditorClientSize and CenterOnMonitorPos give the place. At close, WorthRemembering
 * decides whether the window's rectangle is stored.
 */
#include "editor/EditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace zc {

int RoundHalfEven(double value) {
    const double fl = std::floor(value);
    const double diff = value - fl;
    if (diff > 0.5)
        return int(fl) + 1;
    if (diff < 0.5)
        return int(fl);
    // At an exact half the even neighbour wins: 2.5 gives 2 and 3.5 gives 4; for -0.5 the floor is
    // -1, which is odd, so the result is 0.
    return (std::fmod(fl, 2.0) == 0.0) ? int(fl) : int(fl) + 1;
}

QSize DefaultEditorClientSize(QSize m) {
    // Example: a 1920 × 1080 monitor gets 1200 × 500, and a 1024 × 768 one gets 905 × 500.
    const int w = m.width() >= 1600 ? 1200 : m.width() >= 1280 ? 1000 : m.width() >= 1024 ? 905 : 750;
    const int h = m.height() >= 1200 ? 800 : m.height() >= 768 ? 500 : 480;
    return {w, h};
}

bool RememberedPlaceUsable(const RememberedEditorPlace& r, const QRect& d) {
    // The remembered screen size must match exactly, and the corner may lie up to 100 pixels
    // before the origin but not in the last 100. On 0,0,1920 × 1080, x must be in -100..1819.
    return d.width() == r.screenWidth && d.height() == r.screenHeight && d.left() - 100 <= r.x &&
           r.x < d.left() + d.width() - 100 && d.top() - 100 <= r.y && r.y < d.top() + d.height() - 100;
}

QRect RememberedWindowRect(const RememberedEditorPlace& r, const QRect& d) {
    // When the desktop is narrower than 400, the min wins and the width equals the desktop's.
    const int w = std::min(std::max(r.width, 400), d.width());
    const int h = std::min(std::max(r.height, 400), d.height());
    return {r.x, r.y, w, h};
}

bool WorthRemembering(const QRect& r, const QRect& d) {
    // Rejects a window that starts more than 100 pixels left of or above the desktop, or is 100
    // pixels or less in either size.
    return !(r.left() < d.left() - 100 || r.top() < d.top() - 100 || r.width() <= 100 || r.height() <= 100);
}

bool EditorStartsMaximized(int primaryScreenWidth, bool maximizedSetting) {
    return primaryScreenWidth < 1024 || maximizedSetting;
}

QPoint CenterOnMonitorPos(QSize size, const QRect& m) {
    // Example: 800 × 600 on 1920 × 1080 at the origin gives (560, 240); a width of 801 gives
    // 559.5, which rounds to the even 560.
    return {RoundHalfEven((m.width() - size.width()) / 2.0) + m.left(),
            RoundHalfEven((m.height() - size.height()) / 2.0) + m.top()};
}

QString StatusSizeText(int width, int height) {
    return QStringLiteral("大小: %1 x %2").arg(width).arg(height);
}

QString StatusZoomText(double zoom) {
    return QStringLiteral("缩放: %1%").arg(RoundHalfEven(zoom));
}

QString StatusSelectionText(bool hasSelection, int x1, int y1, int x2, int y2) {
    if (!hasSelection)
        return {};
    // Coordinates are inclusive: x1 = 0 and x2 = 9 give a width of 10.
    return QStringLiteral("选择: %1 x %2").arg(x2 - x1 + 1).arg(y2 - y1 + 1);
}

} // namespace zc

#include "viewers/ViewerZoom.h"

#include <Qt>

#include <iterator>

namespace zc::viewers {

ViewerKey KeyAction(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (key) {
    case Qt::Key_Plus:
        return {ViewerAction::ZoomIn};
    case Qt::Key_Minus:
        return {ViewerAction::ZoomOut};
    case Qt::Key_B:
    case Qt::Key_Space:
    case Qt::Key_Asterisk: // numeric * and Shift+8
        return {ViewerAction::Fit};
    case Qt::Key_A:
    case Qt::Key_Slash:
        return {ViewerAction::Actual};
    case Qt::Key_PageUp:
        return {ViewerAction::PageUp};
    case Qt::Key_PageDown:
        return {ViewerAction::PageDown};
    case Qt::Key_Left:
        return {ViewerAction::Left};
    case Qt::Key_Right:
        return {ViewerAction::Right};
    case Qt::Key_Up:
        return {ViewerAction::Up};
    case Qt::Key_Down:
        return {ViewerAction::Down};
    case Qt::Key_Escape:
        return {ViewerAction::Close};
    case Qt::Key_F12:
        return {ViewerAction::Settings};
    default:
        break;
    }
    if (key == Qt::Key_0)
        return {ViewerAction::Fit};
    // Shift turns the digits of the main keyboard into other keys; a held Ctrl or Alt
    // means a shortcut of some other program.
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
    return magnifierSize >= 0 && magnifierSize < int(std::size(edges)) ? edges[magnifierSize] : 0;
}

double LensRatio(qint64 imagePixels, double configuredRatio, double zoom) {
    double ratio = configuredRatio;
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
    return fillZoom + 0.00001 >= zoom;
}

} // namespace zc::viewers

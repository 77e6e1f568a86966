#pragma once
// The panel's layout arithmetic, apart from the widgets that follow it.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace zc {

struct ToolbarLayout {
    int PanelWidth = 0;
    int MinimizeLeft = 0; // BntMinimize
    int CloseLeft = 0;    // BntClose
    bool OpenFileVisible = false, MagnifierVisible = false, PickerVisible = false;
};

// 23 pixels per optional button shown; the title buttons and the width follow.
ToolbarLayout LayoutToolbarRule(bool includeFileOpen, bool includeMagnifier, bool includePicker);

// Where the panel starts: the remembered place when the virtual desktop still has the
// remembered size, else 15 pixels in from the primary screen's right edge at y = 150.
QPoint PanelStartPosition(QSize virtualDesktop, int lastDeskWidth, int lastDeskHeight, int lastMainX,
                          int lastMainY, int primaryScreenWidth, int panelWidth);

// Where `panel` goes so that all of it stays reachable: unchanged when a work area holds it
// whole, else moved the least into the work area it overlaps most (or the nearest one). A
// panel larger than that area keeps its left and top edges inside it. No areas: unchanged.
QPoint KeptInWorkArea(const QRect& panel, const QList<QRect>& workAreas);

// Where a dialog of `size` goes to stand centred on `monitor`: offsets rounded to the
// nearest integer, halves to the even neighbour.
QPoint CenteredOn(const QRect& monitor, QSize size);

inline constexpr int kTitleStripHeight = 22;
inline constexpr int kToolbarDockHeight = 26;
inline constexpr int kPanelHeight = kToolbarDockHeight + kTitleStripHeight + 4;

} // namespace zc

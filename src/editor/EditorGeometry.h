#pragma once
// Where the editor window goes and what of its place is remembered. Pure functions of the
// desktop, the monitors and the remembered values, so the window only applies the results.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace zc {

// Round to the nearest integer, halves to the even neighbour (as the dialogs' centring does).
int RoundHalfEven(double value);

// The editor's client size on a monitor of this size when nothing usable is remembered.
QSize DefaultEditorClientSize(QSize monitor);

struct RememberedEditorPlace {
    int x = 0, y = 0, width = 0, height = 0;
    int screenWidth = 0, screenHeight = 0;
};

// The remembered place belongs to this desktop and its corner lies on (or near) it.
bool RememberedPlaceUsable(const RememberedEditorPlace& r, const QRect& desktop);
// The window frame for a usable remembered place: at least 400 × 400, at most the desktop.
QRect RememberedWindowRect(const RememberedEditorPlace& r, const QRect& desktop);
// Whether a restored window rectangle is worth remembering at close.
bool WorthRemembering(const QRect& normalRect, const QRect& desktop);
// Narrow primary screens always get a maximised editor.
bool EditorStartsMaximized(int primaryScreenWidth, bool maximizedSetting);
// Top-left that centres a window of `size` on `monitor`.
QPoint CenterOnMonitorPos(QSize size, const QRect& monitor);

// ---- status bar read-outs ----
QString StatusSizeText(int width, int height);
QString StatusZoomText(double zoom);
// `hasSelection` false gives the empty text; the box is inclusive bitmap coordinates.
QString StatusSelectionText(bool hasSelection, int x1, int y1, int x2, int y2);

} // namespace zc

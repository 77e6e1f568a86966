#pragma once
// The active window as the user sees it (with its window manager's frame), cut to its
// outline from a picture of the desktop: shared by the panel and the command line.
#include "capture/UScreenGrab.h"
#include "capture/UWindowHitGrid.h"

namespace zc {

class TProgramSettings;

// An empty cut when there is no foreground window, it has no pixel on the desktop, or
// anything fails on the way; `background` receives the key colour around the outline.
TShapedCut CutActiveWindow(TScreenGrab& grab, const TProgramSettings& settings, bool withPointer,
                           QRgb* background);

} // namespace zc

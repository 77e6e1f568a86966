#pragma once
// The panel's glyphs (image list indices of the toolbar and tray menu), drawn in code.
#include "output/CaptureDestination.h"

#include <QIcon>

namespace zc {

enum PanelImage : int {
    imgActiveWindow = 0,
    imgWindowObject = 1,
    imgFullScreen = 2,
    imgRectangle = 3,
    imgFreehand = 4,
    imgScrolling = 5,
    imgOpenFile = 6,
    imgMagnifier = 7,
    imgPicker = 8,
    imgSettings = 9,
    // 10 + destination code: editor, clipboard, file, auto-save, printer
    imgOutput = 10,
    imgOutputClipboard = 11,
    imgOutputFile = 12,
    imgOutputAutoSave = 13,
    imgOutputPrinter = 14,
    imgTray = 15,
    imgOutputText = 16, // the recognised text to the clipboard
};

// The glyph of a destination in the output menus and on the output button.
int DestinationImage(CaptureDestination destination);

QIcon PanelIcon(int image);
// The glyph drawn at any size (the icons above hold 16 and 32 pixels); the program's icon in
// the desktop's icon theme is the tray glyph drawn so.
QPixmap DrawPanelImage(int image, int size);
// The same glyph with a check mark in its corner: a checked menu item whose icon would hide
// the style's own check.
QIcon CheckedPanelIcon(int image);
// The tray glyph with the seconds left before a delayed capture on a red badge.
QIcon CountdownIcon(int seconds);

} // namespace zc

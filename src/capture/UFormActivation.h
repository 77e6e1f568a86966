#pragma once
// Getting the keyboard for our own forms. The desktop does not let a window take the
// focus at will everywhere; the capture overlays ask for it once they are really on top.
#include "platform/desktop/WindowInput.h" // FlushMouseMessages

class QWidget;

namespace zc {

// Waits (processing events, at most one second, without a fixed pause) until `form` is the
// window at the target point (the screen's (0,0) when atScreenOrigin, else the form's
// bottom-right pixel), then asks for the focus and, for a full-screen overlay
// (atScreenOrigin), grabs the keyboard. The pointer is hidden meanwhile. Gives up silently
// when another window still covers the point; returns whether the form was reached.
// This system needs no synthetic click on the form: focus requests are honoured.
bool ActivateFormByClick(QWidget* form, bool atScreenOrigin);

// Brings the program to the foreground through a 2 × 2 top-most form at the bottom-right
// corner of the first monitor, shown, activated and freed again.
void ActivateViaCornerForm();

// A left button press and release at the pointer's position.
void SimulateLeftClick();

} // namespace zc

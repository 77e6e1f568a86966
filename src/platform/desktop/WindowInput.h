#pragma once
// Input and activation that need the display service's answers (its clock, its idea of the
// active window), on top of what Qt alone can tell.
class QWidget;

namespace zc {

// Drop pointer input (moves, presses, releases, wheel, double clicks) or keyboard input
// produced before the call and not handled yet, wherever it waits: in Qt's queues or still
// at the display. The call itself handles no event: timers, paints, posted events and the
// input that follows run later, in the event loop, as usual. When the display's clock is
// unknown, input of the kind is dropped until the event queue has been drained once.
void FlushMouseMessages();
void FlushKeyboardMessages();
// Makes the window the active one; true when it is afterwards.
bool ForceForegroundWindow(QWidget* window);

} // namespace zc

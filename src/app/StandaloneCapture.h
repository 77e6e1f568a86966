#pragma once
// One capture asked for on the command line while the program is not running: this process
// grabs and delivers it without panel, tray or hot keys, then ends. The clipboard's copy is
// served until another program takes the clipboard; an editor (the destination, or the
// place of a picture that could not be delivered) lives until it is closed.
#include "app/RequestDelivery.h"

namespace zc {

// Makes the application object itself. `answer` is called exactly once, as soon as the
// outcome is known; returns the exit code.
int RunStandaloneCapture(int& argc, char** argv, const CaptureRequest& request, const RequestAnswer& answer);

} // namespace zc

#pragma once
// The forms of the interactive capture modes and the screen tools, made known once at start
// (RegisterCaptureForms in the program entry) and made on demand by the panel.
#include "capture/CaptureCommand.h"

#include <QLoggingCategory>

#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

namespace zc {

class TFrozenScreenForm;

using OverlayMaker = std::function<std::unique_ptr<TFrozenScreenForm>()>;

// Replaces any earlier maker of the same command.
void RegisterOverlay(CaptureCommand command, OverlayMaker make);
// Forgets every maker (tests).
void ClearOverlays();
// Whether a maker is registered for the command.
bool IsOverlayRegistered(CaptureCommand command);
// A new form for the command; null, with a log line, when none is registered or the maker
// gave none.
std::unique_ptr<TFrozenScreenForm> CreateRegisteredOverlay(CaptureCommand command);

} // namespace zc

#pragma once
// The delivery of a capture asked for from outside (the command line): the destination it
// names, or the program's own; the answer to whoever waits for it, given before an editor
// opens; and the editor for a picture that did not reach its destination, so that it is not
// lost. The windows come in as services, as for every delivery; no widgets here.
#include "app/CommandLine.h"
#include "output/DeliverCapture.h"

#include <functional>

namespace zc {

using RequestAnswer = std::function<void(ExitCode, const QString&)>;

// What a request's destination is among the five; `settingsDestination` when it names none.
// RequestDestination::File has none of its own and gives Editor.
CaptureDestination RequestedDestination(const CaptureRequest& request,
                                        CaptureDestination settingsDestination);

// Delivers `picture` and calls `answer` exactly once: Delivered (with the file written, if
// any), Cancelled (the save dialog's Cancel) or Failed with the reason. Messages the
// delivery would show in boxes go into the answer instead.
DeliveryOutcome DeliverRequested(QImage picture, const CaptureRequest& request,
                                 CaptureDestination settingsDestination, TProgramSettings& settings,
                                 DeliveryServices services, const RequestAnswer& answer);

} // namespace zc

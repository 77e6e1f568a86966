#include "app/CaptureForms.h"

#include "capture/OverlayRegistry.h"

namespace zc {

void RegisterCaptureForms() {
    // Each form adds its line here as it is built:
    //   RegisterOverlay(CaptureCommand::Rectangle, [] { return std::make_unique<TRectangleCapture>(); });
    // A command without a form logs that and ends like a cancelled capture.
}

} // namespace zc

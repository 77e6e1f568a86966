#include "app/CaptureForms.h"

#include "capture/OverlayRegistry.h"
#include "capture/UCaptureFreeHand.h"
#include "capture/UCaptureHTML.h"
#include "capture/UCaptureRectangle.h"
#include "capture/UCaptureWindows.h"
#include "tools/UColorPicker.h"
#include "tools/UScreenMagnifier.h"
#include "util/Guarded.h"

namespace zc {

void RegisterCaptureForms() {
    // Each form adds its line here as it is built:
    //   RegisterOverlay(CaptureCommand::Rectangle, [] { return std::make_unique<TRectangleCapture>(); });
    // A command without a form logs that and ends like a cancelled capture.
    RegisterOverlay(CaptureCommand::Rectangle, [] { return std::make_unique<TRectangleCapture>(); });
    RegisterOverlay(CaptureCommand::Freehand, [] { return std::make_unique<TCaptureFreeHand>(); });
    RegisterOverlay(CaptureCommand::WindowObject, [] { return std::make_unique<TCaptureWindows>(); });
    RegisterOverlay(CaptureCommand::Scrolling, [] { return std::make_unique<TCaptureHTML>(); });
    RegisterOverlay(CaptureCommand::Magnifier, [] { return std::make_unique<TScreenMagnifier>(); });
    RegisterOverlay(CaptureCommand::ColorPicker, [] { return std::make_unique<TColorPicker>(); });
}

void WarmUpCaptureForms() {
    Guarded([] { TRectangleCapture::WarmUpText(); });
}

} // namespace zc

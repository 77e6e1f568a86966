/*
 * Cuts the foreground window, with its frame, out of a fresh desktop grab along the window's
 * shape, filling the area around the outline with the configured background colour.
 */
#include "app/DirectGrabs.h"

#include "platform/PlatformApi.h"
#include "settings/UProgramSettings.h"
#include "util/Guarded.h"

namespace zc {

TShapedCut CutActiveWindow(TScreenGrab& grab, const TProgramSettings& settings, bool withPointer,
                           QRgb* background) {
    // Every failure on the way, thrown or detected, ends as an empty cut.
    try {
        auto& pf = platform::Platform();
        const platform::WindowId active = pf.ForegroundWindow();
        // With no foreground window the frame lookup is skipped and the result is empty.
        const platform::WindowId frame = active ? pf.FrameWindow(active) : 0;
        if (!frame)
            return {};
        QImage desktop;
        grab.GrabDesktop(desktop, withPointer);
        const TMyWinObject shape = grab.GetWindowShape(frame);
        if (!shape.Valid || shape.Region.isEmpty())
            return {};
        // `background` is written only once a valid, non-empty shape exists.
        const QRgb back = ShapedCaptureBackground(settings);
        if (background)
            *background = back;
        return CutWindowShape(desktop, shape, back);
    } catch (...) {
        LogCaught();
        return {};
    }
}

} // namespace zc

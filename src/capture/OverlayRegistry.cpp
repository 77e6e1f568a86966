/*
 * Keeps one process-wide map from capture command to a form maker. A later registration replaces
 * an earlier one, and creating a form calls the maker, logging a warning when there is no maker or
 * it returns null.
 */
#include "capture/OverlayRegistry.h"

#include "capture/UFrozenScreenForm.h"

#include <map>

// By default only warnings and above are logged in this category.
Q_LOGGING_CATEGORY(lcCapture, "zc.capture", QtWarningMsg)

namespace zc {
namespace {

// The map is a function-local static, so it is built on first use whatever order the static
// initialisers run in.
std::map<CaptureCommand, OverlayMaker>& Makers() {
    static std::map<CaptureCommand, OverlayMaker> makers;
    return makers;
}

} // namespace

void RegisterOverlay(CaptureCommand command, OverlayMaker make) {
    Makers()[command] = std::move(make);
}

void ClearOverlays() {
    Makers().clear();
}

bool IsOverlayRegistered(CaptureCommand command) {
    const auto it = Makers().find(command);
    return it != Makers().end() && it->second;
}

std::unique_ptr<TFrozenScreenForm> CreateRegisteredOverlay(CaptureCommand command) {
    const auto it = Makers().find(command);
    std::unique_ptr<TFrozenScreenForm> form;
    if (it != Makers().end() && it->second)
        form = it->second();
    if (!form)
        qCWarning(lcCapture, "no form is registered for capture command %d; nothing captured",
                  ToInt(command));
    return form;
}

} // namespace zc

#pragma once
// Event handlers run their body through Guarded: a failure inside is logged (category
// "zc.guard", warnings on by default) and dropped, so the window stays usable and nothing
// crosses a Qt event boundary.
#include <QLoggingCategory>

#include <exception>
#include <source_location>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcGuard)

namespace zc {

// Logs the exception being handled (call it inside a catch block) with the place that
// caught it. Never throws.
void LogCaught(const std::source_location& where = std::source_location::current()) noexcept;

template <class F>
void Guarded(F&& body, const std::source_location& where = std::source_location::current()) noexcept {
    try {
        std::forward<F>(body)();
    } catch (...) {
        LogCaught(where);
    }
}

} // namespace zc

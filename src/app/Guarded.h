#pragma once
// Event handlers run their body through Guarded: a failure inside is dropped and the
// window stays usable; nothing crosses a Qt event boundary.
#include <exception>
#include <utility>

namespace zc {

template <class F> void Guarded(F&& body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (...) {
    }
}

} // namespace zc

#include "util/Guarded.h"

#include <cstring>

Q_LOGGING_CATEGORY(lcGuard, "zc.guard", QtWarningMsg)

namespace zc {

void LogCaught(const std::source_location& where) noexcept {
    try {
        const char* what = "unknown exception";
        try {
            throw;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        // The path from the source tree down, not the build machine's folders.
        const char* file = where.file_name();
        if (const char* src = std::strstr(file, "/src/"))
            file = src + 1;
        qCWarning(lcGuard, "%s (%s:%u): %s", where.function_name(), file, unsigned(where.line()), what);
    } catch (...) {
        // Nothing left to report with: the failure stays dropped.
    }
}

} // namespace zc

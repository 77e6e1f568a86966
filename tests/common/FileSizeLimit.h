#pragma once
// A disk that fills up: runs `write` while the process may not make any file longer than
// `bytes` (a limit that binds root too), and gives back what it returned.
#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

namespace zc::test {

template <class F> auto WithFileSizeLimit(rlim_t bytes, F&& write) {
    rlimit saved{};
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0)
        throw std::runtime_error("getrlimit");
    rlimit small = saved;
    small.rlim_cur = bytes;
    // Writing past the limit raises SIGXFSZ; ignored, the write fails instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
        throw std::runtime_error("setrlimit");
    auto result = write();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    return result;
}

} // namespace zc::test

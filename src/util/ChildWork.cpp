#include "util/ChildWork.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZC_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZC_SANITIZED 1
#endif

namespace zc {
namespace {

// Nothing the child may hand back is larger: the biggest picture a player may draw.
constexpr std::uint64_t kMaxResultBytes = 1ULL << 30;

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

[[noreturn]] void ChildMain(int out, pid_t parent, const std::function<QByteArray()>& work) {
    // Never outlive the one who waits for us: an orphan would play on for minutes, holding
    // whatever the program had open.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(1);
#ifndef ZC_SANITIZED
    // A runaway allocation takes the child down, not the machine. (The sanitizers reserve
    // terabytes of address space up front, so there the time limit has to do.)
    // The limit counts what the copy already maps (the whole program's libraries), so it
    // is that plus the room the work may take.
    long mappedPages = 0;
    char statm[64] = {};
    const int f = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (f >= 0) {
        if (::read(f, statm, sizeof statm - 1) > 0)
            mappedPages = std::strtol(statm, nullptr, 10);
        ::close(f);
    }
    const rlim_t room = rlim_t(mappedPages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(3) << 30);
    const rlimit memory{room, room};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    const QByteArray result = work();
    const std::uint64_t size = std::uint64_t(result.size());
    const bool ok = !result.isEmpty() && size <= kMaxResultBytes &&
                    WriteAll(out, reinterpret_cast<const char*>(&size), sizeof size) &&
                    WriteAll(out, result.constData(), size_t(result.size()));
    // No exit handlers: they belong to the parent (its display connection, its files).
    ::_exit(ok ? 0 : 1);
}

} // namespace

std::optional<QByteArray> RunInChild(const std::function<QByteArray()>& work, int limitMs, QString* why) {
    const auto fail = [why](const QString& text) -> std::optional<QByteArray> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return fail(QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    const pid_t self = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return fail(QStringLiteral("no child process: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (pid == 0) {
        ::close(fds[0]);
        ChildMain(fds[1], self, work);
    }
    ::close(fds[1]);

    QByteArray received;
    bool timedOut = false, tooLarge = false;
    const QDeadlineTimer deadline(limitMs);
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            timedOut = true;
            break;
        }
        char buffer[65536];
        const ssize_t n = ready < 0 ? -1 : ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the end, or a broken pipe: the exit status tells which
        if (quint64(received.size()) + quint64(n) > kMaxResultBytes + sizeof(std::uint64_t)) {
            tooLarge = true;
            break;
        }
        received.append(buffer, n);
    }
    ::close(fds[0]);
    if (timedOut || tooLarge)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        return fail(QStringLiteral("did not finish within %1 ms").arg(limitMs));
    if (tooLarge)
        return fail(QStringLiteral("result larger than %1 bytes").arg(kMaxResultBytes));
    if (WIFSIGNALED(status))
        return fail(QStringLiteral("crashed (signal %1)").arg(WTERMSIG(status)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return fail(QStringLiteral("produced nothing"));
    std::uint64_t size = 0;
    if (received.size() < qsizetype(sizeof size))
        return fail(QStringLiteral("produced nothing"));
    std::memcpy(&size, received.constData(), sizeof size);
    if (size != std::uint64_t(received.size()) - sizeof size)
        return fail(QStringLiteral("handed back a damaged result"));
    return received.mid(sizeof size);
}

} // namespace zc

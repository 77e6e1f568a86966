#include "platform/desktop/SingleInstance.h"

#include "platform/desktop/InstanceMessage.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace zc {
namespace {

Q_LOGGING_CATEGORY(lcInstance, "zc.instance")

constexpr int kMaxMessage = 8;         // "Show Me" + NUL
constexpr int kConnectTries = 30;      // a request waits this many tenths of a second for the socket
constexpr int kClientTimeoutMs = 2000; // a silent or partial client is dropped after this

bool IsPrivateDir(const QString& path) {
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if (::lstat(p.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool SocketAddress(const QString& path, sockaddr_un& addr) {
    const QByteArray p = QFile::encodeName(path);
    if (p.size() >= qsizetype(sizeof addr.sun_path))
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()) + 1);
    return true;
}

bool SendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

// A file descriptor closed with its owner.
struct OwnedFd {
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(OwnedFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& o) noexcept {
        if (this != &o) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    ~OwnedFd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Valid() const { return fd_ >= 0; }
    int get() const { return fd_; }

  private:
    int fd_ = -1;
};

QString SingleInstance::RuntimeFolder() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && IsPrivateDir(xdg))
        return xdg;
    // Not a fixed name under /tmp: anyone could make that folder first and so switch the
    // single instance off for this user. The cache folder lies in the user's own home.
    const QString fallback = FallbackFolder();
    if (!fallback.isEmpty()) {
        const QByteArray p = QFile::encodeName(fallback);
        ::mkdir(p.constData(), 0700);
        // Ours but opened up (by hand, or an old umask): close it again. A folder of someone
        // else's, or a link, stays refused.
        struct stat st {};
        if (::lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
            ::chmod(p.constData(), 0700);
        if (IsPrivateDir(fallback))
            return fallback;
    }
    static bool told = false;
    if (!std::exchange(told, true))
        qCWarning(lcInstance,
                  "single instance is off: no private runtime folder (XDG_RUNTIME_DIR "
                  "unusable, \"%s\" not private)",
                  qUtf8Printable(fallback));
    return {};
}

QString SingleInstance::FallbackFolder() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !cache.startsWith(QLatin1Char('/'))) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !home.startsWith(QLatin1Char('/')))
            return {};
        cache = home + QStringLiteral("/.cache");
    }
    // The cache folder itself may not exist yet; make it as the desktop would (owner-only
    // for what we create), then our own folder inside it.
    const QByteArray c = QFile::encodeName(cache);
    if (::mkdir(c.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return cache + QStringLiteral("/zembrite-capture-%1").arg(::getuid());
}

QString SingleInstance::SocketPath() {
    const QString dir = RuntimeFolder();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/Grablet");
}

bool SingleInstance::TryAcquire(int* lockFd) {
    const QString dir = RuntimeFolder();
    if (dir.isEmpty())
        return true; // nowhere private to coordinate: run on our own
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/Grablet.lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    if (lockFd)
        *lockFd = fd; // held for the life of the process
    return true;
}

bool SingleInstance::SendToRunningInstance(const QByteArray& text, int timeoutMs) {
    const QString path = SocketPath();
    sockaddr_un addr{};
    if (path.isEmpty() || !SocketAddress(path, addr))
        return false;
    const OwnedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid())
        return false;
    // Bounds both the connect (a full backlog) and the write.
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        return false;
    QByteArray bytes = text;
    bytes.append('\0');
    return SendAll(fd.get(), bytes);
}

SingleInstance::RequestResult SingleInstance::SendRequest(const QStringList& arguments, int* exitCode,
                                                          QString* text) {
    const QString path = SocketPath();
    sockaddr_un addr{};
    if (path.isEmpty() || !SocketAddress(path, addr))
        return RequestResult::NoInstance;
    // The lock is taken before the socket listens: a program just starting gets a moment.
    OwnedFd fd;
    for (int attempt = 0;; ++attempt) {
        fd = OwnedFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.Valid())
            return RequestResult::NoInstance;
        timeval limit{2, 0};
        ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
            break;
        if (attempt + 1 >= kConnectTries)
            return RequestResult::NoInstance;
        ::usleep(100 * 1000);
    }
    if (!SendAll(fd.get(), EncodeRequest(arguments)))
        return RequestResult::Broken;
    FrameReader reader(kReplyMagic, kMaxReplyPayload);
    char bytes[4096];
    while (reader.Current() == FrameReader::State::NeedMore) {
        const ssize_t n = ::recv(fd.get(), bytes, sizeof bytes, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return RequestResult::Broken;
        reader.Feed(QByteArray(bytes, n));
    }
    if (reader.Current() != FrameReader::State::Complete)
        return RequestResult::Broken;
    const std::optional<Reply> reply = DecodeReplyPayload(reader.Payload());
    if (!reply)
        return RequestResult::Broken;
    if (exitCode)
        *exitCode = reply->ExitCode;
    if (text)
        *text = reply->Text;
    return RequestResult::Answered;
}

// One connection that has not yet said its message, or waits for the answer to its request.
struct SingleInstance::Client {
    OwnedFd fd;
    QSocketNotifier* notifier = nullptr;
    QTimer* timeout = nullptr;
    QByteArray buffer;
    std::optional<FrameReader> request;
    quint64 id = 0; // non-zero while its request runs
};

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Listen() {
    const QString path = SocketPath();
    sockaddr_un addr{};
    if (path.isEmpty() || !SocketAddress(path, addr))
        return false;
    auto fd = std::make_unique<OwnedFd>(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd->Valid())
        return false;
    // We hold the lock, so a socket file left here belongs to a process that died.
    ::unlink(addr.sun_path);
    if (::bind(fd->get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        return false;
    // The folder is the user's own already (RuntimeFolder); the socket is too, so that
    // nobody else could connect even through a folder opened up later.
    ::chmod(addr.sun_path, 0600);
    if (::listen(fd->get(), 16) != 0)
        return false;
    listener_ = std::move(fd);
    notifier_ = new QSocketNotifier(listener_->get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::OnNewConnection() {
    for (;;) {
        OwnedFd fd(::accept4(listener_->get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.Valid())
            return; // EAGAIN: all taken; anything else: the notifier tells us again
        Client& c = clients_.emplace_back();
        c.fd = std::move(fd);
        c.notifier = new QSocketNotifier(c.fd.get(), QSocketNotifier::Read, this);
        connect(c.notifier, &QSocketNotifier::activated, this, [this, &c] { OnReadable(c); });
        // Never wait on a client: one that says nothing in time is cut off.
        c.timeout = new QTimer(this);
        c.timeout->setSingleShot(true);
        connect(c.timeout, &QTimer::timeout, this, [this, &c] { Drop(c); });
        c.timeout->start(kClientTimeoutMs);
    }
}

void SingleInstance::OnReadable(Client& c) {
    char bytes[4096];
    const size_t room = c.request ? sizeof bytes : size_t(kMaxMessage + 1 - c.buffer.size());
    const ssize_t n = ::read(c.fd.get(), bytes, room);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) { // gone before the whole message, or broken
        Drop(c);
        return;
    }
    if (!c.request && c.buffer.isEmpty() && bytes[0] == kRequestMagic[0])
        c.request.emplace(kRequestMagic, kMaxRequestPayload);
    if (c.request) {
        if (c.request->Feed(QByteArray(bytes, n)) == FrameReader::State::NeedMore)
            return;
        const std::optional<QStringList> arguments = c.request->Current() == FrameReader::State::Complete
                                                         ? DecodeRequestPayload(c.request->Payload())
                                                         : std::nullopt;
        if (!arguments) {
            Drop(c); // oversized, malformed or trailing bytes: cut off
            return;
        }
        // It waits now for as long as its capture runs; it has nothing more to say.
        c.notifier->setEnabled(false);
        c.timeout->stop();
        c.id = nextRequest_++;
        emit requestReceived(c.id, *arguments);
        return;
    }
    c.buffer.append(bytes, n);
    if (c.buffer.size() > kMaxMessage || !ShowMeMessage().startsWith(c.buffer)) {
        Drop(c); // oversized or foreign: cut off
        return;
    }
    if (c.buffer.size() == kMaxMessage) {
        const QByteArray text = c.buffer.left(kMaxMessage - 1);
        Drop(c);
        emit messageReceived(text);
    }
}

void SingleInstance::Answer(quint64 id, int exitCode, const QString& text) {
    if (id == 0)
        return;
    for (Client& c : clients_)
        if (c.id == id) {
            // Small enough for the socket's buffer; a caller that has gone misses it.
            SendAll(c.fd.get(), EncodeReply(exitCode, text));
            Drop(c);
            return;
        }
}

void SingleInstance::Drop(Client& c) {
    // Called from the client's own notifier or timer: those go once control is back in the loop.
    c.notifier->setEnabled(false);
    c.notifier->deleteLater();
    c.timeout->stop();
    c.timeout->deleteLater();
    clients_.remove_if([&c](const Client& x) { return &x == &c; });
}

} // namespace zc

#include "platform/desktop/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zc {
namespace {

constexpr int kMaxMessage = 8;         // "Show Me" + NUL
constexpr int kClientTimeoutMs = 2000; // a silent or partial client is dropped after this

bool IsPrivateDir(const QString& path) {
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if (::lstat(p.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString SingleInstance::RuntimeFolder() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && IsPrivateDir(xdg))
        return xdg;
    const QString fallback = QStringLiteral("/tmp/zembrite-capture-%1").arg(::getuid());
    const QByteArray p = QFile::encodeName(fallback);
    ::mkdir(p.constData(), 0700);
    if (IsPrivateDir(fallback))
        return fallback;
    return {};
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
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray bytes = text;
    bytes.append('\0');
    socket.write(bytes);
    const bool ok = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(100);
    return ok;
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}
SingleInstance::~SingleInstance() = default;

bool SingleInstance::Listen() {
    const QString path = SocketPath();
    if (path.isEmpty())
        return false;
    // We hold the lock, so a socket file left here belongs to a process that died.
    QLocalServer::removeServer(path);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path))
        return false;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setReadBufferSize(kMaxMessage + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Never wait on a client: one that says nothing in time is cut off.
        QTimer::singleShot(kClientTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void SingleInstance::OnReadyRead(QLocalSocket* socket) {
    QByteArray buffer = socket->property("zcBuffer").toByteArray();
    buffer += socket->read(kMaxMessage + 1 - buffer.size());
    if (buffer.size() > kMaxMessage || !ShowMeMessage().startsWith(buffer)) {
        socket->abort(); // oversized or foreign: drop the connection
        return;
    }
    if (buffer.size() == kMaxMessage) {
        socket->setProperty("zcBuffer", QByteArray());
        socket->disconnectFromServer();
        emit messageReceived(buffer.left(kMaxMessage - 1));
        return;
    }
    socket->setProperty("zcBuffer", buffer);
}

} // namespace zc

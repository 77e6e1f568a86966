#pragma once
// One process per user. The first process holds an exclusive lock on "Grablet.lock" and
// listens on the local socket "Grablet", both in the user's runtime folder (owner-only).
// A later process finds the lock taken, sends the bytes "Show Me" + NUL and exits.
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace zc {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // The runtime folder: $XDG_RUNTIME_DIR when usable, else a private folder under /tmp.
    static QString RuntimeFolder();
    static QString SocketPath();

    // Takes the lock. False when another process of this user holds it.
    static bool TryAcquire(int* lockFd);
    // Sends "Show Me" + NUL to the running instance; waits at most `timeoutMs`.
    // Returns whether the bytes were delivered. Needs no application object.
    static bool SendToRunningInstance(const QByteArray& text, int timeoutMs = 1000);

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts listening; call while holding the lock.
    bool Listen();

    // The exact message that counts; anything else is dropped.
    static QByteArray ShowMeMessage() { return QByteArray("Show Me", 8); }

  signals:
    void messageReceived(const QByteArray& text);

  private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    QLocalServer* server_ = nullptr;
};

} // namespace zc

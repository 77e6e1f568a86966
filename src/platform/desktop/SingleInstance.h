#pragma once
// One process per user. The first process holds an exclusive lock on "Grablet.lock" and
// listens on the local socket "Grablet", both in the user's runtime folder (owner-only).
// A later process finds the lock taken, sends the bytes "Show Me" + NUL and exits, or sends
// a capture request (InstanceMessage.h) and waits on the same connection for its answer.
// Plain sockets: Qt Network, and the proxy and Kerberos libraries under it, would cost the
// idle tray over a megabyte for one eight-byte message.
#include <QObject>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>

class QSocketNotifier;

namespace zc {

struct OwnedFd;

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // The runtime folder: $XDG_RUNTIME_DIR when usable, else FallbackFolder() when it is
    // the user's own and owner-only; empty (single instance off, logged) otherwise.
    static QString RuntimeFolder();
    // "zembrite-capture-<uid>" in the user's cache folder; empty without a home.
    static QString FallbackFolder();
    static QString SocketPath();

    // Takes the lock. False when another process of this user holds it.
    static bool TryAcquire(int* lockFd);
    // Sends "Show Me" + NUL to the running instance; waits at most `timeoutMs`.
    // Returns whether the bytes were delivered. Needs no application object.
    static bool SendToRunningInstance(const QByteArray& text, int timeoutMs = 1000);

    enum class RequestResult {
        Answered,
        NoInstance, // nobody listens (yet)
        Broken,     // the running program hung up or answered nonsense
    };
    // Sends a capture request and waits for the answer as long as the connection lasts:
    // an interactive capture takes as long as the user does. Needs no application object.
    static RequestResult SendRequest(const QStringList& arguments, int* exitCode, QString* text);

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts listening; call while holding the lock.
    bool Listen();

    // The exact message that counts; anything else is dropped.
    static QByteArray ShowMeMessage() { return QByteArray("Show Me", 8); }

    // Answers the request `id` and closes its connection; an unknown id is ignored.
    void Answer(quint64 id, int exitCode, const QString& text);

  signals:
    void messageReceived(const QByteArray& text);
    // A well-formed capture request; answer it with Answer(id, ...), exactly once.
    void requestReceived(quint64 id, const QStringList& arguments);

  private:
    struct Client;
    void OnNewConnection();
    void OnReadable(Client& client);
    void Drop(Client& client);
    std::unique_ptr<OwnedFd> listener_;
    QSocketNotifier* notifier_ = nullptr;
    std::list<Client> clients_;
    quint64 nextRequest_ = 1;
};

} // namespace zc

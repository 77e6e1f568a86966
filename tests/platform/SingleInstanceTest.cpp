// The running instance's socket: what it accepts as "Show Me", however the bytes arrive,
// and what it cuts off. Runs without a display; the whole program is in ProgramTest (x11).
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/InstanceMessage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

namespace zc {
namespace {

// Spins this thread's event loop, so socket handlers living here can run, until done returns true
// or ms milliseconds pass; returns false on timeout. Short processEvents slices plus a 2 ms sleep
// keep it from busy-spinning.
bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// A client socket of our own, to send any bytes in any pieces.
struct RawClient {
    // Created in the member initialiser, before the constructor body connects it; if creation
    // fails, fd is -1 and connect leaves connected false.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    explicit RawClient(const QString& path) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        // Copying at most sizeof − 1 bytes into the value-initialised address keeps sun_path
        // NUL-terminated, even when the path is too long.
        std::strncpy(addr.sun_path, p.constData(), sizeof addr.sun_path - 1);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawClient() { ::close(fd); }
    void Send(const QByteArray& bytes) const {
        // Asserts that the whole piece went out in one send; MSG_NOSIGNAL makes writing to a
        // closed peer return an error instead of raising SIGPIPE.
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), bytes.size());
    }
    // Half-close: the server sees end of stream while this side can still read the server's
    // hang-up.
    void Close() const { ::shutdown(fd, SHUT_WR); }
    // True once the other end has closed the connection.
    bool CutOff() const {
        char c;
        // recv returns 0 only on an orderly close by the peer. With MSG_DONTWAIT, "nothing yet"
        // returns -1 and a received byte returns 1, and both count as still connected.
        return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
    }
    bool connected = false;
};

class SingleInstanceTest : public testing::Test {
  protected:
    // The socket notifiers need a Qt application object. It is created once for the whole process
    // and never deleted, and argc and argv are static because QCoreApplication keeps referring to
    // them.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "zc-test";
        static char* argv[] = {arg0, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A fresh owner-only runtime folder per test gives each test its own socket path, so none
        // of them meets a running program's socket.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        ASSERT_TRUE(instance.Listen());
        QObject::connect(&instance, &SingleInstance::messageReceived,
                         [this](const QByteArray& text) { received << text; });
    }
    QTemporaryDir dir; // owner-only, as a runtime folder must be
    SingleInstance instance;
    QList<QByteArray> received;
};

TEST_F(SingleInstanceTest, TheMessageCountsHoweverItIsSplit) {
    // The length 8 includes the trailing NUL of the literal. The signal delivers only the seven
    // letters, as the comparison with the 7-byte "Show Me" shows.
    const QByteArray message("Show Me", 8);
    const std::vector<std::vector<QByteArray>> splits = {
        {message},
        {"Show", QByteArray(" Me", 4)},
        {"S", "h", "o", "w", " ", "M", "e", QByteArray(1, '\0')},
    };
    // Each split is sent in turn: whole, in two pieces, and one byte at a time. processEvents
    // between sends lets the server read each piece on its own, which exercises its buffering
    // across reads.
    for (const auto& pieces : splits) {
        received.clear();
        RawClient client(SingleInstance::SocketPath());
        ASSERT_TRUE(client.connected);
        for (const QByteArray& piece : pieces) {
            client.Send(piece);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_TRUE(WaitFor([&] { return !received.isEmpty(); })) << pieces.size() << " pieces";
        EXPECT_EQ(received, QList<QByteArray>{"Show Me"});
        // After one complete message the server closes the connection.
        EXPECT_TRUE(WaitFor([&] { return client.CutOff(); })) << "the server hangs up after the message";
    }
}

// A foreign text, the message with one extra byte, or a message that stops short before a
// half-close: each must make the server hang up without emitting anything.
TEST_F(SingleInstanceTest, ForeignOrIncompleteMessagesAreCutOffUnheard) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool closeAfter;
    } cases[] = {
        {"foreign", "hello there!", false},
        {"one byte too many", QByteArray("Show Me\0!", 9), false},
        {"no NUL, then gone", "Show Me", true},
        {"a prefix, then gone", "Sho", true},
    };
    for (const Case& c : cases) {
        received.clear();
        RawClient client(SingleInstance::SocketPath());
        ASSERT_TRUE(client.connected) << c.name;
        client.Send(c.bytes);
        if (c.closeAfter)
            client.Close();
        EXPECT_TRUE(WaitFor([&] { return client.CutOff(); })) << c.name;
        // One more pass after the hang-up, so that a signal emitted in the same turn would still
        // be caught before the check.
        QCoreApplication::processEvents();
        EXPECT_TRUE(received.isEmpty()) << c.name;
    }
}

// A client that sends a prefix and then stalls must not hold up a second client. The stalled
// client is closed only by the server's timeout, which the 5000 ms wait allows for.
TEST_F(SingleInstanceTest, ASilentClientIsCutOffAndBlocksNobody) {
    RawClient silent(SingleInstance::SocketPath());
    ASSERT_TRUE(silent.connected);
    silent.Send("Show"); // and nothing more
    QCoreApplication::processEvents();
    // Sent from another thread: SendToRunningInstance blocks, and our loop must answer it.
    bool sent = false;
    // SendToRunningInstance blocks until the server answers, and the server runs on this thread's
    // event loop, so the call runs on another thread while WaitFor pumps events here.
    QThread* sender = QThread::create([&] { sent = SingleInstance::SendToRunningInstance("Show Me"); });
    sender->start();
    EXPECT_TRUE(WaitFor([&] { return !received.isEmpty(); }));
    sender->wait();
    delete sender;
    EXPECT_TRUE(sent);
    EXPECT_EQ(received, QList<QByteArray>{"Show Me"});
    // The stalled client is still open right after the other client was served, so its hang-up
    // comes from the timeout and not from another client's arrival.
    EXPECT_FALSE(silent.CutOff());
    EXPECT_TRUE(WaitFor([&] { return silent.CutOff(); }, 5000)) << "still connected after the timeout";
}

// A capture request goes in, its answer comes back on the same connection; the request is
// heard once, whole, and "Show Me" keeps working beside it.
TEST_F(SingleInstanceTest, ARequestIsHeardAndAnsweredOnItsConnection) {
    QList<QStringList> requests;
    QObject::connect(&instance, &SingleInstance::requestReceived, [&](quint64 id, const QStringList& args) {
        requests << args;
        // Answers synchronously inside the signal, using the id, with exit code 4 and a text;
        // SendRequest must get both back on the same connection.
        instance.Answer(id, 4, QStringLiteral("无法写入文件: /只读/a b.png"));
    });
    // Spaces, quotes and a $(…) sequence must arrive unchanged as separate list entries.
    const QStringList args{"--capture", "region:10,20,300,200", "--to", "file:/tmp/a \"b\" $(x).png"};
    int code = -1;
    QString text;
    SingleInstance::RequestResult result = SingleInstance::RequestResult::Broken;
    QThread* sender = QThread::create([&] { result = SingleInstance::SendRequest(args, &code, &text); });
    sender->start();
    // WaitFor pumps the loop so the server can read and answer the request; the wait afterwards
    // only joins a thread that has already finished.
    EXPECT_TRUE(WaitFor([&] { return sender->isFinished(); }));
    sender->wait();
    delete sender;
    EXPECT_EQ(result, SingleInstance::RequestResult::Answered);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(text, QStringLiteral("无法写入文件: /只读/a b.png"));
    EXPECT_EQ(requests, QList<QStringList>{args});

    // Split anyhow, it still counts.
    const QByteArray frame = EncodeRequest({"--capture", "full"});
    RawClient client(SingleInstance::SocketPath());
    // Sends the encoded frame three bytes at a time, so the header and the field boundaries fall
    // across separate reads.
    for (qsizetype at = 0; at < frame.size(); at += 3) {
        client.Send(frame.mid(at, 3));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_TRUE(WaitFor([&] { return requests.size() == 2; }));
    // The handler above answers this request too, and the server then closes the connection.
    EXPECT_TRUE(WaitFor([&] { return client.CutOff(); })) << "answered and closed";
    EXPECT_TRUE(SingleInstance::SendToRunningInstance("Show Me"));
    EXPECT_TRUE(WaitFor([&] { return received == QList<QByteArray>{"Show Me"}; }));
}

TEST_F(SingleInstanceTest, MalformedOrOversizedRequestsAreCutOffUnheard) {
    int heard = 0;
    QObject::connect(&instance, &SingleInstance::requestReceived,
                     [&](quint64, const QStringList&) { ++heard; });
    // Builds the four-byte magic followed by the payload length as a big-endian 32-bit number,
    // high byte first; for example, header(8) appends bytes 0, 0, 0, 8.
    const auto header = [](quint32 length) {
        QByteArray h("ZCRQ");
        for (int shift : {24, 16, 8, 0})
            h.append(char(length >> shift));
        return h;
    };
    // A valid frame with one extra byte after it: the whole connection must be rejected rather
    // than the frame answered.
    QByteArray trailing = EncodeRequest({"--capture", "full"});
    trailing.append('x');
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"wrong magic", "ZCRX\0\0\0\0"},
        {"length over the limit", header(kMaxRequestPayload + 1)},
        {"huge length", header(0xffffffffu)},
        {"oversized body", header(kMaxRequestPayload + 1) + QByteArray(kMaxRequestPayload + 1, 'a')},
        {"field longer than the body", header(8) + QByteArray("\0\0\0\x09"
                                                              "abcd",
                                                              8)},
        {"not UTF-8", header(6) + QByteArray("\0\0\0\x02"
                                             "\xff\xfe",
                                             6)},
        {"empty", header(0)},
        {"bytes after the frame", trailing},
    };
    // Covers a bad magic, lengths over kMaxRequestPayload, a field whose stated length of 9
    // exceeds the 4 bytes left in an 8-byte body, a field that is not UTF-8, an empty payload, and
    // trailing bytes. Each must end in a hang-up with no request emitted.
    for (const Case& c : cases) {
        RawClient client(SingleInstance::SocketPath());
        ASSERT_TRUE(client.connected) << c.name;
        ::send(client.fd, c.bytes.constData(), size_t(c.bytes.size()), MSG_NOSIGNAL);
        EXPECT_TRUE(WaitFor([&] { return client.CutOff(); })) << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(heard, 0) << c.name;
    }
    // A request cut short is dropped after the usual time.
    RawClient partial(SingleInstance::SocketPath());
    // The first ten bytes hold the eight-byte header and two bytes of body, so the frame is never
    // complete; it must be dropped on the timeout without being heard.
    partial.Send(EncodeRequest({"--capture", "full"}).left(10));
    EXPECT_TRUE(WaitFor([&] { return partial.CutOff(); }, 5000));
    EXPECT_EQ(heard, 0);
}

// A 120-character folder name makes the socket path longer than sun_path can hold, so both Listen
// and the sender must return false.
TEST(SingleInstanceNoSocket, APathTooLongForASocketFailsCleanly) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString deep = base.path() + QLatin1Char('/') + QString(120, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    // Owner-only, so RuntimeFolder accepts the folder (the next assert checks this) and the
    // failure comes from the path length alone.
    QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
    ASSERT_EQ(SingleInstance::RuntimeFolder(), deep);
    SingleInstance instance;
    EXPECT_FALSE(instance.Listen());
    EXPECT_FALSE(SingleInstance::SendToRunningInstance("Show Me", 100));
}

// Without a runtime folder the instance falls back to a folder of the user's own in the
// cache folder. A squatter cannot turn it off: not with the old fixed name under /tmp, and a
// folder in the cache that belongs to someone else is refused, never used.
class SingleInstanceFallback : public testing::Test {
  protected:
    // Unsets XDG_RUNTIME_DIR and points XDG_CACHE_HOME at a temporary folder, saving both values
    // for TearDown to put back.
    void SetUp() override {
        ASSERT_TRUE(cache.isValid());
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        savedCache = qgetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    }
    void TearDown() override {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("XDG_CACHE_HOME", savedCache);
        if (!squat.isEmpty())
            QDir(squat).removeRecursively();
    }
    // Makes `path` a folder that belongs to another user (needs root), or one of ours opened
    // to everybody otherwise.
    static bool MakeForeign(const QString& path) {
        const QByteArray p = QFile::encodeName(path);
        // mkdir's mode is reduced by the umask, which is why chmod sets 0777 again. A non-root
        // caller succeeds once mkdir has worked; as root, success also requires the chown to
        // another user id.
        if (::mkdir(p.constData(), 0777) != 0)
            return false;
        ::chmod(p.constData(), 0777);
        return ::geteuid() != 0 || ::chown(p.constData(), 65534, 65534) == 0;
    }
    QTemporaryDir cache;
    QByteArray savedRuntime, savedCache;
    QString squat;
};

TEST_F(SingleInstanceFallback, APrivateFolderInTheCacheCarriesTheInstance) {
    // Someone made the old fixed-name folder first (only when it is free: never touch a real one).
    const QString old = QStringLiteral("/tmp/zembrite-capture-%1").arg(::getuid());
    // Squats the old path only when nothing exists there, and records it so TearDown removes it.
    if (!QFileInfo::exists(old) && MakeForeign(old))
        squat = old;

    const QString folder = SingleInstance::RuntimeFolder();
    EXPECT_EQ(folder, cache.path() + QStringLiteral("/zembrite-capture-%1").arg(::getuid()));
    // 0x0077 covers all of Qt's group and other permission bits, and none of them may be set.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << "owner-only";

    static int argc = 1;
    static char arg0[] = "zc-test";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    SingleInstance instance;
    ASSERT_TRUE(instance.Listen());
    QList<QByteArray> received;
    QObject::connect(&instance, &SingleInstance::messageReceived,
                     [&received](const QByteArray& text) { received << text; });
    // chopped(1) drops the message's last byte, which passes the same text form the other tests
    // give to SendToRunningInstance.
    ASSERT_TRUE(SingleInstance::SendToRunningInstance(SingleInstance::ShowMeMessage().chopped(1)));
    EXPECT_TRUE(WaitFor([&] { return !received.isEmpty(); }));
}

// As root the folder belongs to another user, so RuntimeFolder returns empty and TryAcquire
// succeeds without a descriptor, meaning the program runs on its own. As a normal user the
// world-open folder is ours, and it is tightened back to owner-only.
TEST_F(SingleInstanceFallback, OursButOpenIsClosedAgainForeignIsRefused) {
    const QString folder = SingleInstance::FallbackFolder();
    ASSERT_TRUE(MakeForeign(folder));
    if (::geteuid() == 0) {
        // Another user's folder: never used; the program runs on its own.
        EXPECT_EQ(SingleInstance::RuntimeFolder(), QString());
        int fd = -1;
        EXPECT_TRUE(SingleInstance::TryAcquire(&fd));
        EXPECT_EQ(fd, -1);
    } else {
        EXPECT_EQ(SingleInstance::RuntimeFolder(), folder);
        EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);
    }
}

} // namespace
} // namespace zc

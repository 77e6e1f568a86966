#pragma once
// Helpers of the X11 tests: waiting for a condition with a timeout, and driving the
// fixture program that opens windows of known contents.
#include "platform/PlatformApi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <cstdint>
#include <functional>
#include <optional>

namespace zc::test {

// Processes events until `done` holds or the time is up; returns `done()`.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// Waits until the display's clock has moved on from now. An overlay drops the input stamped
// up to the moment it was activated; input sent within that same millisecond (a test can
// click that fast, a user cannot) would be dropped with it.
inline bool WaitForNextServerTick(platform::IPlatform& pf) {
    const std::optional<std::uint32_t> now = pf.ServerTime();
    return !now || WaitUntil([&] {
        const std::optional<std::uint32_t> later = pf.ServerTime();
        return !later || *later != *now;
    });
}

// The fixture program; each argument opens one window (see FixtureWindows.cpp).
class FixtureApp {
  public:
    struct Ids {
        std::uint64_t window = 0;
        std::uint64_t child = 0;
    };

    explicit FixtureApp(const QStringList& windows) {
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start(QStringLiteral(ZC_FIXTURE_APP), windows);
        QByteArray out;
        ready_ = WaitUntil(
                     [&] {
                         out += proc_.readAllStandardOutput();
                         return out.contains("ready\n") || proc_.state() == QProcess::NotRunning;
                     },
                     15000) &&
                 out.contains("ready\n");
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() >= 3)
                ids_[f[1].toInt()] = {f[2].toULongLong(), f.size() >= 4 ? f[3].toULongLong() : 0};
        }
    }
    ~FixtureApp() { Close(); }
    // Ends the program (its windows close); waits for it.
    void Close() {
        if (proc_.state() == QProcess::NotRunning)
            return;
        proc_.closeWriteChannel();
        if (!proc_.waitForFinished(3000)) {
            proc_.kill();
            proc_.waitForFinished(3000);
        }
    }
    bool Ready() const { return ready_; }
    Ids operator[](int index) const { return ids_.value(index); }

  private:
    QProcess proc_;
    bool ready_ = false;
    QMap<int, Ids> ids_;
};

} // namespace zc::test

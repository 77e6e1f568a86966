// Desktop notifications after a capture, against a notification service of our own on a
// private session bus: one notification with its summary and picture per delivery out of
// sight, none when the setting is off, and a capture that completes without any service.
#include "app/FakeNotifications.h"
#include "app/PanelFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace zc;
using namespace zc::fixtures;

namespace {

bool WaitFor(const std::function<bool()>& done) {
    const QDeadlineTimer limit(10000);
    while (!done() && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

class Notification : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        PanelFixture::EnsureApp();
        bus = new QProcess;
        bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus->waitForStarted(5000)) << "dbus-daemon (package dbus-daemon) is needed";
        ASSERT_TRUE(WaitFor([] { return bus->canReadLine(); }));
        const QByteArray address = bus->readLine().trimmed();
        // Before anything in this process asks for the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        service = new QDBusConnection(QDBusConnection::connectToBus(QString::fromUtf8(address), "fake"));
        ASSERT_TRUE(service->isConnected());
    }
    static void TearDownTestSuite() {
        delete service;
        bus->kill();
        bus->waitForFinished();
        delete bus;
    }
    void Register(FakeNotifications& fake) {
        ASSERT_TRUE(service->registerObject("/org/freedesktop/Notifications", &fake,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service->registerService("org.freedesktop.Notifications"));
    }
    void Unregister() {
        service->unregisterService("org.freedesktop.Notifications");
        service->unregisterObject("/org/freedesktop/Notifications");
    }
    // A full-screen capture to the clipboard through the real notifier.
    static void CaptureToClipboard(PanelFixture& f, bool notify) {
        f.Store([notify](TProgramSettings& s) {
            s.CaptureDestination = 1;
            s.ShowNotification = notify;
        });
        auto env = f.Env();
        env.Notify = nullptr;
        TMainPanel panel(env);
        panel.RunCaptureCommand(CaptureCommand::FullScreen);
        EXPECT_EQ(f.clipboardSets, 1);
    }
    static inline QProcess* bus = nullptr;
    static inline QDBusConnection* service = nullptr;
};

TEST_F(Notification, OnePerCaptureWithItsPictureAndNoneWhenSwitchedOff) {
    FakeNotifications fake;
    Register(fake);
    {
        PanelFixture off;
        CaptureToClipboard(off, false);
    }
    PanelFixture on;
    CaptureToClipboard(on, true);
    // Messages on one connection arrive in order: had the first capture sent one, it would be here.
    ASSERT_TRUE(WaitFor([&] { return !fake.got.empty(); }));
    ASSERT_EQ(fake.got.size(), 1u);
    EXPECT_EQ(fake.got[0].summary, QStringLiteral("已复制到剪贴板"));
    const QSize screen = on.clipboard.size();
    EXPECT_TRUE(fake.got[0].body.contains(QString::number(screen.width())));
    EXPECT_FALSE(fake.got[0].image.isEmpty());
    EXPECT_LE(std::max(fake.got[0].image.width(), fake.got[0].image.height()),
              DesktopNotifier::kThumbnailSide);
    Unregister();
}

TEST_F(Notification, WithoutAServiceTheCaptureStillArrives) {
    PanelFixture f;
    CaptureToClipboard(f, true);
    EXPECT_FALSE(f.clipboard.isNull());
    EXPECT_TRUE(f.messages.isEmpty());
    EXPECT_TRUE(f.errors.isEmpty());
    // The refused call comes back later; the program takes it quietly.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

} // namespace

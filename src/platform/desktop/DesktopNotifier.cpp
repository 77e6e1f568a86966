/*
 * Shows desktop notifications through the freedesktop Notifications service on the session D-Bus,
 * sending each one without waiting. The first Show that finds a bus subscribes to the service's
 * ActionInvoked and NotificationClosed signals. When the asynchronous Notify reply brings the
 * server's id, any file or folder to open is stored under that id. An action later opens the
 * matching path through OpenPath, and closing the notification forgets the entry. A picture
 * travels as the spec's image-data hint, marshalled here as raw RGB888 rows.
 */
#include "platform/desktop/DesktopNotifier.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QUrl>

namespace {

// At QtWarningMsg the qCInfo lines below stay silent unless logging rules enable info for
// "zc.notify".
Q_LOGGING_CATEGORY(lcNotify, "zc.notify", QtWarningMsg)

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The "image-data" hint: width, height, row stride, alpha, bits per sample, channels, bytes.
struct NoticeImage {
    QImage rgb; // Format_RGB888
};

// Rows are copied whole, padding included, and the stride sent is bytesPerLine, so the receiver
// skips that padding. For example, 101 px wide gives 303 bytes of pixels but 304 per line, so the
// data is 304 × height bytes.
QDBusArgument& operator<<(QDBusArgument& a, const NoticeImage& n) {
    const QImage& i = n.rgb;
    QByteArray bytes;
    bytes.reserve(qsizetype(i.bytesPerLine()) * i.height());
    for (int y = 0; y < i.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(i.constScanLine(y)), i.bytesPerLine());
    a.beginStructure();
    a << i.width() << i.height() << int(i.bytesPerLine()) << false << 8 << 3 << bytes;
    a.endStructure();
    return a;
}

// qDBusRegisterMetaType needs both operators; this one reads nothing.
const QDBusArgument& operator>>(const QDBusArgument& a, NoticeImage&) {
    return a; // only ever sent
}

} // namespace

// Lets QVariant::fromValue hold the image for the hints map.
Q_DECLARE_METATYPE(NoticeImage)

namespace zc {

DesktopNotifier& DesktopNotifier::Instance() {
    static DesktopNotifier* notifier = new DesktopNotifier; // lives as long as the bus connection
    return *notifier;
}

DesktopNotifier::DesktopNotifier() {
    // Must run before any Show, so the hint inside the QVariantMap can be marshalled.
    qDBusRegisterMetaType<NoticeImage>();
    OpenPath = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

void DesktopNotifier::Show(const DesktopNotice& notice) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcNotify, "no session bus: no notification");
        return;
    }
    // Subscribes once, so each signal reaches the slots only once.
    if (!listening_) {
        bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                    SLOT(OnActionInvoked(uint, QString)));
        bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                    SLOT(OnClosed(uint, uint)));
        listening_ = true;
    }
    // Actions alternate key and label; "default" is the key servers commonly use for a click on
    // the notification itself.
    QStringList actions;
    if (!notice.file.isEmpty())
        actions << QStringLiteral("default") << QStringLiteral("打开");
    if (!notice.folder.isEmpty())
        actions << QStringLiteral("folder") << QStringLiteral("打开文件夹");
    QVariantMap hints;
    if (!notice.picture.isNull()) {
        // Example: 1920×1080 becomes 256×144; 200×100 is sent unscaled.
        const QImage small =
            notice.picture.width() > kThumbnailSide || notice.picture.height() > kThumbnailSide
                ? notice.picture.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                                        Qt::SmoothTransformation)
                : notice.picture;
        hints.insert(QStringLiteral("image-data"),
                     QVariant::fromValue(NoticeImage{small.convertToFormat(QImage::Format_RGB888)}));
    }
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("example.zembrite.Capture"));
    hints.insert(QStringLiteral("category"), QStringLiteral("transfer.complete"));
    // Replaces id 0 asks for a new notification; timeout -1 leaves expiry to the server.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    call << QStringLiteral("Zembrite Capture") << uint(0) << QStringLiteral("zembrite-capture")
         << notice.summary << notice.body << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    // Copied by value, because `notice` is gone when the reply arrives.
    const Targets targets{notice.file, notice.folder};
    // Only a successful reply gives the id; notices with nothing to open are not stored.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, targets](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            qCInfo(lcNotify, "no notification: %s", qUtf8Printable(reply.error().message()));
        else if (!targets.file.isEmpty() || !targets.folder.isEmpty())
            targets_.insert(reply.value(), targets);
        w->deleteLater();
    });
}

// The subscription hears every program's notifications, so unknown ids are ignored. "folder" picks
// the folder; any other key, "default" included, picks the file.
void DesktopNotifier::OnActionInvoked(uint id, const QString& action) {
    const auto it = targets_.constFind(id);
    if (it == targets_.constEnd() || !OpenPath)
        return; // another program's notification
    const QString path = action == QLatin1String("folder") ? it->folder : it->file;
    if (!path.isEmpty())
        OpenPath(path);
}

// Keeps targets_ from growing; the close reason is unused.
void DesktopNotifier::OnClosed(uint id, uint) {
    targets_.remove(id);
}

} // namespace zc

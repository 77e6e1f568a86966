#pragma once
// A notification service of our own for the tests: it records what it is asked to show.
#include <QDBusArgument>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace zc::fixtures {

struct Received {
    QString summary, body;
    QSize image;
};

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    std::vector<Received> got;
  public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int) {
        Received r{summary, body, {}};
        if (hints.contains(QStringLiteral("image-data"))) {
            const QDBusArgument arg = hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
            // The whole structure is read: one left open keeps its reader alive.
            int w = 0, h = 0, stride = 0, bits = 0, channels = 0;
            bool alpha = false;
            QByteArray bytes;
            arg.beginStructure();
            arg >> w >> h >> stride >> alpha >> bits >> channels >> bytes;
            arg.endStructure();
            r.image = QSize(w, h);
        }
        got.push_back(r);
        return uint(got.size());
    }
};

} // namespace zc::fixtures

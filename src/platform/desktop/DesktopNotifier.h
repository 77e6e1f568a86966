#pragma once
// A desktop notification after a capture went somewhere the user cannot see (the clipboard,
// a file, the printer), through the freedesktop notification service on the session bus.
// No bus, no service, a service that answers nothing: no notification and no error.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

namespace zc {

struct DesktopNotice {
    QString summary; // what happened: "已复制到剪贴板"
    QString body;    // the file's name, the picture's size
    QImage picture;  // shown as a thumbnail
    QString file;    // the default action opens it (empty: no actions)
    QString folder;  // the "打开文件夹" action opens it
};

class DesktopNotifier : public QObject {
    Q_OBJECT
  public:
    static DesktopNotifier& Instance();

    // Sends without waiting for the answer.
    void Show(const DesktopNotice& notice);
    // Opens a file or folder for an action; the desktop's default handler unless replaced.
    std::function<void(const QString& path)> OpenPath;

    // The thumbnail's longest side.
    static constexpr int kThumbnailSide = 256;

  private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

  private:
    DesktopNotifier();
    bool listening_ = false;
    struct Targets {
        QString file, folder;
    };
    QHash<uint, Targets> targets_;
};

} // namespace zc

// Program entry: one process per user, then the capture panel and its event loop.
#include "app/CaptureForms.h"
#include "app/Translations.h"
#include "app/UMainPanel.h"
#include "app/ZApplication.h"
#include "platform/desktop/SignalWatcher.h"
#include "platform/desktop/SingleInstance.h"
#include "util/ProgramFiles.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    // The one-instance rule comes before anything that needs a display, so a second
    // start is quick and works even while the first sits in a modal dialog.
    int lockFd = -1;
    if (!zc::SingleInstance::TryAcquire(&lockFd)) {
        zc::SingleInstance::SendToRunningInstance(QByteArrayLiteral("Show Me"));
        return 0;
    }

    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    zc::ZApplication app(argc, argv);
    // The name only: a display name would be appended to every window's title.
    QCoreApplication::setApplicationName(QStringLiteral("Zembrite Capture"));
    zc::InstallQtChineseTranslations(app);
    zc::LogProgramFiles(QCoreApplication::applicationDirPath());
    QGuiApplication::setQuitOnLastWindowClosed(false);

    zc::SingleInstance instance;
    instance.Listen();

    zc::RegisterCaptureForms();
    zc::TMainPanel panel(zc::DefaultPanelEnvironment());
    QObject::connect(&instance, &zc::SingleInstance::messageReceived, &panel,
                     [&panel](const QByteArray& text) { panel.OnInstanceMessage(text); });

    // The session manager's request, SIGTERM and SIGHUP all mean the session is ending.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &panel, [&panel] { panel.OnEndSession(); });
    zc::SignalWatcher signalWatcher;
    signalWatcher.Install();
    QObject::connect(&signalWatcher, &zc::SignalWatcher::endSession, &panel, [&panel] {
        panel.OnEndSession();
        QCoreApplication::quit();
    });

    panel.ShowAtStart();
    return app.exec();
}

// Program entry: one process per user, then the capture panel and its event loop.
#include "app/CaptureForms.h"
#include "app/CommandLine.h"
#include "app/CommandLineMain.h"
#include "app/Translations.h"
#include "app/UMainPanel.h"
#include "app/ZApplication.h"
#include "platform/desktop/SignalWatcher.h"
#include "platform/desktop/SingleInstance.h"
#include "util/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The text recogniser's library splits its work over OpenMP threads of its own, and does
    // so badly on few cores (a page read in 8.7 s instead of 2.6 s on two); we give it cores
    // ourselves. The OpenMP runtime reads its limit once, as it loads (with Qt, before main),
    // so a process that may read text starts itself again with the limit set. A capture straight to a file,
    // the clipboard or the printer reads none and is spared the second start.
    const bool mayReadText = !zc::IsCommandLineRequest(arguments) ||
                             zc::MayRecognizeTextItself(zc::ParseCommandLine(arguments, QDir::currentPath()));
    if (mayReadText && !std::getenv("OMP_THREAD_LIMIT") && ::setenv("OMP_THREAD_LIMIT", "1", 1) == 0)
        ::execv("/proc/self/exe", argv); // on failure, on we go without it
    // Capture options: a request for the running program, or a capture of our own. Once the
    // outcome is printed there is nothing left to tidy: the libraries' own teardown is skipped.
    if (zc::IsCommandLineRequest(arguments)) {
        const int code = zc::RunCommandLine(argc, argv, arguments);
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);
    }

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
    // File names arrive absolute; the request is read with the same rules as a command line.
    QObject::connect(&instance, &zc::SingleInstance::requestReceived, &panel,
                     [&panel, &instance](quint64 id, const QStringList& args) {
                         const zc::CommandLine cl = zc::ParseCommandLine(args, QStringLiteral("/"));
                         if (cl.What != zc::CommandLine::Action::Capture) {
                             instance.Answer(id, zc::ToInt(zc::ExitCode::Usage),
                                             cl.Error.isEmpty() ? QStringLiteral("不是捕捉请求") : cl.Error);
                             return;
                         }
                         panel.RunRequest(cl.Request,
                                          [&instance, id](zc::ExitCode code, const QString& text) {
                                              instance.Answer(id, zc::ToInt(code), text);
                                          });
                     });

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

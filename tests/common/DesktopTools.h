#pragma once
// Small helpers for tests that drive the real program on the test display: waiting for a
// condition (never a fixed sleep) and asking xdotool what is on the screen.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <functional>

#include <sys/stat.h>

namespace zc::fixtures {

inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 15000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(25);
    }
    return condition();
}

// The environment of a program started by a test: its own settings folder (`root`/config,
// with the settings' subfolder made) and a private runtime folder (`root`/run, mode 0700) for
// its single-instance socket, on the real display.
inline QProcessEnvironment PrivateProgramEnvironment(const QString& root) {
    QDir().mkpath(root + "/config/Zembrite/QVX");
    QDir().mkpath(root + "/run");
    ::chmod(QFile::encodeName(root + "/run").constData(), 0700);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_RUNTIME_DIR", root + "/run");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

// Runs a tool to its end and returns what it printed, trimmed.
inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Mapped windows that `xdotool search` finds with these arguments.
inline QStringList Visible(const QStringList& how) {
    const QString out = RunTool("xdotool", QStringList{"search", "--onlyvisible"} + how);
    return out.isEmpty() ? QStringList() : out.split('\n');
}

// Mapped panel windows (by their X11 class).
inline QStringList VisiblePanels() {
    return Visible({"--class", "^ZembriteScreenCapturePanel$"});
}

} // namespace zc::fixtures

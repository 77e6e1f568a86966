#pragma once
// Small helpers for tests that drive the real program on the test display: waiting for a
// condition (never a fixed sleep) and asking xdotool what is on the screen.
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <functional>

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

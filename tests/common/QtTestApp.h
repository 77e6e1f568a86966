#pragma once
// The application object and event waiting shared by the widget tests.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace zc::test {

// Makes the application object once; it is kept until the process ends, as the toolkit's
// threads outlive the tests.
inline void EnsureQtApp() {
    static int argc = 1;
    static char name[] = "zc-test";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
}

// Processes events until `done` holds or the time is up; returns `done()`.
inline bool WaitForEvents(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

} // namespace zc::test

#pragma once
#include <QApplication>

namespace zc {

// The application object. An exception that reaches the event loop is dropped without
// a message; every handler catches its own, this is the last net.
class ZApplication : public QApplication {
  public:
    ZApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace zc

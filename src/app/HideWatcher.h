#pragma once
// Ends a local event loop when the window it watches hides or goes: a window's modal session.
#include <QEvent>
#include <QEventLoop>
#include <QObject>

namespace zc {

class HideWatcher : public QObject {
  public:
    explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Destroy)
            loop_.quit();
        return false;
    }

  private:
    QEventLoop& loop_;
};

} // namespace zc

#pragma once
// SIGTERM and SIGHUP stand for the session ending. The handler only writes a byte to a
// pipe; the event loop reads it and emits `endSession`, where saving is safe.
#include <QObject>

class QSocketNotifier;

namespace zc {

class SignalWatcher : public QObject {
    Q_OBJECT
  public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;
    bool Install();

  signals:
    void endSession(int signalNumber);

  private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace zc

/*
 * Runs the caller's work on a QThread while a nested QEventLoop keeps the GUI alive, returning
 * when the thread finishes or the user cancels. For the duration an InputBlocker swallows input to
 * the waiting window, and a busy cursor is pushed. A single-shot timer creates the progress dialog
 * after showProgressAfterMs; its cancel quits the loop early. The thread and this function share
 * only a shared_ptr to an atomic flag, so a cancelled thread can keep running after the return; it
 * deletes itself when it finishes.
 */
#include "view/ResponsiveWait.h"

#include "util/Guarded.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>

namespace zc {
namespace {

// Swallows the user's input to one window while it waits; everything else goes through.
class InputBlocker : public QObject {
  public:
    // The filter is installed on the whole application, so it sees events for every widget. The
    // destructor removes it, so blocking lasts exactly as long as the blocker.
    explicit InputBlocker(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Close:
        case QEvent::Drop:
        case QEvent::ShortcutOverride:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only the listed input kinds are swallowed, and only when they go to a widget inside the
        // blocked window. Close is among them, so that window cannot be closed mid-wait. A null or
        // destroyed window blocks nothing.
        return window_ && widget && widget->window() == window_;
    }

  private:
    QPointer<QWidget> window_;
};

} // namespace

bool WaitResponsive(QWidget* window, const QString& text, std::function<void()> work,
                    int showProgressAfterMs) {
    // Shared with the thread, which may outlive this call after a cancel.
    struct State {
        std::atomic<bool> done{false};
    };
    auto state = std::make_shared<State>();
    QEventLoop loop;
    QPointer<QEventLoop> loopRef(&loop);
    // The lambda owns the work and the shared state. The release store pairs with the acquire
    // loads below, so anything the work wrote is visible once done reads true.
    QThread* thread = QThread::create([state, work = std::move(work)] {
        Guarded([&] { work(); });
        state->done.store(true, std::memory_order_release);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Both connections have a context object, so the quit connection goes away with the loop when
    // this function returns.
    QObject::connect(thread, &QThread::finished, &loop, [&loop] { loop.quit(); });

    QWidget* top = window ? window->window() : nullptr;
    // The blocker lives on the stack, so the filter is removed on every way out of this function.
    InputBlocker blocker(top);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    bool cancelled = false;
    QPointer<QProgressDialog> progress;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &loop, [&] {
        Guarded([&] {
            // A range of 0 to 0 makes the dialog show a busy indicator rather than a percentage.
            // With auto close and reset off, only this function removes it.
            progress = new QProgressDialog(text, QStringLiteral("取消"), 0, 0, top);
            progress->setObjectName(QStringLiteral("ResponsiveWaitProgress"));
            progress->setWindowTitle(QStringLiteral("请稍候"));
            progress->setWindowModality(top ? Qt::WindowModal : Qt::ApplicationModal);
            progress->setMinimumDuration(0);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->setMinimumWidth(320);
            // "取消", the window's close button and Esc all end the wait.
            const auto cancel = [&] {
                cancelled = true;
                loop.quit();
            };
            QObject::connect(progress, &QProgressDialog::canceled, &loop, cancel);
            QObject::connect(progress, &QDialog::rejected, &loop, cancel);
            progress->show();
            // The progress window takes input; the override would show it busy too.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        });
    });
    thread->start();
    later.start(showProgressAfterMs);
    // When the work is already done, the nested loop is skipped.
    if (!state->done.load(std::memory_order_acquire))
        loop.exec();
    // Stopping the timer keeps the dialog from appearing after the wait is over.
    later.stop();
    if (progress) {
        QApplication::restoreOverrideCursor();
        delete progress.data();
    }
    QApplication::restoreOverrideCursor();
    // A cancel returns false even if the work happened to complete meanwhile.
    return !cancelled && state->done.load(std::memory_order_acquire);
}

} // namespace zc

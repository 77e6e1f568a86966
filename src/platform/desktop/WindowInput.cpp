#include "platform/desktop/WindowInput.h"

#include "platform/PlatformApi.h"
#include "util/Guarded.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QInputEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <optional>

namespace zc {
namespace {

enum class InputKind { Pointer, Keyboard };

std::optional<InputKind> KindOf(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return InputKind::Pointer;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return InputKind::Keyboard;
    default:
        return std::nullopt;
    }
}

// Drops the input the display produced before the last flush of its kind, whenever the
// event loop gets to it, so flushing itself dispatches nothing. Input from the display is
// delivered to a QWindow first, as a spontaneous event (Qt passes it on to the widgets from
// there): only those are judged, so events sent straight to a widget (Qt's own synthetic
// moves, test input) always pass.
//
// With the server's clock known, an event is stale when its stamp is not after the flush
// (X time is 32 bits and wraps: compared as a signed difference, which holds for 24 days;
// the mark is dropped long before). Without it, every display event of the kind is dropped
// until the event queue has been drained once: a marker posted at the flush goes round the
// posted-event queue twice, and by then the window-system events queued before it are gone.
class StaleInputFilter : public QObject {
  public:
    explicit StaleInputFilter(QObject* parent) : QObject(parent) {}

    void Mark(InputKind kind, std::optional<std::uint32_t> serverTime) {
        Cut& cut = cuts_[Index(kind)];
        cut.armed = true;
        cut.before = serverTime;
        cut.since.start();
        ++cut.generation;
        if (!serverTime)
            QCoreApplication::postEvent(this, new Marker(kind, cut.generation, 2));
    }

    bool eventFilter(QObject* watched, QEvent* e) override {
        const std::optional<InputKind> kind = KindOf(e->type());
        if (!kind || !e->spontaneous() || !watched->isWindowType())
            return false;
        Cut& cut = cuts_[Index(*kind)];
        bool stale = false;
        if (cut.armed && cut.since.elapsed() > kMarkLifetimeMs)
            cut.armed = false;
        if (cut.armed) {
            if (!cut.before)
                stale = true;
            else
                stale =
                    std::int32_t(std::uint32_t(static_cast<QInputEvent*>(e)->timestamp()) - *cut.before) <= 0;
        }
        if (e->type() == QEvent::MouseButtonPress) {
            pressBeforeLastDropped_ = lastPressDropped_;
            lastPressDropped_ = stale;
        } else if (e->type() == QEvent::MouseButtonDblClick && !stale && pressBeforeLastDropped_) {
            // Qt pairs a press with the one before it into a double click, and widgets then get
            // the double click in place of the press. With the first one dropped, the second
            // is a plain press again.
            const auto* me = static_cast<QMouseEvent*>(e);
            QMouseEvent press(QEvent::MouseButtonPress, me->position(), me->scenePosition(),
                              me->globalPosition(), me->button(), me->buttons(), me->modifiers(),
                              me->pointingDevice());
            press.setTimestamp(me->timestamp());
            QCoreApplication::sendEvent(watched, &press);
            return true;
        }
        if (stale && e->type() == QEvent::ShortcutOverride)
            e->accept(); // claimed, so no shortcut fires for the dropped key either
        return stale;
    }

  protected:
    void customEvent(QEvent* e) override {
        if (e->type() != Marker::Type())
            return;
        auto* m = static_cast<Marker*>(e);
        Cut& cut = cuts_[Index(m->kind)];
        if (m->generation != cut.generation || cut.before)
            return; // a later flush took over
        if (m->roundsLeft > 1)
            QCoreApplication::postEvent(this, new Marker(m->kind, m->generation, m->roundsLeft - 1));
        else
            cut.armed = false;
    }

  private:
    static constexpr qint64 kMarkLifetimeMs = qint64(24) * 60 * 60 * 1000;

    struct Cut {
        bool armed = false;
        std::optional<std::uint32_t> before; // stamps up to this are stale; unknown: all are
        QElapsedTimer since;
        std::uint64_t generation = 0;
    };
    struct Marker : QEvent {
        static QEvent::Type Type() {
            static const auto type = QEvent::Type(QEvent::registerEventType());
            return type;
        }
        Marker(InputKind k, std::uint64_t g, int rounds)
            : QEvent(Type()), kind(k), generation(g), roundsLeft(rounds) {}
        InputKind kind;
        std::uint64_t generation;
        int roundsLeft;
    };
    static std::size_t Index(InputKind kind) { return kind == InputKind::Pointer ? 0 : 1; }

    Cut cuts_[2];
    bool lastPressDropped_ = false;
    bool pressBeforeLastDropped_ = false;
};

void Flush(InputKind kind) {
    if (!qApp)
        return;
    try {
        // Installed once and kept: events queued now may be handled much later.
        static QPointer<StaleInputFilter> filter;
        if (!filter) {
            filter = new StaleInputFilter(qApp);
            qApp->installEventFilter(filter);
        }
        filter->Mark(kind, platform::Platform().ServerTime());
    } catch (...) {
        LogCaught();
    }
}

} // namespace

void FlushMouseMessages() {
    Flush(InputKind::Pointer);
}
void FlushKeyboardMessages() {
    Flush(InputKind::Keyboard);
}

bool ForceForegroundWindow(QWidget* window) {
    if (!window)
        return false;
    try {
        if (window->isMinimized())
            window->showNormal();
        return platform::Platform().ForceForegroundWindow(window->windowHandle());
    } catch (...) {
        LogCaught();
        return false;
    }
}

} // namespace zc

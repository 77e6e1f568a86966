/*
 * Routes each event through QApplication::notify. Any exception that escapes a handler is logged,
 * and the event is reported as unhandled.
 */
#include "app/ZApplication.h"
#include "util/Guarded.h"

namespace zc {

ZApplication::ZApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ZApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        LogCaught();
        return false;
    }
}

} // namespace zc

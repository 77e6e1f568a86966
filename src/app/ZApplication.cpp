#include "app/ZApplication.h"

namespace zc {

ZApplication::ZApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ZApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        return false;
    }
}

} // namespace zc

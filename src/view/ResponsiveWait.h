#pragma once
// Long work (reading and decoding a file) runs on a worker thread while the program stays
// responsive: timers fire, windows repaint, other windows take clicks. The window that waits
// takes no input and shows the busy cursor; after half a second a small window shows what
// is going on, with a "取消" that ends the wait.
#include <QString>

#include <functional>

class QWidget;

namespace zc {

// Runs `work` on its own thread and returns true when it finished, false when the user
// cancelled. A cancelled work still runs to its end on its thread and nobody waits for it:
// it must hold what it shares by value or by shared pointer, never by reference.
bool WaitResponsive(QWidget* window, const QString& text, std::function<void()> work,
                    int showProgressAfterMs = 500);

} // namespace zc

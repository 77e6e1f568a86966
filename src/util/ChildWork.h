#pragma once
// Work that may not come back: a third-party player fed a hostile file can loop for minutes
// or scribble over memory. It runs in a forked copy of this process, which is killed when
// it overruns its time; whatever happens there cannot freeze or crash the program.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace zc {

// Runs `work` in a child process and returns the bytes it produced, or nothing when it
// produced none, crashed, or did not finish within `limitMs` (then `why` says which).
// `work` runs in a copy of a possibly threaded process: it may allocate, but must not
// touch the display connection, Qt objects owned by other threads, or their locks.
std::optional<QByteArray> RunInChild(const std::function<QByteArray()>& work, int limitMs,
                                     QString* why = nullptr);

} // namespace zc

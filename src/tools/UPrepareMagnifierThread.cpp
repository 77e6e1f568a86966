#include "tools/UPrepareMagnifierThread.h"

#include "imaging/ImageMagnify.h"
#include "util/Guarded.h"

#include <algorithm>
#include <system_error>

namespace zc {

namespace {

// Sets the flag when it goes, whichever way the preparation ends.
struct PublishOnExit {
    std::atomic<bool>& flag;
    ~PublishOnExit() { flag.store(true, std::memory_order_release); }
};

} // namespace

TPrepareMagnifierThread::~TPrepareMagnifierThread() {
    Wait();
}

QImage TPrepareMagnifierThread::DefaultScaler(const QImage& frozen, const QRect& part, double ratio,
                                              bool smooth) {
    // The overlay's thread is idle while the user looks: a second core halves the wait.
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
    return imaging::Magnify(frozen, part, ratio, smooth, threads);
}

bool TPrepareMagnifierThread::Start(QImage frozen, QList<QRect> monitors, double ratio, bool smooth,
                                    Scaler scaler) {
    if (started_)
        return true;
    started_ = true;
    // Sized here, before the worker exists: it only fills the slots in.
    screens_.assign(std::size_t(monitors.size()), QImage());
    if (!scaler)
        scaler = &DefaultScaler;
    try {
        worker_ = std::thread([this, frozen = std::move(frozen), monitors = std::move(monitors), ratio,
                               smooth, scaler = std::move(scaler)]() mutable {
            PrepareMagnified(std::move(frozen), monitors, ratio, smooth, scaler);
        });
        return true;
    } catch (const std::system_error&) {
        LogCaught();
        prepared_.store(true, std::memory_order_release);
        return false;
    }
}

void TPrepareMagnifierThread::PrepareMagnified(QImage frozen, const QList<QRect>& monitors, double ratio,
                                               bool smooth, const Scaler& scaler) {
    // Declared first, so it runs last: the worker's reference to the frozen picture is
    // dropped before the pictures are published.
    const PublishOnExit publish{prepared_};
    try {
        for (qsizetype i = 0; i < monitors.size(); ++i) {
            try {
                screens_[std::size_t(i)] = scaler(frozen, monitors[i], ratio, smooth);
            } catch (...) {
                // This monitor keeps no picture (its lens shows grey); the others still get theirs.
                LogCaught();
                screens_[std::size_t(i)] = QImage();
            }
        }
    } catch (...) {
        LogCaught();
    }
    frozen = QImage();
}

void TPrepareMagnifierThread::Wait() {
    if (worker_.joinable())
        worker_.join();
}

const QImage& TPrepareMagnifierThread::MagnifiedScreen(int index) const {
    static const QImage none;
    if (!Prepared() || index < 0 || index >= int(screens_.size()))
        return none;
    return screens_[std::size_t(index)];
}

} // namespace zc

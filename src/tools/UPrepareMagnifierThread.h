#pragma once
// The screen magnifier's worker: enlarges each monitor's part of the frozen desktop once, on
// a thread of its own, while the overlay is already on the screen and usable. The lens then
// only copies from these pictures. UI-free.
//
// What the two threads share, and how:
//  - The frozen picture. The worker holds its own reference to it (implicitly shared, no
//    pixels copied) and only reads it; the overlay only reads it too. Should the overlay
//    ever write into its picture, the write detaches its copy and the worker keeps reading
//    the old pixels: no lock is needed, and the overlay's first paint never waits for the
//    preparation.
//  - The enlarged pictures: written only by the worker, before it sets Prepared; read only
//    by the overlay's thread once it has seen Prepared set.
//  - Prepared: set once by the worker, with release semantics, on every way out (a failed
//    preparation leaves that monitor's picture null); read with acquire semantics.
// The worker is joined when this object goes (or by Wait), so it never outlives the pictures.
#include <QImage>
#include <QList>
#include <QRect>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace zc {

class TPrepareMagnifierThread {
  public:
    // Enlarges `part` of `frozen` by `ratio`, bilinear when `smooth`, else by repeating
    // pixels (imaging::Magnify by default; tests put in slow or failing ones).
    using Scaler = std::function<QImage(const QImage& frozen, const QRect& part, double ratio, bool smooth)>;

    TPrepareMagnifierThread() = default;
    ~TPrepareMagnifierThread();
    TPrepareMagnifierThread(const TPrepareMagnifierThread&) = delete;
    TPrepareMagnifierThread& operator=(const TPrepareMagnifierThread&) = delete;

    // Starts the worker on `monitors` (rectangles of `frozen`, desktop-relative, in the
    // system's order). Only the first call starts one; later calls find it started and do
    // nothing. False when no thread could be had: Prepared is then set at once, with no
    // pictures.
    bool Start(QImage frozen, QList<QRect> monitors, double ratio, bool smooth, Scaler scaler = {});
    bool Started() const { return started_; }
    // Whether the pictures are ready (or their preparation has ended in failure).
    bool Prepared() const { return prepared_.load(std::memory_order_acquire); }
    // Waits for the worker to end.
    void Wait();

    // Only once Prepared() has returned true on the calling thread: the enlarged picture of
    // monitor `index`, null when that monitor could not be prepared or there is no such one.
    const QImage& MagnifiedScreen(int index) const;
    int Count() const { return int(screens_.size()); }

    // The scaler used when none is given: imaging::Magnify on up to two threads.
    static QImage DefaultScaler(const QImage& frozen, const QRect& part, double ratio, bool smooth);

  private:
    void PrepareMagnified(QImage frozen, const QList<QRect>& monitors, double ratio, bool smooth,
                          const Scaler& scaler);

    std::atomic<bool> prepared_{false};
    bool started_ = false;
    std::vector<QImage> screens_;
    std::thread worker_;
};

} // namespace zc

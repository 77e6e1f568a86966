// The magnifier's worker against the thread that waits for it: the pictures it publishes,
// a preparation that fails or takes long, a second start, and going away while it works.
// The ThreadSanitizer build (tests/tools/tsan, run by ./test --sanitize) runs these same
// tests: the reading thread touches the frozen picture and, once Prepared, the enlarged
// pictures in our own code, where the sanitizer sees every access.
#include "imaging/ImageMagnify.h"
#include "tools/UPrepareMagnifierThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace zc;
using namespace std::chrono_literals;

namespace {

QImage Desktop(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
    }
    return img;
}

// What the overlay's thread does while it waits: paints the frozen picture (reads every
// pixel, in our own code, so a sanitizer sees the reads).
unsigned ReadAll(const QImage& img) {
    unsigned sum = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            sum += row[x];
    }
    return sum;
}

// Holds the worker inside its scaler until released.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> entered{0};
    void Wait() {
        ++entered;
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return open; });
    }
    void Open() {
        {
            std::lock_guard lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

bool WaitPrepared(const TPrepareMagnifierThread& w, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!w.Prepared()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

TEST(PrepareMagnifierThread, EachMonitorIsEnlargedOnceWhileTheOverlayReadsTheDesktop) {
    const QImage frozen = Desktop(600, 300);
    const QList<QRect> monitors{QRect(0, 0, 400, 300), QRect(400, 50, 200, 250)};
    std::atomic<int> calls{0};
    TPrepareMagnifierThread worker;
    ASSERT_TRUE(
        worker.Start(frozen, monitors, 2.0, true, [&](const QImage& f, const QRect& part, double r, bool s) {
            ++calls;
            return imaging::Magnify(f, part, r, s, 2);
        }));
    EXPECT_TRUE(worker.Started());
    // The overlay paints from the same picture meanwhile.
    unsigned sum = 0;
    while (!worker.Prepared())
        sum += ReadAll(frozen);
    (void)sum;
    ASSERT_EQ(worker.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const QImage& m = worker.MagnifiedScreen(i);
        ASSERT_EQ(m.size(), monitors[i].size() * 2) << i;
        EXPECT_EQ(m, imaging::Magnify(frozen, monitors[i], 2.0, true)) << i;
        // Read in our own code too: published before Prepared, seen after it.
        EXPECT_NE(ReadAll(m), 0u);
    }
    EXPECT_TRUE(worker.MagnifiedScreen(2).isNull());
    EXPECT_TRUE(worker.MagnifiedScreen(-1).isNull());
    EXPECT_EQ(calls.load(), 2);
    // A second start finds the worker started and does nothing.
    EXPECT_TRUE(worker.Start(frozen, monitors, 3.0, false));
    worker.Wait();
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(worker.MagnifiedScreen(0).size(), QSize(800, 600));
}

TEST(PrepareMagnifierThread, PreparedIsNotSetBeforeTheWorkIsDone) {
    Gate gate;
    TPrepareMagnifierThread worker;
    const QImage frozen = Desktop(64, 48);
    worker.Start(frozen, {frozen.rect()}, 1.5, false,
                 [&](const QImage& f, const QRect& part, double r, bool s) {
                     gate.Wait();
                     return imaging::Magnify(f, part, r, s);
                 });
    while (gate.entered.load() == 0)
        std::this_thread::sleep_for(1ms);
    // A press now waits: nothing is published yet.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(worker.Prepared());
        EXPECT_TRUE(worker.MagnifiedScreen(0).isNull());
        std::this_thread::sleep_for(1ms);
    }
    gate.Open();
    ASSERT_TRUE(WaitPrepared(worker));
    EXPECT_EQ(worker.MagnifiedScreen(0).size(), QSize(96, 72));
}

TEST(PrepareMagnifierThread, AFailingPreparationStillSetsPrepared) {
    const QImage frozen = Desktop(100, 50);
    const QList<QRect> monitors{QRect(0, 0, 50, 50), QRect(50, 0, 50, 50), QRect(0, 0, 100, 50)};
    TPrepareMagnifierThread worker;
    worker.Start(frozen, monitors, 2.0, true,
                 [](const QImage& f, const QRect& part, double r, bool s) -> QImage {
                     if (part.x() == 50)
                         throw std::runtime_error("out of memory, as it were");
                     if (part.width() == 100)
                         throw 42; // not even an exception class
                     return imaging::Magnify(f, part, r, s);
                 });
    ASSERT_TRUE(WaitPrepared(worker));
    EXPECT_EQ(worker.MagnifiedScreen(0).size(), QSize(100, 100));
    EXPECT_TRUE(worker.MagnifiedScreen(1).isNull()) << "its lens shows grey";
    EXPECT_TRUE(worker.MagnifiedScreen(2).isNull());
}

TEST(PrepareMagnifierThread, OddMonitorLayoutsEndPrepared) {
    const QImage frozen = Desktop(300, 200);
    const QList<QRect> layouts[] = {
        {},                                               // no monitor at all
        {QRect(0, 0, 0, 0)},                              // an empty one
        {QRect(-100, -50, 200, 100)},                     // partly off the picture
        {QRect(1000, 1000, 50, 50)},                      // wholly off it
        {QRect(0, 0, 300, 200), QRect(0, 0, 300, 200)},   // mirrored
        {QRect(0, 0, 100, 200), QRect(100, 0, 200, 100)}, // different heights
    };
    for (const QList<QRect>& monitors : layouts) {
        TPrepareMagnifierThread worker;
        worker.Start(frozen, monitors, 2.5, true);
        ASSERT_TRUE(WaitPrepared(worker));
        ASSERT_EQ(worker.Count(), monitors.size());
        for (int i = 0; i < worker.Count(); ++i) {
            const QRect inside = monitors[i].intersected(frozen.rect());
            const QImage& m = worker.MagnifiedScreen(i);
            EXPECT_EQ(m.isNull(), inside.isEmpty()) << i;
            if (!m.isNull()) {
                EXPECT_EQ(m.size(), imaging::MagnifiedSize(inside.size(), 2.5)) << i;
            }
        }
    }
    // A null picture: every monitor without one.
    TPrepareMagnifierThread worker;
    worker.Start(QImage(), {QRect(0, 0, 10, 10)}, 2.0, false);
    ASSERT_TRUE(WaitPrepared(worker));
    EXPECT_TRUE(worker.MagnifiedScreen(0).isNull());
}

TEST(PrepareMagnifierThread, GoingAwayWaitsForTheWorker) {
    Gate gate;
    std::atomic<bool> finished{false};
    std::thread opener;
    {
        TPrepareMagnifierThread worker;
        const QImage frozen = Desktop(64, 64);
        worker.Start(frozen, {frozen.rect()}, 2.0, true,
                     [&](const QImage& f, const QRect& part, double r, bool s) {
                         gate.Wait();
                         QImage out = imaging::Magnify(f, part, r, s);
                         finished = true;
                         return out;
                     });
        while (gate.entered.load() == 0)
            std::this_thread::sleep_for(1ms);
        opener = std::thread([&] {
            std::this_thread::sleep_for(30ms);
            gate.Open();
        });
        // The destructor runs here, with the worker still inside the scaler.
    }
    EXPECT_TRUE(finished.load()) << "the worker outlived its object";
    opener.join();
}

TEST(PrepareMagnifierThread, TheFrozenPictureMayBeReplacedWhileTheWorkerReadsIt) {
    // The worker reads its own reference: the overlay dropping or rewriting its picture
    // changes nothing for it.
    QImage frozen = Desktop(300, 200);
    const QImage before = frozen.copy();
    Gate gate;
    TPrepareMagnifierThread worker;
    worker.Start(frozen, {frozen.rect()}, 2.0, false,
                 [&](const QImage& f, const QRect& part, double r, bool s) {
                     gate.Wait();
                     return imaging::Magnify(f, part, r, s);
                 });
    while (gate.entered.load() == 0)
        std::this_thread::sleep_for(1ms);
    frozen.fill(Qt::red); // detaches: the worker keeps the old pixels
    frozen = QImage();
    gate.Open();
    ASSERT_TRUE(WaitPrepared(worker));
    EXPECT_EQ(worker.MagnifiedScreen(0), imaging::Magnify(before, before.rect(), 2.0, false));
}

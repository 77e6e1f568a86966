// The scrolling capture's own work.
//
// MeasureStep: one vertical step measured with patterns A, B and C (the rule with fewer
// than three steps recorded tries all three) on a 1000 × 800 view, over noise and over a
// page of text (white, with short dark runs: many samples agree at wrong shifts there).
//
// TwentyScreens: a whole capture of a page 20 views high over a simulated view that does
// not wait. The pauses the run asks for (after each wheel notch, and while it waits for a
// view to settle) are added up instead: `own_share` is the run's own time over that time
// plus the pauses, the share of the capture's time that is its own work on a target that
// repaints at once.
#include "capture/UScrollCapture.h"
#include "capture/UScrollStitch.h"

#include <QHash>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>

using namespace zc;

namespace {

// Noise: no block of pixels comes back anywhere else.
QImage Noise(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    std::mt19937 rng(11);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xFF000000u | (rng() & 0x00FFFFFFu);
    }
    return img;
}

QImage TextPage(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    std::mt19937 rng(7);
    // Lines of "words" 14 rows high, 22 rows apart, in dark grey.
    for (int top = 10; top + 14 < size.height(); top += 22) {
        int x = 20 + int(rng() % 30);
        while (x < size.width() - 60) {
            const int word = 12 + int(rng() % 50);
            for (int y = top; y < top + 14; ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int i = 0; i < word; ++i)
                    if (rng() % 3 == 0)
                        line[x + i] = 0xFF202020u;
            }
            x += word + 8 + int(rng() % 10);
        }
    }
    return img;
}

void MeasureStep(benchmark::State& state, bool text) {
    const QImage page = text ? TextPage({1000, 900}) : Noise({1000, 900});
    const QImage before = page.copy(0, 0, 1000, 800);
    const QImage after = page.copy(0, 53, 1000, 800);
    TScrollSampler sampler;
    TStepHistory history;
    int step = 0;
    for (auto _ : state) {
        step = MeasureVerticalStep(sampler, before, after, history, 0);
        benchmark::DoNotOptimize(step);
    }
    if (step != 53)
        state.SkipWithError("wrong step");
}

// A view over a page that moves a fixed distance per notch and repaints at once; it
// counts the pauses asked for instead of waiting them.
class CountingView : public IScrollView {
  public:
    CountingView(const QImage& page, QSize view, int step) : page_(page), view_(view), step_(step) {}
    QSize ViewSize() const override { return view_; }
    bool Snapshot(QImage& into) override {
        if (into.size() != view_)
            into = QImage(view_, QImage::Format_RGB32);
        for (int y = 0; y < view_.height(); ++y)
            std::memcpy(into.scanLine(y), page_.constScanLine(top_ + y), std::size_t(view_.width()) * 4);
        return true;
    }
    std::uint64_t Glance() override {
        // Three bands of 8 rows, as the screen's view looks.
        std::uint64_t print = 1;
        for (const int y : {view_.height() / 4, view_.height() / 2, 3 * view_.height() / 4})
            for (int r = 0; r < 8; ++r)
                print =
                    print * 31 + qHashBits(page_.constScanLine(top_ + y + r), std::size_t(view_.width()) * 4);
        return print;
    }
    void WheelDown() override { top_ = std::min(top_ + step_, page_.height() - view_.height()); }
    void WheelUp(int n) override { top_ = std::max(0, top_ - n * step_); }
    void WheelRight() override {}
    void WheelLeft(int) override {}
    void Wait(int ms) override { pausedMs += ms; }
    bool Cancelled() const override { return false; }
    double pausedMs = 0;

  private:
    const QImage& page_;
    QSize view_;
    int step_;
    int top_ = 0;
};

void TwentyScreens(benchmark::State& state, bool text) {
    const QSize view(1000, 800);
    const QImage page = text ? TextPage({1000, 800 * 20}) : Noise({1000, 800 * 20});
    double own = 0, paused = 0, measure = 0;
    int steps = 0;
    for (auto _ : state) {
        CountingView v(page, view, 53);
        TScrollCaptureStats stats;
        const QImage got = CaptureScrollingWindow(v, {}, &stats);
        if (got.size() != page.size()) {
            state.SkipWithError("the page was not captured whole");
            return;
        }
        own += double(stats.totalNs - stats.waitNs) / 1e6;
        measure += double(stats.measureNs) / 1e6;
        paused += v.pausedMs;
        steps = stats.steps;
    }
    const double n = double(state.iterations());
    state.counters["own_ms"] = own / n;
    state.counters["measure_ms"] = measure / n;
    state.counters["paused_ms"] = paused / n;
    state.counters["steps"] = steps;
    state.counters["own_share_pct"] = 100.0 * own / (own + paused);
}

} // namespace

BENCHMARK_CAPTURE(MeasureStep, noise, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MeasureStep, text_page, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TwentyScreens, noise, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(TwentyScreens, text_page, true)->Unit(benchmark::kMillisecond)->Iterations(3);

// The colour adjustments and the Lanczos-3 halving on a 3840 × 2160 screenshot, in process,
// beside one memcpy of the same frame (the floor any pass over the pixels has to pay).
// Target: brightness, contrast and gamma each within 3 × the memcpy.
//   bench_color_adjust --benchmark_counters_tabular=true
#include "../codecs/ScreenshotImage.h"
#include "imaging/ColorAdjust.h"
#include "imaging/ImageResample.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

const QImage& Frame() {
    static const QImage frame = MakeScreenshot();
    return frame;
}

// Each run works on a fresh copy of the frame, refreshed outside the timing in a buffer that
// stays allocated (freeing 33 MB would be timed otherwise), as the editor works on its image.
template <class Op> void Run(benchmark::State& state, Op op) {
    QImage img = Frame().copy();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(img.bits(), Frame().constBits(), size_t(Frame().sizeInBytes()));
        state.ResumeTiming();
        op(img);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetBytesProcessed(state.iterations() * Frame().sizeInBytes());
}

void BM_Memcpy(benchmark::State& state) {
    QImage dst(Frame().size(), Frame().format());
    dst.fill(0);
    for (auto _ : state) {
        std::memcpy(dst.bits(), Frame().constBits(), size_t(Frame().sizeInBytes()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Frame().sizeInBytes());
}

void BM_Brightness(benchmark::State& state) {
    Run(state, [](QImage& i) { zc::imaging::IntensityRGBall(i, {}, 30, 30, 30); });
}
void BM_Contrast(benchmark::State& state) {
    Run(state, [](QImage& i) { zc::imaging::Contrast(i, {}, 30); });
}
void BM_Gamma(benchmark::State& state) {
    Run(state, [](QImage& i) { zc::imaging::GammaCorrect(i, {}, 2.5); });
}
void BM_HSL(benchmark::State& state) {
    Run(state, [](QImage& i) { zc::imaging::HSLvar(i, {}, 30, 10, -10); });
}
void BM_Sharpen(benchmark::State& state) {
    Run(state, [](QImage& i) { zc::imaging::Sharpen(i, {}, 5); });
}
void BM_Blur3(benchmark::State& state) {
    Run(state, [](QImage& i) { zc::imaging::Blur(i, {}, 3); });
}
void BM_ResampleHalf(benchmark::State& state) {
    Run(state, [](QImage& i) {
        benchmark::DoNotOptimize(zc::imaging::ResampleLanczos3(i, 1920, 1080).constBits());
    });
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Brightness)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Contrast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gamma)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HSL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleHalf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the screenshot's text needs fonts
    benchmark::Initialize(&argc, argv);
    Frame();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

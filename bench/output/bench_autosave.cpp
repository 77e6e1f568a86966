// Auto-save of a 4K capture as PNG, from the picture handed to the delivery to the file
// closed on disk, beside the PNG encode alone and the editor window the delivery no longer
// needs. Runs offscreen.
//   build-*/bench/output/bench_autosave --benchmark_min_time=5x
#include "../codecs/ScreenshotImage.h"
#include "codecs/ImageCodecs.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "output/DeliverCapture.h"
#include "settings/UProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cmath>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

// The capture as the panel hands it over: true colour, stamped with the output resolution
// while it had no other reference (so the editor need not copy it to stamp it).
const QImage& Capture() {
    static const QImage image = [] {
        QImage im = MakeScreenshot();
        const int dpm = int(std::lround(96 / 0.0254));
        im.setDotsPerMeterX(dpm);
        im.setDotsPerMeterY(dpm);
        return im;
    }();
    return image;
}

zc::codecs::ImageParams TrueColourPng() {
    zc::codecs::ImageParams p;
    p.bitsPerSample = 8;
    p.samplesPerPixel = 3;
    return p;
}

void BM_PngEncodeOnly(benchmark::State& state) {
    QByteArray bytes;
    for (auto _ : state) {
        zc::codecs::WriteImage(Capture(), &bytes, zc::codecs::FileType::Png, TrueColourPng());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_PngEncodeOnly)->Unit(benchmark::kMillisecond);

void BM_PngWriteFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.png");
    for (auto _ : state)
        zc::codecs::WriteImage(Capture(), path, zc::codecs::FileType::Png, TrueColourPng());
}
BENCHMARK(BM_PngWriteFile)->Unit(benchmark::kMillisecond);

// What the panel does for destination 3: the capture handed to the delivery, written by
// the shared save routine; no editor window.
void BM_AutoSaveDelivery(benchmark::State& state) {
    QTemporaryDir dir;
    zc::TProgramSettings settings;
    settings.CaptureDestination = 3;
    settings.AutoOutputFolder = dir.path() + "/";
    settings.AutoOutputFormat = 3;
    settings.AutoPNG16M = true;
    settings.FilenameTemplate = "cap#####";
    zc::DeliveryServices sv;
    int errors = 0;
    sv.ShowError = [&](const QString&) { ++errors; };
    sv.ShowInEditor = [&](QImage) { ++errors; };
    sv.Names = zc::DefaultFileNameEnvironment();
    sv.ImageExtensions = zc::codecs::ImageExtensions();
    qint64 written = 0;
    for (auto _ : state) {
        zc::DeliverCapture(Capture(), zc::CaptureDestination::AutoSave, settings, sv);
        state.PauseTiming();
        for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files))
            written = f.size();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(written);
    state.counters["errors"] = errors;
}
BENCHMARK(BM_AutoSaveDelivery)->Unit(benchmark::kMillisecond);

void BM_WindowLoadDestroy(benchmark::State& state) {
    zc::TProgramSettings settings;
    zc::EditorContext ctx;
    ctx.Settings = &settings;
    ctx.LoadCursors = [] {};
    for (auto _ : state) {
        auto editor = std::make_unique<zc::TMainWin>(ctx);
        editor->Frame->LoadCaptureImage(Capture(), 96);
        editor.reset();
    }
}
BENCHMARK(BM_WindowLoadDestroy)->Unit(benchmark::kMillisecond);

// The parts of the delivery, to see where time beyond the encode goes.
void BM_EditorWindowOnly(benchmark::State& state) {
    zc::TProgramSettings settings;
    zc::EditorContext ctx;
    ctx.Settings = &settings;
    ctx.LoadCursors = [] {};
    for (auto _ : state)
        zc::TMainWin editor(ctx);
}
BENCHMARK(BM_EditorWindowOnly)->Unit(benchmark::kMillisecond);

void BM_LoadCaptureOnly(benchmark::State& state) {
    zc::TProgramSettings settings;
    zc::EditorContext ctx;
    ctx.Settings = &settings;
    ctx.LoadCursors = [] {};
    zc::TMainWin editor(ctx);
    for (auto _ : state)
        editor.Frame->LoadCaptureImage(Capture(), 96);
}
BENCHMARK(BM_LoadCaptureOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every large buffer comes fresh from the kernel, as in the program, where a capture is
    // one event: otherwise glibc raises its mmap threshold after the first free and the
    // repeated encode alone reuses warm heap pages that a real capture never finds.
    // ZC_BENCH_WARM_HEAP=1 leaves glibc's default.
    if (qEnvironmentVariableIntValue("ZC_BENCH_WARM_HEAP") == 0)
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    QApplication app(argc, argv);
    Capture(); // drawn once, outside every timed loop
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

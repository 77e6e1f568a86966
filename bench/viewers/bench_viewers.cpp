// The full-screen viewer on a 6000 × 4000 photo-like JPEG on a 1920 × 1080 screen.
// Targets: open until the first frame is painted within 1.3 × the decode alone; the
// repaint after a zoom or pan step ≤ 16 ms at every step of the zoom ladder.
//   bench_viewers --benchmark_counters_tabular=true
// Offscreen by default; QT_QPA_PLATFORM=xcb measures on a real display.
#include "codecs/ImageCodecs.h"
#include "view/ImageView.h"
#include "view/UZoomSteps.h"
#include "viewers/UFullScreenPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr QSize kScreen(1920, 1080);

// Smooth gradients with fine noise: compresses like a camera picture (about 5 MB at 90).
const QByteArray& Jpeg() {
    static const QByteArray bytes = [] {
        QImage img(6000, 4000, QImage::Format_RGB32);
        QRandomGenerator rng(7);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int n = int(rng.bounded(24));
                line[x] = qRgb((x / 24 + n) & 0xFF, (y / 16 + n) & 0xFF, ((x + y) / 40 + n) & 0xFF);
            }
        }
        QByteArray out;
        zc::codecs::ImageParams p;
        p.jpegQuality = 90;
        zc::codecs::WriteImage(img, &out, zc::codecs::FileType::Jpeg, p);
        return out;
    }();
    return bytes;
}

void WaitExposed(QWidget* w) {
    for (int i = 0; i < 500 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// What the panel does for a dropped file: decode with the reader's parameters, then the
// viewer loads, fits, shows and paints its first frame.
std::unique_ptr<zc::TFullScreenPreview> OpenViewer() {
    zc::ViewedFile file;
    file.image = zc::codecs::ReadImage(Jpeg(), &file.params);
    file.fileName = "/pictures/big.jpg";
    file.fileBytes = Jpeg().size();
    auto viewer = std::make_unique<zc::TFullScreenPreview>(nullptr, QRect(QPoint(0, 0), kScreen));
    viewer->LoadImage(file);
    viewer->ZoomToFit();
    viewer->show();
    WaitExposed(viewer.get());
    viewer->ImageEn->viewport()->repaint();
    return viewer;
}

double DecodeMs() {
    QElapsedTimer t;
    t.start();
    benchmark::DoNotOptimize(zc::codecs::ReadImage(Jpeg()));
    return double(t.nsecsElapsed()) / 1e6;
}

void DecodeOnly(benchmark::State& state) {
    Jpeg();
    for (auto _ : state)
        benchmark::DoNotOptimize(zc::codecs::ReadImage(Jpeg()));
    state.counters["file_MB"] = double(Jpeg().size()) / 1e6;
}

void OpenToFirstFrame(benchmark::State& state) {
    Jpeg();
    std::vector<double> open, decode;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto viewer = OpenViewer();
        open.push_back(double(t.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        viewer.reset();
        decode.push_back(DecodeMs()); // interleaved, so both see the same machine load
        state.ResumeTiming();
    }
    std::sort(open.begin(), open.end());
    std::sort(decode.begin(), decode.end());
    const double o = open[open.size() / 2], d = decode[decode.size() / 2];
    state.counters["open_ms"] = o;
    state.counters["decode_ms"] = d;
    state.counters["ratio"] = o / d;
}

// The zoom ladder as the viewer walks it: the fit zoom in place of its nearest step.
std::vector<double> Ladder(double fit) {
    std::vector<double> steps;
    for (double z = 2; steps.empty() || steps.back() != z;) {
        steps.push_back(z);
        z = zc::NextZoomIn(z, fit);
    }
    return steps;
}

zc::TFullScreenPreview& Viewer() {
    static std::unique_ptr<zc::TFullScreenPreview> viewer = OpenViewer();
    return *viewer;
}

// Arrives at ladder step `index` from the step below and repaints.
void ZoomRepaint(benchmark::State& state) {
    zc::TFullScreenPreview& v = Viewer();
    const std::vector<double> ladder = Ladder(v.FitZoom());
    const size_t i = std::min(size_t(state.range(0)), ladder.size() - 1);
    const double from = ladder[i ? i - 1 : i + 1], to = ladder[i];
    for (auto _ : state) {
        state.PauseTiming();
        v.ImageEn->SetZoom(from);
        v.ImageEn->viewport()->repaint();
        state.ResumeTiming();
        v.ImageEn->SetZoom(to);
        v.ImageEn->viewport()->repaint();
    }
    state.counters["zoom_pct"] = to;
}

// A 60-pixel pan at ladder step `index` and its repaint.
void PanRepaint(benchmark::State& state) {
    zc::TFullScreenPreview& v = Viewer();
    const std::vector<double> ladder = Ladder(v.FitZoom());
    const double zoom = ladder[std::min(size_t(state.range(0)), ladder.size() - 1)];
    v.ImageEn->SetZoom(zoom);
    v.ImageEn->viewport()->repaint();
    bool flip = false;
    for (auto _ : state) {
        v.ImageEn->SetViewXY(v.ImageEn->ViewX() + (flip ? -60 : 60), v.ImageEn->ViewY() + (flip ? -60 : 60));
        flip = !flip;
        v.ImageEn->viewport()->repaint();
    }
    state.counters["zoom_pct"] = zoom;
}

} // namespace

BENCHMARK(DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ZoomRepaint)->DenseRange(0, 21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PanRepaint)->DenseRange(0, 21)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

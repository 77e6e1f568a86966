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
#include <cstdio>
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

// Notes when the first paint of a widget has finished: the first frame is then drawn.
// (Waiting for the window's exposure instead would also count what the view does right
// after that frame, such as building its smooth copy.)
class FirstPaint : public QObject {
  public:
    FirstPaint(QWidget* w, const QElapsedTimer& clock) : w_(w), clock_(clock) { w->installEventFilter(this); }
    bool done = false;
    double atMs = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Paint || done)
            return false;
        w_->removeEventFilter(this);
        QApplication::sendEvent(w_, e);
        done = true;
        atMs = double(clock_.nsecsElapsed()) / 1e6;
        return true;
    }

  private:
    QWidget* w_;
    const QElapsedTimer& clock_;
};

void WaitFirstPaint(const FirstPaint& paint) {
    for (int i = 0; i < 5000 && !paint.done; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    if (!paint.done)
        std::fprintf(stderr, "no first frame\n");
}

// Milliseconds of each stage of the last OpenViewer: decode, load, show (with the first
// frame, drawn roughly while the picture's shrunk copy is missing), and the smooth frame.
double gStage[4];

// What the panel does for a dropped file: decode with the reader's parameters, then the
// viewer loads, fits, shows and paints its first frame.
std::unique_ptr<zc::TFullScreenPreview> OpenViewer() {
    QElapsedTimer t;
    t.start();
    zc::ViewedFile file;
    file.image = zc::codecs::ReadImage(Jpeg(), &file.params);
    file.fileName = "/pictures/big.jpg";
    file.fileBytes = Jpeg().size();
    gStage[0] = double(t.nsecsElapsed()) / 1e6;
    auto viewer = std::make_unique<zc::TFullScreenPreview>(nullptr, QRect(QPoint(0, 0), kScreen));
    viewer->LoadImage(file);
    viewer->ZoomToFit();
    gStage[1] = double(t.nsecsElapsed()) / 1e6;
    const FirstPaint paint(viewer->ImageEn->viewport(), t);
    viewer->show();
    WaitFirstPaint(paint);
    gStage[2] = paint.atMs;
    return viewer;
}

// Lets the view build its shrunk copy and paint the smooth frame.
void Settle(zc::TFullScreenPreview& viewer) {
    QApplication::processEvents();
    QApplication::processEvents();
    viewer.ImageEn->viewport()->repaint();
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
    double stages[4] = {};
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto viewer = OpenViewer();
        open.push_back(gStage[2]); // the first frame, not what the view does after it
        state.PauseTiming();
        Settle(*viewer);
        gStage[3] = double(t.nsecsElapsed()) / 1e6;
        for (int i = 0; i < 4; ++i)
            stages[i] += gStage[i] - (i ? gStage[i - 1] : 0);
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
    const char* names[] = {"s_decode", "s_load", "s_show", "s_smooth"};
    for (int i = 0; i < 4; ++i)
        state.counters[names[i]] = stages[i] / double(open.size());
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
    static std::unique_ptr<zc::TFullScreenPreview> viewer = [] {
        auto v = OpenViewer();
        Settle(*v);
        return v;
    }();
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
        Settle(v); // a shrunk copy is built once per picture and zoom, then kept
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
    Settle(v);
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

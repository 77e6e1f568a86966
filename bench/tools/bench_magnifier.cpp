// The screen magnifier's two figures, in process:
//  - preparing the enlarged picture of a 3840 × 2160 monitor at ratio 2, bilinear (the
//    worker's job, on one and on two threads; through the worker as the overlay starts it);
//  - the lens following the pointer on a 3840 × 2160 desktop: one pointer move handled and
//    painted (the lens moved, the strip of desktop it uncovers repainted, the lens copied
//    from the prepared picture), for a 650-pixel lens and for the whole-monitor lens. The
//    "scalings" counter proves no move scales anything: it stays at the one the worker did.
// Offscreen by default (the toolkit's painting alone); with QT_QPA_PLATFORM=xcb on a 4K X
// display (bench/compare_magnify.sh starts one) each update also waits until the display
// server has it.
//   bench_magnifier --benchmark_counters_tabular=true
#include "../codecs/ScreenshotImage.h"
#include "imaging/ImageMagnify.h"
#include "platform/PlatformApi.h"
#include "settings/UProgramSettings.h"
#include "tools/UPrepareMagnifierThread.h"
#include "tools/UScreenMagnifier.h"
#include "view/Cursors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>

using namespace zc;

namespace {

const QImage& Frame() {
    static const QImage frame = MakeScreenshot();
    return frame;
}

void BM_PrepareMonitor(benchmark::State& state) {
    const int threads = int(state.range(0));
    for (auto _ : state) {
        QImage out = imaging::Magnify(Frame(), Frame().rect(), 2.0, true, threads);
        benchmark::DoNotOptimize(out.constBits());
        state.PauseTiming();
        out = QImage(); // freeing 130 MB is not the preparation's cost
        state.ResumeTiming();
    }
    state.counters["Mpx_out/s"] =
        benchmark::Counter(double(state.iterations()) * 7680 * 4320 / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrepareMonitor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrepareNearest(benchmark::State& state) {
    for (auto _ : state) {
        QImage out = imaging::Magnify(Frame(), Frame().rect(), 2.0, false, 2);
        benchmark::DoNotOptimize(out.constBits());
        state.PauseTiming();
        out = QImage();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrepareNearest)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the start of the worker to Prepared, as the overlay sees it.
void BM_WorkerUntilPrepared(benchmark::State& state) {
    for (auto _ : state) {
        auto worker = std::make_unique<TPrepareMagnifierThread>();
        worker->Start(Frame(), {Frame().rect()}, 2.0, true);
        while (!worker->Prepared())
            std::this_thread::yield();
        state.PauseTiming();
        worker.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorkerUntilPrepared)->Unit(benchmark::kMillisecond)->UseRealTime();

// One overlay, shown once, its pictures prepared.
struct Overlay {
    TProgramSettings settings{96};
    std::atomic<int> scalings{0};
    std::unique_ptr<TScreenMagnifier> form;
    explicit Overlay(int magnifierSize) {
        settings.MagnifierSize = magnifierSize;
        settings.MagnifierShape = 1;
        settings.MagnifierRatio = 1; // 2×
        settings.SmoothMagnifier = true;
        form = std::make_unique<TScreenMagnifier>();
        TCaptureServices s;
        s.Settings = &settings;
        form->SetCaptureServices(s);
        form->SetMonitors({Frame().rect()});
        form->SetScaler([this](const QImage& f, const QRect& part, double r, bool smooth) {
            ++scalings;
            return TPrepareMagnifierThread::DefaultScaler(f, part, r, smooth);
        });
        form->FrozenScreen = Frame();
        form->setGeometry(0, 0, Frame().width(), Frame().height());
        form->show();
        QElapsedTimer t;
        t.start();
        while ((!form->Active || !form->Prepared()) && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(form->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &e);
    }
};

void BM_LensFollowsThePointer(benchmark::State& state) {
    Overlay o(int(state.range(0)));
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    QPoint at(1900, 1000);
    o.Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (!o.form->LensShown()) {
        state.SkipWithError("the lens did not show");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // A wandering pointer: a few pixels per move, as a hand moves it.
        ++step;
        at = QPoint(1900 + int(800 * std::sin(step / 40.0)), 1000 + int(500 * std::cos(step / 53.0)));
        o.Send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents(); // the paint
        if (x11)
            platform::Platform().Sync(); // and the display server has it
    }
    o.Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    state.counters["updates/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["scalings"] = o.scalings.load();
    state.SetLabel(state.range(0) == 9 ? "whole monitor" : "650 x 650");
}
BENCHMARK(BM_LensFollowsThePointer)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LoadCursors();
    Frame();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

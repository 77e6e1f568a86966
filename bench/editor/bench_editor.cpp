// Repaint of the image view after a zoom step and a scroll step, and the cost of the undo
// lists, on a synthetic 3840 × 2160 screenshot. Targets: a repaint ≤ 16 ms; 15 undo steps
// ≤ 25 % of 15 raw copies; one undo or redo ≤ 50 ms.
//   bench_editor --benchmark_counters_tabular=true
#include "imaging/ImageProc.h"
#include "view/ImageView.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Desktop-like content: flat panels, title bars, lines of text, icons, a gradient and a
// photo-like noisy area (about 8 % of the screen), so the compression figure is honest.
QImage Screenshot() {
    QImage img(3840, 2160, QImage::Format_RGB32);
    img.fill(QColor(58, 110, 165));
    QPainter p(&img);
    QRandomGenerator rng(42);
    for (int w = 0; w < 9; ++w) {
        const QRect r(80 + w * 390, 60 + (w % 3) * 620, 1500, 1000);
        p.fillRect(r, QColor(245, 245, 245));
        p.fillRect(QRect(r.topLeft(), QSize(r.width(), 34)), QColor(40 + w * 10, 80, 160));
        p.setPen(Qt::black);
        p.setFont(QFont("DejaVu Sans", 11));
        for (int line = 0; line < 45; ++line) {
            QString text;
            for (int k = 0; k < 20 + int(rng.bounded(40)); ++k)
                text += QChar('a' + int(rng.bounded(26)));
            p.drawText(r.left() + 20, r.top() + 60 + line * 20,
                       text + " " + QString::number(rng.bounded(99999)));
        }
        for (int i = 0; i < 12; ++i)
            p.fillRect(QRect(r.right() - 300 + (i % 4) * 60, r.top() + 60 + (i / 4) * 60, 40, 40),
                       QColor::fromHsv(int(rng.bounded(360)), 180, 220));
    }
    QLinearGradient g(0, 0, 0, 2160);
    g.setColorAt(0, QColor(20, 20, 60));
    g.setColorAt(1, QColor(200, 120, 40));
    p.fillRect(QRect(3000, 0, 840, 2160), g);
    p.end();
    for (int y = 1400; y < 2000; ++y) { // the "photo"
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 200; x < 1300; ++x)
            line[x] = qRgb(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)));
    }
    return img;
}

const QImage& Shot() {
    static const QImage img = Screenshot();
    return img;
}

std::unique_ptr<zc::ImageView> MakeView() {
    auto v = std::make_unique<zc::ImageView>();
    v->resize(1400, 900);
    v->show();
    for (int i = 0; i < 200 && !(v->windowHandle() && v->windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    v->SetImage(Shot());
    v->viewport()->repaint();
    return v;
}

double FitOf(zc::ImageView& v) {
    return std::min(double(v.viewport()->width()) / 3840, double(v.viewport()->height()) / 2160) * 100;
}

// Alternates between two zooms and repaints; each iteration is one step and one repaint.
void ZoomStep(benchmark::State& state, bool atFit) {
    auto v = MakeView();
    const double a = atFit ? FitOf(*v) : 100, b = atFit ? 20 : 125;
    v->SetZoom(b);
    v->viewport()->repaint();
    bool flip = false;
    for (auto _ : state) {
        v->SetZoom(flip ? b : a);
        flip = !flip;
        v->viewport()->repaint();
    }
}

void ScrollStep(benchmark::State& state, bool atFit) {
    auto v = MakeView();
    v->SetZoom(atFit ? FitOf(*v) : 100);
    v->SetViewXY(1000, 600);
    v->viewport()->repaint();
    bool flip = false;
    for (auto _ : state) {
        v->SetViewY(v->ViewY() + (flip ? -60 : 60));
        flip = !flip;
        v->viewport()->repaint(); // at fit the image does not scroll: a plain repaint
    }
}

// The first repaint after the image changed at fit zoom (the shrunk levels are rebuilt).
void ImageChangeRepaintAtFit(benchmark::State& state) {
    auto v = MakeView();
    v->SetZoom(FitOf(*v));
    for (auto _ : state) {
        v->ImageChanged();
        v->viewport()->repaint();
    }
}

void UndoMemory(benchmark::State& state) {
    QImage image = Shot();
    zc::imaging::SelectionArea sel;
    zc::imaging::ImageProc proc(&image, &sel);
    for (auto _ : state) {
        proc.ClearUndo();
        for (int i = 0; i < 15; ++i) {
            // Edits of the kind users make: a filled box somewhere, then a flip now and then.
            sel.SetRectangle(QRect(100 + i * 200, 100 + i * 100, 300, 200));
            if (i % 5 == 4)
                proc.Flip(Qt::Horizontal);
            else
                proc.ClearSel();
        }
        proc.CompactSnapshots(); // as the view does once the result is on screen
    }
    const double raw = 15.0 * double(Shot().sizeInBytes());
    state.counters["undo_MB"] = double(proc.UndoList().CompressedBytes()) / 1e6;
    state.counters["raw_MB"] = raw / 1e6;
    state.counters["ratio_pct"] = 100.0 * double(proc.UndoList().CompressedBytes()) / raw;
}

void UndoRedo(benchmark::State& state) {
    QImage image = Shot();
    zc::imaging::SelectionArea sel;
    zc::imaging::ImageProc proc(&image, &sel);
    proc.Flip(Qt::Vertical);
    bool undo = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(undo ? proc.Undo() : proc.Redo());
        undo = !undo;
        state.PauseTiming();
        proc.CompactSnapshots();
        state.ResumeTiming();
    }
}

// The first undo after an edit compresses the edited image; later steps reuse snapshots.
void UndoAfterEdit(benchmark::State& state) {
    QImage image = Shot();
    zc::imaging::SelectionArea sel;
    zc::imaging::ImageProc proc(&image, &sel);
    for (auto _ : state) {
        state.PauseTiming();
        proc.Flip(Qt::Vertical);
        proc.CompactSnapshots();
        state.ResumeTiming();
        benchmark::DoNotOptimize(proc.Undo());
    }
}

// The idle-time compression that follows an edit, undo or redo.
void CompactAfterUndo(benchmark::State& state) {
    QImage image = Shot();
    zc::imaging::SelectionArea sel;
    zc::imaging::ImageProc proc(&image, &sel);
    for (auto _ : state) {
        state.PauseTiming();
        proc.Flip(Qt::Vertical);
        proc.CompactSnapshots();
        proc.Undo();
        state.ResumeTiming();
        proc.CompactSnapshots();
    }
}

void SnapshotOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(zc::imaging::CompressedImage(Shot()).CompressedBytes());
}

} // namespace

BENCHMARK_CAPTURE(ZoomStep, at100, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ZoomStep, atFit, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScrollStep, at100, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScrollStep, atFit, true)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageChangeRepaintAtFit)->Unit(benchmark::kMillisecond);
BENCHMARK(UndoMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(UndoRedo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UndoAfterEdit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CompactAfterUndo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SnapshotOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

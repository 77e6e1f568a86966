// The drawing board with 200 objects of every kind, shadows on, over a 3840 × 2160 picture:
// dragging one object (each step one pointer move and the repaint it causes, which covers
// only the strips the object leaves and enters), and OK's render of all objects into the
// picture. DragRepaint/0 at 100 %, /1 with the whole picture in view. Targets: a drag step
// ≤ 16.7 ms (60 frames per second); the render ≤ 0.5 s.
//   bench_board --benchmark_counters_tabular=true
#include "view/VectorRender.h"
#include "view/VectorView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Uses a fixed seed, so every run draws the same 300 strips. Origins below 3700 × 2050 keep each
// 140 × 18 strip inside the picture: the farthest one ends at 3699 + 140 = 3839 across and 2049 +
// 18 = 2067 down.
QImage Picture4K() {
    QImage img(3840, 2160, QImage::Format_RGB32);
    img.fill(QColor(235, 238, 242));
    QPainter p(&img);
    QRandomGenerator rng(7);
    for (int i = 0; i < 300; ++i)
        p.fillRect(QRect(int(rng.bounded(3700)), int(rng.bounded(2050)), 140, 18),
                   QColor::fromHsv(int(rng.bounded(360)), 90, 200));
    return img;
}

// Seed 11 makes every call return the same objects, so each OkRender iteration and the drag see
// identical content. Kinds cycle with i % 9. Since 200 = 9 × 22 + 2, text boxes and polylines get
// 23 objects each and the other seven cases get 22 each.
std::vector<zc::VectorObject> MixedObjects(int count) {
    using zc::VectorKind;
    QRandomGenerator rng(11);
    QImage stamp(64, 64, QImage::Format_ARGB32);
    stamp.fill(qRgba(30, 120, 200, 200));
    std::vector<zc::VectorObject> out;
    for (int i = 0; i < count; ++i) {
        zc::VectorObject o;
        const int x = int(rng.bounded(3400)), y = int(rng.bounded(1800));
        const int w = 80 + int(rng.bounded(300)), h = 40 + int(rng.bounded(200));
        // With x below 3400 and w at most 379, Right is at most 3399 + 379 − 1 = 3777. Likewise
        // Bottom is at most 1799 + 239 − 1 = 2037, so every object lies within the 3840 × 2160
        // picture.
        o.Left = x, o.Top = y, o.Right = x + w - 1, o.Bottom = y + h - 1;
        o.PenColor = qRgb(220, 30, 30);
        o.PenWidth = 3;
        o.BrushColor = qRgb(255, 255, 255);
        o.Shadow = {true, 3, 2, 2, 80};
        switch (i % 9) {
        case 0:
            o.Kind = VectorKind::TextBox;
            o.BrushSolid = true;
            o.BorderWidth = 3;
            o.TextFont = QFont(QStringLiteral("DejaVu Sans"), 14);
            QTextCursor(o.Document()).insertText(QStringLiteral("标注 annotation %1\nsecond line").arg(i));
            break;
        case 1: {
            o.Kind = VectorKind::Polyline;
            QPolygonF pts;
            // Sixty points spread evenly across the width, with a zigzag that drops (k % 7) × 6
            // pixels below the middle line. For example, k = 6 is 36 pixels down and k = 7 is back
            // on the line.
            for (int k = 0; k < 60; ++k)
                pts << QPointF(x + k * w / 60.0, y + h / 2.0 + (k % 7) * 6);
            o.SetAbsolutePoints(pts);
            break;
        }
        case 2:
            o.Kind = VectorKind::Line;
            o.End = zc::VectorEnd::Arrow;
            o.BrushSolid = true;
            o.BrushColor = o.PenColor;
            break;
        case 3:
            o.Kind = VectorKind::Box;
            break;
        case 4:
            o.Kind = VectorKind::Box;
            o.BrushSolid = true;
            o.Name = zc::kRoundName;
            break;
        case 5:
            o.Kind = VectorKind::Ellipse;
            break;
        case 6:
            o.Kind = VectorKind::Ellipse;
            o.BrushSolid = true;
            o.Transparency = 160;
            break;
        case 7:
            o.Kind = VectorKind::Box;
            o.Highlight = true;
            o.BrushSolid = true;
            o.BrushColor = qRgb(255, 255, 0);
            break;
        default:
            o.Kind = VectorKind::Picture;
            // QImage assignment shares the one 64 × 64 stamp's pixels among all picture objects
            // rather than copying them.
            o.Picture = stamp;
            break;
        }
        out.push_back(std::move(o));
    }
    return out;
}

// A function-local static, built on the first call and then reused by both benchmarks. Its build
// cost lands outside the timed loops.
const QImage& Shot() {
    static const QImage img = Picture4K();
    return img;
}

// Counts the paint events of the view, to show that every drag step was painted.
struct PaintCounter : QObject {
    int paints = 0;
    // Returns false so the paint event still reaches the viewport; the counter only observes.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Sends synchronously, so the view has handled the event when this returns. The changing button is
// always left. The held-button set is passed separately, which is why a release passes NoButton.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void DragRepaint(benchmark::State& state) {
    auto view = std::make_unique<zc::VectorView>();
    view->resize(1600, 1000);
    view->show();
    // Processes events for at most 200 passes of up to 10 ms each, stopping early once the window
    // is exposed. If exposure never comes, the loop still ends after 200 passes.
    for (int i = 0; i < 200 && !(view->windowHandle() && view->windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    view->SetImage(Shot());
    for (zc::VectorObject& o : MixedObjects(200))
        view->AddObject(std::move(o));
    // A filled box in the middle of the visible part, on top, to drag about.
    zc::VectorObject box;
    box.Kind = zc::VectorKind::Box;
    box.Left = 300, box.Top = 300, box.Right = 499, box.Bottom = 449;
    box.BrushSolid = true;
    box.BrushColor = qRgb(90, 200, 90);
    box.PenWidth = 3;
    box.Shadow = {true, 4, 5, 5, 80};
    const int boxId = view->AddObject(box);
    // Scales to whichever axis is tighter so the whole picture fits. For a 1600 × 1000 viewport
    // this is min(0.417, 0.463) × 100 ≈ 41.7 %.
    if (state.range(0) != 0) // the whole picture in the view
        view->SetZoom(
            std::min(double(view->viewport()->width()) / 3840, double(view->viewport()->height()) / 2160) *
            100);
    view->SetViewXY(0, 0);
    view->viewport()->repaint(); // every sprite of the visible part into the cache
    // Drains pending events before the counter is installed, so setup paints are not counted.
    QApplication::processEvents();

    QWidget* vp = view->viewport();
    PaintCounter counter;
    vp->installEventFilter(&counter);
    // Bitmap point (400, 370) lies inside the box's 300–499 × 300–449 area. The press therefore
    // lands on the box, converted to screen coordinates for the current zoom.
    QPoint at(int(view->XBmp2Scr(400)), int(view->YBmp2Scr(370)));
    SendMouse(vp, QEvent::MouseButtonPress, at, Qt::LeftButton);
    int step = 0;
    bool moved = false;
    for (auto _ : state) {
        // x goes +6 for 20 steps and then −6 for 20, while y goes +3 and −3 in runs of 10. After
        // 20 steps the pointer is 120 to the right with y back at its start, and after 40 steps it
        // is back where it began, so the drag stays bounded however long it runs.
        at += QPoint(step % 40 < 20 ? 6 : -6, step % 20 < 10 ? 3 : -3);
        ++step;
        SendMouse(vp, QEvent::MouseMove, at, Qt::LeftButton);
        QApplication::processEvents(); // the repaint of the damaged strips
        // Sticks at true once the box's left edge has ever left 300.
        moved = moved || view->Object(boxId)->Left != 300;
    }
    SendMouse(vp, QEvent::MouseButtonRelease, at, Qt::NoButton);
    // A run of a single iteration is not reported as an error.
    if (!moved && state.iterations() > 1)
        state.SkipWithError("the drag did not move the box");
    // Paint events per step; the max with 1 avoids dividing by zero. A value near 1 means each
    // move caused exactly one repaint.
    state.counters["paints_per_step"] =
        double(counter.paints) / double(std::max<std::int64_t>(1, state.iterations()));
    // kIsRate divides the step count by the measured time, giving steps per second to compare with
    // 60.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void OkRender(benchmark::State& state) {
    const bool antialias = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        QImage target = Shot();
        // target shares Shot()'s pixels until detach() copies them. Doing it here keeps the deep
        // copy out of the timed render and leaves the shared picture unchanged.
        target.detach();
        std::vector<zc::VectorObject> objects = MixedObjects(200);
        state.ResumeTiming();
        zc::RenderVectorObjects(target, objects, antialias);
        // Keeps the rendered pixels observable so the render is not optimised away.
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

// Wall-clock time is reported because each step includes event processing as well as computation.
BENCHMARK(DragRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OkRender)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // Falls back to the offscreen platform only when none is set. It must run before QApplication,
    // which picks the platform plugin.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

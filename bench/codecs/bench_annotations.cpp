// Saving a 3840 × 2160 capture with 20 drawing objects still editable, beside the plain save of
// the same flattened picture: the file size (counter size_ratio) and the save time. The save
// with objects includes everything the editor does then: finding the picture's objects by its
// checksum, writing the objects' text and the two chunks. Recording the objects at the board's
// OK (packing the pixels under them) is measured on its own.
#include "ScreenshotImage.h"
#include "codecs/ImageCodecs.h"
#include "codecs/PngAnnotationChunks.h"
#include "view/EditableAnnotations.h"
#include "view/VectorRender.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace zc;

namespace {

std::vector<VectorObject> TwentyObjects() {
    std::vector<VectorObject> out;
    for (int i = 0; i < 20; ++i) {
        VectorObject o;
        const int x = 150 + (i % 5) * 720, y = 120 + (i / 5) * 500;
        o.PenColor = qRgb(220, 30, 30);
        o.PenWidth = 4;
        o.Shadow.Enabled = i % 3 == 0;
        switch (i % 6) {
        case 0:
            o.Kind = VectorKind::Box;
            o.SetBox(QRect(x, y, 420, 260));
            break;
        case 1:
            o.Kind = VectorKind::Line;
            o.End = VectorEnd::Arrow;
            o.Left = x, o.Top = y, o.Right = x + 380, o.Bottom = y + 200;
            break;
        case 2: {
            o.Kind = VectorKind::TextBox;
            o.SetBox(QRect(x, y, 360, 90));
            o.BrushSolid = true;
            o.BrushColor = qRgb(255, 255, 220);
            QTextCursor(o.Document()).insertText(QStringLiteral("这里需要修改 step %1").arg(i));
            break;
        }
        case 3:
            o.Kind = VectorKind::Box;
            o.Highlight = true;
            o.BrushColor = qRgb(255, 255, 0);
            o.SetBox(QRect(x, y, 500, 40));
            break;
        case 4:
            o.Kind = VectorKind::Ellipse;
            o.SetBox(QRect(x, y, 300, 180));
            break;
        default:
            o.Kind = VectorKind::Polyline;
            o.SetAbsolutePoints(
                QPolygonF({QPointF(x, y), QPointF(x + 120, y + 90), QPointF(x + 260, y + 30)}));
            break;
        }
        out.push_back(std::move(o));
    }
    return out;
}

struct Scene {
    QImage before = MakeScreenshot();
    QImage flattened;
    std::vector<VectorObject> objects = TwentyObjects();
    EditableAnnotations kept;
    Scene() {
        flattened = before.copy();
        std::vector<VectorObject> drawn = EditableAnnotations::CloneObjects(objects);
        RenderVectorObjects(flattened, drawn, true);
        kept.Record(before, flattened, objects);
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

QByteArray Save(const QImage& picture, const EditableAnnotations* kept) {
    codecs::ImageParams p;
    if (kept)
        if (const EditableState* s = kept->Find(picture))
            p.privateChunks = kept->Chunks(*s);
    QByteArray out;
    codecs::WriteImage(picture, &out, codecs::FileType::Png, p);
    return out;
}

void BM_SavePng_Plain(benchmark::State& state) {
    const Scene& s = TheScene();
    QByteArray out;
    for (auto _ : state)
        out = Save(s.flattened, nullptr);
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_SavePng_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SavePng_WithEditableObjects(benchmark::State& state) {
    const Scene& s = TheScene();
    QByteArray out;
    for (auto _ : state)
        out = Save(s.flattened, &s.kept);
    state.counters["bytes"] = double(out.size());
    state.counters["size_ratio"] = double(out.size()) / double(Save(s.flattened, nullptr).size());
}
BENCHMARK(BM_SavePng_WithEditableObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

// The work the board's OK adds: the pixels under the objects packed, the objects copied.
void BM_RecordObjectsOnOk(benchmark::State& state) {
    const Scene& s = TheScene();
    for (auto _ : state) {
        EditableAnnotations kept;
        kept.Record(s.before, s.flattened, s.objects);
        benchmark::DoNotOptimize(kept.Count());
    }
}
BENCHMARK(BM_RecordObjectsOnOk)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a save costs on top when the picture's checksum is not known yet (a file just opened).
void BM_PixelChecksum(benchmark::State& state) {
    const Scene& s = TheScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(codecs::PixelChecksum(s.flattened));
}
BENCHMARK(BM_PixelChecksum)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

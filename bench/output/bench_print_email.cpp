// The print window's preview redrawn after a control change, and the e-mail window's
// re-encoding after a change of format, for a 4K capture; each beside the work it cannot
// avoid (the codec's own encode). Runs offscreen.
//   build-*/bench/output/bench_print_email --benchmark_min_time=5x
#include "../codecs/ScreenshotImage.h"
#include "codecs/ImageCodecs.h"
#include "output/UEmailWindow.h"
#include "output/UPrintWindow.h"
#include "settings/UProgramSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QImage& Capture() {
    static const QImage image = [] {
        QImage im = MakeScreenshot();
        im.setDotsPerMeterX(3780);
        im.setDotsPerMeterY(3780);
        return im;
    }();
    return image;
}

struct PrintSetup {
    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
    zc::TProgramSettings settings{96};
    PrintSetup() {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("x.pdf"));
        printer.setPageSize(QPageSize(QPageSize::Letter));
    }
};

// From opening the window (the reduced copies are made here) to its first miniature.
void BM_PrintWindowOpen(benchmark::State& state) {
    PrintSetup s;
    for (auto _ : state) {
        zc::TPrintWindow w(nullptr, s.settings, s.printer, Capture(), 96, 96);
        w.show();
        benchmark::DoNotOptimize(w.PreviewImage().constBits());
    }
}
BENCHMARK(BM_PrintWindowOpen)->Unit(benchmark::kMillisecond);

// One control change (a margin typed), which redraws the preview.
void BM_PrintPreviewAfterMarginChange(benchmark::State& state) {
    PrintSetup s;
    s.settings.Print_DividedbyScreenSize = static_cast<int>(state.range(0));
    zc::TPrintWindow w(nullptr, s.settings, s.printer, Capture(), 96, 96);
    w.show();
    int i = 0;
    for (auto _ : state) {
        w.Edit1->setText(++i % 2 ? QStringLiteral("1.10") : QStringLiteral("1.00"));
        benchmark::DoNotOptimize(w.PreviewImage().constBits());
    }
}
BENCHMARK(BM_PrintPreviewAfterMarginChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Size mode and unit: the other controls that change the whole miniature.
void BM_PrintPreviewAfterSizeModeChange(benchmark::State& state) {
    PrintSetup s;
    zc::TPrintWindow w(nullptr, s.settings, s.printer, Capture(), 96, 96);
    w.show();
    int i = 0;
    for (auto _ : state) {
        w.ComboBox1->setCurrentIndex(++i % 4);
        benchmark::DoNotOptimize(w.PreviewImage().constBits());
    }
}
BENCHMARK(BM_PrintPreviewAfterSizeModeChange)->Unit(benchmark::kMillisecond);

zc::codecs::ImageParams EncodeParams(int format) {
    zc::codecs::ImageParams p;
    p.jpegQuality = 90;
    if (format == 1) { // GIF 256
        p.samplesPerPixel = 1;
        p.bitsPerSample = 8;
    }
    return p;
}

zc::codecs::FileType TypeOf(int format) {
    using zc::codecs::FileType;
    switch (format) {
    case 0:
        return FileType::Bmp;
    case 1:
        return FileType::Gif;
    case 2:
        return FileType::Jpeg;
    case 4:
        return FileType::Tiff;
    case 5:
        return FileType::Pdf;
    default:
        return FileType::Png;
    }
}

// The codec alone, as the yardstick (range: the e-mail format index; PNG is 16M).
void BM_CodecEncodeOnly(benchmark::State& state) {
    const int format = static_cast<int>(state.range(0));
    QByteArray bytes;
    for (auto _ : state) {
        zc::codecs::WriteImage(Capture(), &bytes, TypeOf(format), EncodeParams(format));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["KB"] = double(bytes.size()) / 1024;
}
BENCHMARK(BM_CodecEncodeOnly)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The e-mail window switched to the format from BMP: encoding, preview and size text.
void BM_EmailFormatChange(benchmark::State& state) {
    const int format = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    zc::TProgramSettings settings{96};
    settings.EmailFormat = 0;
    settings.JPEGEmailQuality = 6; // "90"
    settings.GIFEmailQuality = 6;  // "256"
    zc::EmailWindowServices sv;
    sv.DataFolder = dir.path() + "/";
    zc::TEmailWindow w(nullptr, settings, Capture(), 96, 96, sv);
    w.show();
    const bool withPreview = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.FormatList->setCurrentIndex(format == 0 ? 4 : 0);
        w.WaitForPreview();
        state.ResumeTiming();
        w.FormatList->setCurrentIndex(format);
        if (withPreview)
            w.WaitForPreview();
        benchmark::DoNotOptimize(w.EncodedStream().data());
    }
    w.WaitForPreview(); // outside the loop: not timed
}
// Second argument 0: until the file and its size are there (the window answers again);
// 1: until the preview of a lossy format, decoded on a worker thread, is shown too.
BENCHMARK(BM_EmailFormatChange)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0}})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({5, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Capture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Codec speed on a 3840 × 2160 screenshot, side by side with Qt's own codecs.
//   bench_codecs                      run the benchmarks (file sizes in the "bytes" counter)
//   bench_codecs --fixture DIR        write DIR/shot.ppm and DIR/shot.png for compare_codecs.sh
#include "ScreenshotImage.h"
#include "codecs/CodecInternal.h"
#include "codecs/ImageCodecs.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace codecs = zc::codecs;

namespace {

// Every benchmark here encodes or decodes this one screenshot. It is built on first use, which
// needs the QGuiApplication that main creates first.
const QImage& Shot() {
    static const QImage image = MakeScreenshot();
    return image;
}

// Encodes with the project's writer into a fresh array, changing only jpegQuality from the default
// parameters.
QByteArray Encode(codecs::FileType type, int quality = 90) {
    codecs::ImageParams p;
    p.jpegQuality = quality;
    QByteArray out;
    codecs::WriteImage(Shot(), &out, type, p);
    return out;
}

// Goes through QImage::save into an in-memory QBuffer. A quality of −1 leaves Qt's default
// settings.
QByteArray QtEncode(const char* format, int quality = -1) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    Shot().save(&buffer, format, quality);
    return out;
}

// Throughput counts the picture's 32-bit pixels (33 MB a frame).
void BM_PngEncode_Ours(benchmark::State& state) {
    QByteArray out;
    for (auto _ : state)
        out = Encode(codecs::FileType::Png);
    state.counters["bytes"] = double(out.size());
    // Each iteration counts 3840 × 2160 × 4 = 33,177,600 bytes, so the rate is raw pixel bytes per
    // second whatever the output size.
    state.SetBytesProcessed(int64_t(state.iterations()) * Shot().sizeInBytes());
}
BENCHMARK(BM_PngEncode_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same encode on a fixed number of threads: one core (one stream), two cores (the bands
// the writer takes there).
void BM_PngEncode_OursOnCores(benchmark::State& state) {
    const int cores = int(state.range(0));
    const QImage& shot = Shot();
    // Derives the band count from 2160 rows of 3840 × 4 = 15,360 bytes and the given core count.
    // The count is reported in the "bands" counter.
    const int bands = codecs::detail::DefaultPngBands(shot.height(), size_t(shot.width()) * 4, cores);
    QByteArray out;
    for (auto _ : state) {
        // Emptied each iteration so every encode starts from an empty array.
        out.clear();
        codecs::detail::WritePngInBands(shot, codecs::ImageParams{}, bands, &out, nullptr, cores);
    }
    state.counters["bytes"] = double(out.size());
    state.counters["bands"] = bands;
    state.SetBytesProcessed(int64_t(state.iterations()) * shot.sizeInBytes());
}
BENCHMARK(BM_PngEncode_OursOnCores)
    ->ArgName("cores")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PngEncode_QImageSave(benchmark::State& state) {
    QByteArray out;
    for (auto _ : state)
        out = QtEncode("PNG");
    state.counters["bytes"] = double(out.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * Shot().sizeInBytes());
}
BENCHMARK(BM_PngEncode_QImageSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngEncode_Ours_Palette256(benchmark::State& state) {
    codecs::ImageParams p;
    p.samplesPerPixel = 1;
    QByteArray out;
    for (auto _ : state)
        codecs::WriteImage(Shot(), &out, codecs::FileType::Png, p);
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_PngEncode_Ours_Palette256)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegEncode_Ours_Q90(benchmark::State& state) {
    QByteArray out;
    for (auto _ : state)
        out = Encode(codecs::FileType::Jpeg, 90);
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_JpegEncode_Ours_Q90)->Unit(benchmark::kMillisecond)->UseRealTime();

// What cjpeg does once it has read its PPM: packed RGB rows straight into libjpeg-turbo
// (quality 90, its default 4:2:0, no Huffman optimisation). The encoder-only yardstick.
void BM_JpegEncode_LibjpegRgbRows_Q90(benchmark::State& state) {
    // Converted once, outside the loop, to three bytes per pixel. This matches input_components =
    // 3 and JCS_RGB, so each scan line can be passed to libjpeg as it is.
    const QImage rgb = Shot().convertToFormat(QImage::Format_RGB888);
    unsigned long size = 0;
    for (auto _ : state) {
        jpeg_compress_struct c{};
        jpeg_error_mgr err{};
        // Uses libjpeg's standard error manager, whose fatal-error handler exits the process.
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        unsigned char* mem = nullptr;
        size = 0;
        // libjpeg-turbo allocates and grows mem while compressing and sets size at the finish. The
        // buffer is released with free each iteration.
        jpeg_mem_dest(&c, &mem, &size);
        c.image_width = JDIMENSION(rgb.width());
        c.image_height = JDIMENSION(rgb.height());
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // jpeg_set_defaults reads in_color_space, so the colour space must be set before this
        // call.
        jpeg_set_defaults(&c);
        // TRUE forces baseline-compatible quantisation tables.
        jpeg_set_quality(&c, 90, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            // jpeg_write_scanlines takes non-const row pointers, hence the cast on the read-only
            // scan line.
            JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(c.next_scanline)));
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::free(mem);
    }
    // Bytes from the last iteration; every iteration encodes the same rows.
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_JpegEncode_LibjpegRgbRows_Q90)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegEncode_QImageSave_Q90(benchmark::State& state) {
    QByteArray out;
    for (auto _ : state)
        out = QtEncode("JPEG", 90);
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_JpegEncode_QImageSave_Q90)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngRead_Ours(benchmark::State& state) {
    // Encoded once before the loop so only decoding is timed. The Qt decoder benchmarks read the
    // same bytes.
    const QByteArray png = Encode(codecs::FileType::Png);
    for (auto _ : state)
        benchmark::DoNotOptimize(codecs::ReadImage(png));
}
BENCHMARK(BM_PngRead_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngRead_QImage(benchmark::State& state) {
    const QByteArray png = Encode(codecs::FileType::Png);
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage::fromData(png, "PNG"));
}
BENCHMARK(BM_PngRead_QImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegRead_Ours(benchmark::State& state) {
    const QByteArray jpeg = Encode(codecs::FileType::Jpeg, 90);
    for (auto _ : state)
        benchmark::DoNotOptimize(codecs::ReadImage(jpeg));
}
BENCHMARK(BM_JpegRead_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegRead_QImage(benchmark::State& state) {
    const QByteArray jpeg = Encode(codecs::FileType::Jpeg, 90);
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage::fromData(jpeg, "JPEG"));
}
BENCHMARK(BM_JpegRead_QImage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Overrides any platform already set, unlike the editor benchmarks, and must come before
    // QGuiApplication.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Fixture mode needs exactly "--fixture DIR". The && stops after a failed PPM write, so the
    // PNG is written only if the PPM succeeded, and either failure returns 1.
    if (argc == 3 && std::strcmp(argv[1], "--fixture") == 0) {
        const QDir dir(QString::fromLocal8Bit(argv[2]));
        codecs::ImageParams p;
        const bool ok =
            codecs::WriteImage(Shot(), dir.filePath(QStringLiteral("shot.ppm")), codecs::FileType::Pnm, p) &&
            codecs::WriteImage(Shot(), dir.filePath(QStringLiteral("shot.png")), codecs::FileType::Png, p);
        return ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// bench_ocr IMAGE [RUNS] — text recognition in process: the first reading of IMAGE (which
// loads the models) and the median of RUNS more (models loaded), in milliseconds, and how
// many characters came out. bench/compare_ocr.sh runs it beside the tesseract command.
#include "codecs/ImageCodecs.h"
#include "ocr/TextRecognizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    ::setenv("ZC_OCR_MODULE", ZC_BUILD_OCR_MODULE, 0);
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ocr IMAGE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QString error;
    const QImage image = zc::codecs::ReadImage(QString::fromLocal8Bit(argv[1]), nullptr, &error);
    if (image.isNull()) {
        std::fprintf(stderr, "bench_ocr: %s\n", qPrintable(error));
        return 4;
    }
    QElapsedTimer t;
    t.start();
    zc::ocr::RecognitionOutcome first = zc::ocr::Recognize(image);
    const qint64 firstMs = t.elapsed();
    if (!first.ok) {
        std::fprintf(stderr, "bench_ocr: %s\n", qPrintable(first.error));
        return 4;
    }
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        t.restart();
        zc::ocr::Recognize(image);
        times.push_back(t.elapsed());
    }
    std::sort(times.begin(), times.end());
    std::printf("first reading (models loaded with it)  %6lld ms\n", static_cast<long long>(firstMs));
    std::printf("reading, models loaded (median of %d)   %6lld ms\n", runs,
                static_cast<long long>(times[times.size() / 2]));
    std::printf("characters read                          %6lld\n",
                static_cast<long long>(first.text.Joined().size()));
    return 0;
}

// Whole-desktop grab speed at the screen's size (run it on a 3840 × 2160 display:
// bench/grab/run-bench-grab), side by side with the physical limit (one memcpy of the
// same number of bytes) and with Qt's own QScreen::grabWindow(0).
// Peak memory is reported as counters: the process's peak resident size in MB after the
// benchmark, and the size of the started application before any grab.
#include "capture/UScreenGrab.h"
#include "platform/PlatformApi.h"
#include "platform/x11/X11Platform.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

double PeakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

double g_baseMB = 0;

void Report(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    state.counters["peak_MB"] = PeakMB();
    state.counters["base_MB"] = g_baseMB;
}

std::size_t DesktopBytes() {
    const QRect d = zc::platform::Platform().DesktopRect();
    return std::size_t(d.width()) * std::size_t(d.height()) * 4;
}

// Registered first, so its peak is not raised by the others.
void BM_GrabDesktop(benchmark::State& state) {
    zc::TScreenGrab grab(zc::platform::Platform());
    QImage bitmap;
    grab.GrabDesktop(bitmap, false); // first use makes and touches the shared segment
    for (auto _ : state) {
        grab.GrabDesktop(bitmap, false);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    state.SetLabel(QString("%1x%2").arg(bitmap.width()).arg(bitmap.height()).toStdString());
    Report(state, DesktopBytes());
}
BENCHMARK(BM_GrabDesktop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy(benchmark::State& state) {
    const std::size_t n = DesktopBytes();
    std::vector<unsigned char> a(n, 1), b(n, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    Report(state, n);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QScreenGrabWindow(benchmark::State& state) {
    QScreen* screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        QPixmap p = screen->grabWindow(0);
        benchmark::DoNotOptimize(p.cacheKey());
    }
    Report(state, DesktopBytes());
}
BENCHMARK(BM_QScreenGrabWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same grab into a new bitmap each time: the page faults of a fresh 33 MB buffer.
void BM_GrabDesktopFreshBitmap(benchmark::State& state) {
    zc::TScreenGrab grab(zc::platform::Platform());
    for (auto _ : state) {
        QImage bitmap;
        grab.GrabDesktop(bitmap, false);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    Report(state, DesktopBytes());
}
BENCHMARK(BM_GrabDesktopFreshBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fallback without shared memory.
void BM_CopyScreenWithoutShm(benchmark::State& state) {
    qputenv("ZC_NO_SHM", "1");
    auto plain = zc::platform::X11Platform::Create();
    qunsetenv("ZC_NO_SHM");
    if (!plain) {
        state.SkipWithError("no X11");
        return;
    }
    const QRect d = plain->DesktopRect();
    QImage bitmap(d.size(), QImage::Format_RGB32);
    bitmap.fill(0);
    for (auto _ : state) {
        plain->CopyScreen(d, bitmap, QPoint(0, 0));
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    Report(state, DesktopBytes());
}
BENCHMARK(BM_CopyScreenWithoutShm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first grab of a fresh platform: making and touching the shared segment.
void BM_FirstGrabOfAFreshPlatform(benchmark::State& state) {
    for (auto _ : state) {
        auto fresh = zc::platform::X11Platform::Create();
        if (!fresh) {
            state.SkipWithError("no X11");
            return;
        }
        zc::TScreenGrab grab(*fresh);
        QImage bitmap(fresh->DesktopRect().size(), QImage::Format_RGB32);
        bitmap.fill(0);
        grab.GrabDesktop(bitmap, false);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    Report(state, DesktopBytes());
}
BENCHMARK(BM_FirstGrabOfAFreshPlatform)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    g_baseMB = PeakMB();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Settings stream speed: the file is read once at start and written at a few moments.
#include "settings/UProgramSettings.h"

#include <benchmark/benchmark.h>

static void BM_WriteSettings(benchmark::State& state) {
    zc::TProgramSettings s(96);
    s.AutoOutputFolder = QStringLiteral("/home/user/图片/截图");
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ToStream());
}
BENCHMARK(BM_WriteSettings);

static void BM_ReadSettings(benchmark::State& state) {
    zc::TProgramSettings s(96);
    s.AutoOutputFolder = QStringLiteral("/home/user/图片/截图");
    const QByteArray bytes = s.ToStream();
    for (auto _ : state)
        benchmark::DoNotOptimize(zc::TProgramSettings::FromStream(bytes, 96));
}
BENCHMARK(BM_ReadSettings);

// One magazine frame, as the program's loop runs it, over a full page of chapter 4 (the release
// statistics) with the first song playing.
#include <benchmark/benchmark.h>

#include "bench/magazine_setup.h"
#include "content/chapter_view.h"
#include "display/frame.h"
#include "magazine/magazine.h"
#include "music/module_player.h"

static void BM_MagazineFrame(benchmark::State& state) {
    PrepareMagazine();
    for (auto _ : state) {
        RunMagazineFrame();
        benchmark::DoNotOptimize(frameBuffer);
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = chapterView.lineCount;
    state.counters["channels"] = ModuleChannels();
    EndMagazine();
}
BENCHMARK(BM_MagazineFrame);

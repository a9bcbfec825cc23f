// Module mixing against its limit, real time: one second of a module per iteration; and a load.
#include <benchmark/benchmark.h>

#include "content/assets.h"
#include "display/runtime.h"
#include "music/module_player.h"
#include "music/virtual_output.h"

static void BM_MixModule_OneSecond(benchmark::State& state) {
    UseVirtualClock(true);
    UseVirtualAudioForModules();
    PlayModule(static_cast<int>(state.range(0)));
    for (auto _ : state) AdvanceVirtualClock(1.0);
    ModuleStop();
    ModuleFree();
    UseVirtualClock(false);
    // Seconds of music mixed per second of CPU: the headroom over real time.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixModule_OneSecond)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Loading a built-in module, as a Music click does on the main thread before the module starts:
// libxmp's load, the analyser's table and the check that both hold the same notes.
static void BM_LoadModule(benchmark::State& state) {
    const Blob blob = ModuleImage(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ModuleLoad(blob.data, static_cast<std::int32_t>(blob.size)));
    ModuleFree();
    // The share of a 60 Hz frame one load takes.
    state.counters["x_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) / 60,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadModule)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Module mixing against its limit, real time: one second of a module per iteration.
#include <benchmark/benchmark.h>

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

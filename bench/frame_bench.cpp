// The limit every frame-sized benchmark is compared with: a plain copy of one frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

static void BM_Memcpy_Frame(benchmark::State& state) {
    std::vector<std::uint32_t> src(480000, 0x123456u), dst(480000);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), 480000 * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 1920000);
}
BENCHMARK(BM_Memcpy_Frame);

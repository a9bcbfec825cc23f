// The limit every frame-sized benchmark is compared with: a plain copy of one frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "display/frame.h"

static void BM_Memcpy_Frame(benchmark::State& state) {
    std::vector<std::uint32_t> src(kFramePixels, 0x123456u), dst(kFramePixels);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), sizeof(std::uint32_t) * kFramePixels);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sizeof(std::uint32_t) * kFramePixels);
}
BENCHMARK(BM_Memcpy_Frame);

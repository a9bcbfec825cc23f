// Conversion of one full 800 × 600 frame, row by row into a surface of the converter's format.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "display/convert.h"
#include "display/frame.h"

namespace {
// Times one row converter over a whole frame; bytesPerPixel must be what convert writes per pixel,
// because the surface is sized from it and a smaller value would let rows run past its end.
void ConvertFrame(benchmark::State& state, RowConverter convert, int bytesPerPixel) {
    std::vector<std::uint32_t> frame(kFramePixels);
    // Varied pixels with the top byte clear: i = 1 gives 0x9E3779B1, masked to 0x3779B1.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const int pitch = 800 * bytesPerPixel;
    std::vector<std::uint8_t> surface(static_cast<std::size_t>(pitch) * 600);
    for (auto _ : state) {
        for (int y = 0; y < 600; ++y) convert(frame.data() + y * 800, surface.data() + y * pitch, 800);
        // These two calls keep the compiler from dropping writes that nothing reads.
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    // Counts the 4-byte source pixels whatever the target format, so the rates of the 2-, 3- and
    // 4-byte converters compare directly.
    state.SetBytesProcessed(state.iterations() * sizeof(std::uint32_t) * kFramePixels);
}
}  // namespace

// Registers a pair for each converter, so the name must exist both unqualified and in scalar::.
#define VQM_CONVERT_BENCH(name, bpp)                                                                 \
    static void BM_Convert_##name(benchmark::State& s) { ConvertFrame(s, name, bpp); }               \
    BENCHMARK(BM_Convert_##name);                                                                    \
    static void BM_ConvertScalar_##name(benchmark::State& s) { ConvertFrame(s, scalar::name, bpp); } \
    BENCHMARK(BM_ConvertScalar_##name);

VQM_CONVERT_BENCH(Copy32, 4)
VQM_CONVERT_BENCH(Swap32, 4)
VQM_CONVERT_BENCH(Pack24, 3)
VQM_CONVERT_BENCH(Pack24Swapped, 3)
VQM_CONVERT_BENCH(To565, 2)
VQM_CONVERT_BENCH(To565Swapped, 2)
VQM_CONVERT_BENCH(To555, 2)
VQM_CONVERT_BENCH(To555Swapped, 2)

// The sharp scaling made while converting, as presented under a software rasteriser, straight to
// the letterbox of 1920 × 1080 (1440 × 1080) and of 3840 × 2160 (2880 × 2160). The limit is a
// plain copy of the same screen's bytes, in the same run (BM_MemcpyScreen).
namespace {
struct Letterbox {
    int w, h, k;
};
// The benchmarks' Arg values index this table.
constexpr Letterbox kLetterboxes[] = {{1440, 1080, 2}, {2880, 2160, 4}};
}  // namespace

static void BM_ConvertSharp_Swap32(benchmark::State& state) {
    const Letterbox box = kLetterboxes[state.range(0)];
    std::vector<std::uint32_t> frame(kFramePixels);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    // Planned once outside the timed loop, so only the conversion is measured.
    SharpScaling scaling = PlanSharpScaling(box.w, box.h, 800, 600, box.k);
    std::vector<std::uint8_t> surface(static_cast<std::size_t>(box.w) * 4 * box.h);
    for (auto _ : state) {
        ConvertFrameSharp(frame.data(), 800, 600, Swap32, {surface.data(), box.w * 4, 4}, scaling);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    // Counts bytes written, not read: 1440 × 4 × 1080 = 6,220,800 for Arg(0), the same count
    // BM_MemcpyScreen reports.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(surface.size()));
}
BENCHMARK(BM_ConvertSharp_Swap32)->Arg(0)->Arg(1);

static void BM_MemcpyScreen(benchmark::State& state) {
    const Letterbox box = kLetterboxes[state.range(0)];
    // Both buffers are filled here, so first-touch page faults stay out of the timing.
    std::vector<std::uint8_t> from(static_cast<std::size_t>(box.w) * 4 * box.h, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(to.size()));
}
// Keep these arguments the same as BM_ConvertSharp_Swap32's, or a size loses its limit.
BENCHMARK(BM_MemcpyScreen)->Arg(0)->Arg(1);

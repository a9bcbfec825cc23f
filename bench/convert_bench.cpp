// Conversion of one full 800 × 600 frame, row by row into a surface of the converter's format.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "display/convert.h"
#include "display/frame.h"

namespace {
// The buffers are made before the timed loop, so only the conversion is measured. Taking the
// converter as a pointer lets every format and both variants share this loop.
void ConvertFrame(benchmark::State& state, RowConverter convert, int bytesPerPixel) {
    std::vector<std::uint32_t> frame(kFramePixels);
    // Varied but repeatable pixels with the top byte clear: pixel 1 is 0x3779B1 in every run.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    // Rows follow each other without padding: 3 bytes per pixel give 2400 bytes a row and
    // 1,440,000 in all.
    const int pitch = 800 * bytesPerPixel;
    std::vector<std::uint8_t> surface(static_cast<std::size_t>(pitch) * 600);
    for (auto _ : state) {
        for (int y = 0; y < 600; ++y) convert(frame.data() + y * 800, surface.data() + y * pitch, 800);
        // Makes the compiler treat the surface as read, or it could drop conversions whose result
        // nobody uses.
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    // Counts source bytes, four per pixel, whatever the target format, so the rates of different
    // converters compare directly.
    state.SetBytesProcessed(state.iterations() * sizeof(std::uint32_t) * kFramePixels);
}
}  // namespace

// Each use registers a pair, the plain name and its scalar:: namesake, on the same frame.
#define VQM_CONVERT_BENCH(name, bpp)                                                                 \
    static void BM_Convert_##name(benchmark::State& s) { ConvertFrame(s, name, bpp); }               \
    BENCHMARK(BM_Convert_##name);                                                                    \
    static void BM_ConvertScalar_##name(benchmark::State& s) { ConvertFrame(s, scalar::name, bpp); } \
    BENCHMARK(BM_ConvertScalar_##name);

// The second argument sizes the surface, so it must match the bytes the converter writes per
// pixel; a smaller one would let it write past the end.
VQM_CONVERT_BENCH(Copy32, 4)
VQM_CONVERT_BENCH(Swap32, 4)
VQM_CONVERT_BENCH(Pack24, 3)
VQM_CONVERT_BENCH(Pack24Swapped, 3)
VQM_CONVERT_BENCH(To565, 2)
VQM_CONVERT_BENCH(To565Swapped, 2)
VQM_CONVERT_BENCH(To555, 2)
VQM_CONVERT_BENCH(To555Swapped, 2)

// The frame converted and enlarged on the way in, as presented where the renderer cannot draw
// into textures: by 2 at 1920 × 1080 (1600 × 1200), by 4 at 3840 × 2160 (3200 × 2400).
static void BM_ConvertScaled_Copy32(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    std::vector<std::uint32_t> frame(kFramePixels);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    // Factor 2 gives rows of 6400 bytes and 1200 of them, 7,680,000 bytes in all.
    const int pitch = 800 * factor * 4;
    std::vector<std::uint8_t> surface(static_cast<std::size_t>(pitch) * 600 * factor);
    for (auto _ : state) {
        ConvertFrameScaled(frame.data(), 800, 600, Copy32, {surface.data(), pitch, 4}, factor);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    // Source bytes again, not enlarged ones, so a larger factor shows as a lower rate.
    state.SetBytesProcessed(state.iterations() * sizeof(std::uint32_t) * kFramePixels);
}
BENCHMARK(BM_ConvertScaled_Copy32)->Arg(2)->Arg(4);

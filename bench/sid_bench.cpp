// One 50 Hz tick of the intro's tune: the play call and 882 samples of synthesis. The counter
// x_realtime is seconds of sound made per second of work (a frame is 20 ms of sound).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/assets.h"
#include "sid/sid_machine.h"

namespace {
// Used until the built-in tunes are in the build: three voices, filter on, a note change per call.
const std::uint8_t kFallbackTune[] = {
    'P', 'S', 'I', 'D', 0, 2, 0, 0x7C, 0, 0, 0x10, 0x00, 0x10, 0x03, 0, 1, 0, 1,
};

std::vector<std::uint8_t> FallbackImage() {
    std::vector<std::uint8_t> image(kFallbackTune, kFallbackTune + sizeof(kFallbackTune));
    image.resize(0x7C, 0);
    const std::uint8_t code[] = {
        0x00, 0x10,                                            // load address 0x1000
        0x4C, 0x06, 0x10,                                      // 1000 JMP init
        0x4C, 0x1A, 0x10,                                      // 1003 JMP play
        0xA2, 0x18,                                            // 1006 LDX #$18
        0xBD, 0x40, 0x10,                                      // 1008 LDA $1040,X
        0x9D, 0x00, 0xD4,                                      //      STA $D400,X
        0xCA, 0x10, 0xF7,                                      //      DEX; BPL 1008
        0x60,                                                  //      RTS
        0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEE, 0x01, 0xD4,  // 101A INC $D401 (reads memory under the window)
        0xEE, 0x01, 0xD4, 0x60,
    };
    image.insert(image.end(), code, code + sizeof(code));
    image.resize(0x7C + 2 + 0x40, 0xEA);
    const std::uint8_t regs[25] = {0x00, 0x10, 0x00, 0x08, 0x41, 0x09, 0xA4, 0x00, 0x18, 0,    0,    0x21, 0x22,
                                   0xC8, 0x00, 0x06, 0,    0,    0x11, 0x0A, 0x89, 0x00, 0x30, 0xF7, 0x1F};
    image.insert(image.end(), regs, regs + sizeof(regs));
    return image;
}

void BM_SidRenderFrame(benchmark::State& state) {
    const Blob tune = SidTuneImage(1);
    std::vector<std::uint8_t> fallback;
    const std::uint8_t* image = tune.data;
    std::size_t size = tune.size;
    if (!image || size == 0) {
        fallback = FallbackImage();
        image = fallback.data();
        size = fallback.size();
    }
    auto machine = std::make_unique<SidMachine>();
    PrepareSidTune(*machine, image, size, 0);
    std::vector<std::int16_t> frame(kSamplesPerFrame);
    for (auto _ : state) {
        RenderFrame(*machine, frame.data(), kSamplesPerFrame);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.020, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SidRenderFrame);
}  // namespace

// One intro frame: the five drawing steps and the background fill, with a full line of scroller text.
#include <benchmark/benchmark.h>

#include "content/program_state.h"
#include "display/frame.h"
#include "display/runtime.h"
#include "intro/intro.h"

static void BM_IntroFrame(benchmark::State& state) {
    ResetProgramState();
    BuildIntroTexts();
    PrepareIntro();
    ResetRandom();
    PlaceStars();
    IntroAfterPresent();
    // Hold the scroller on a stretch of text without blanks so all 28 glyphs are drawn every frame.
    const std::size_t at = scrollerMessage.find("RELEASED BY THE VARNHOLTQUILLMERE");
    scrollerState = {static_cast<int>(at) + 1, -7.0};
    scrollerPauseUntil = CurrentTime() + 1e9;
    frameStep = 4;  // a 60 Hz frame: the stars keep moving
    for (auto _ : state) {
        DrawIntroFrame();
        IntroAfterPresent();
        tickClock += 0.8;
        benchmark::DoNotOptimize(frameBuffer);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sizeof(std::uint32_t) * kFramePixels);
}
BENCHMARK(BM_IntroFrame);

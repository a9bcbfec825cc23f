// Fuzz target: a PSID image of any bytes goes the player's own way, as a tune start does:
// PrepareSidTune, then one RenderFrame per play call for both buffers. Oracles: the same image
// played twice from the program's start gives the same samples, and no routine run outlasts its
// instruction bound (a run that did would take far longer than the bound's worth of
// instructions). A tune whose routine is still running at its bound is played no further: every
// later frame would cost the whole bound again, which would make the target a hundred times
// slower and show nothing new.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "sid/sid_machine.h"

namespace {
constexpr int kFrames = 16;  // both buffers of a tune start
std::int16_t first[kFrames][kSamplesPerFrame];
std::int16_t again[kFrames][kSamplesPerFrame];

// Far more than a bounded run needs even under the sanitizers (about 0.3 s for the 2,000,000
// instructions), far less than a run that ignored its bound.
constexpr double kSecondsPerRun = 5.0;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Returns the number of frames rendered. Each play is on a machine as the program starts with:
// the sample channel's output value outlives a tune start, so a second tune on the same machine
// may begin from another level.
int Play(const std::uint8_t* data, std::size_t size, std::int16_t (*out)[kSamplesPerFrame]) {
    const auto owned = std::make_unique<SidMachine>();
    SidMachine& machine = *owned;
    // The run ended at its RTS, not at the bound.
    auto returned = [&machine] { return machine.cpu.pc <= 1; };
    double t = Now();
    PrepareSidTune(machine, data, size, 0);
    // Init may run twice (play address 0 installs the vector first).
    Check(Now() - t < 2 * kSecondsPerRun);
    int f = 0;
    while (f < kFrames) {
        t = Now();
        RenderFrame(machine, out[f++], kSamplesPerFrame);
        Check(Now() - t < kSecondsPerRun);
        if (!returned()) break;
    }
    return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int frames = Play(data, size, first);
    Check(Play(data, size, again) == frames);
    Check(std::memcmp(first, again, sizeof first[0] * static_cast<std::size_t>(frames)) == 0);
    return 0;
}

// Fuzz target: a PSID image of any bytes goes the player's own way, as a tune start does:
// PrepareSidTune, then one RenderFrame per play call for both buffers. Oracles: the same image
// played twice from the program's start gives the same samples, and no routine run goes past its
// instruction bound (init kMaxRoutineInstructions, play kMaxPlayInstructions), as the counts the
// runs return say. A tune whose play routine is still running at its bound is played no further:
// every later frame would cost the whole bound again and show nothing new.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "sid/sid_machine.h"

namespace {
constexpr int kFrames = 16;  // both buffers of a tune start
std::int16_t first[kFrames][kSamplesPerFrame];
std::int16_t again[kFrames][kSamplesPerFrame];

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Returns the number of frames rendered. Each play is on a machine as the program starts with:
// the sample channel's output value outlives a tune start, so a second tune on the same machine
// may begin from another level.
int Play(const std::uint8_t* data, std::size_t size, std::int16_t (*out)[kSamplesPerFrame]) {
    const auto owned = std::make_unique<SidMachine>();
    SidMachine& machine = *owned;
    const long init = PrepareSidTune(machine, data, size, 0);
    Check(init >= 0 && init <= kMaxRoutineInstructions);
    int f = 0;
    while (f < kFrames) {
        const long play = RenderFrame(machine, out[f++], kSamplesPerFrame);
        Check(play >= 0 && play <= kMaxPlayInstructions);
        const bool returned = machine.cpu.pc <= 1;  // at its RTS
        Check(returned || play == kMaxPlayInstructions);
        if (!returned) break;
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

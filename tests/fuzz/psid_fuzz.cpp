// Fuzz target: a PSID image of any bytes is loaded, its init and 50 play calls run, then one frame
// of samples is synthesised. Routines are bounded lower than in the player so that a stuck
// routine costs milliseconds, not seconds; the code paths are the player's own.
#include <cstddef>
#include <cstdint>

#include "sid/sid_machine.h"

namespace {
SidMachine machine;
std::int16_t samples[kSamplesPerFrame];
constexpr long kFuzzRoutineBound = 20000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    machine.Reset();
    LoadPsid(machine, data, size);
    machine.cpu.RunRoutine(machine.initAddress, 0, kFuzzRoutineBound);
    for (int i = 0; i < 50; ++i) machine.cpu.RunRoutine(machine.playAddress, 0, kFuzzRoutineBound);
    machine.chip.RenderSamples(samples, kSamplesPerFrame, machine.memory);
    return 0;
}

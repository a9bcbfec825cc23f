// The module output on the virtual clock: mixed on the calling thread as virtual time passes, for
// tests and recorded sessions. The block just mixed ends at the current virtual time, so the
// audible position is that of its last frame.
#include <vector>

#include "display/runtime.h"
#include "music/module_player.h"
#include "music/virtual_output.h"

namespace {
std::vector<std::int16_t> scratch;

void AddModuleFrames(std::int32_t* mix, int frames) {
    if (frames <= 0) return;
    scratch.resize(static_cast<std::size_t>(frames) * 2);
    MixModuleBlock(scratch.data(), frames, 1 - frames);
    for (std::size_t i = 0; i < scratch.size(); ++i) mix[i] += scratch[i];
}

bool OpenVirtual() {
    SetVirtualAudioSource(kModuleAudioSlot, AddModuleFrames);
    return true;
}
void CloseVirtual() { SetVirtualAudioSource(kModuleAudioSlot, nullptr); }

const ModuleOutput kVirtualOutput{OpenVirtual, CloseVirtual};
}  // namespace

void UseVirtualAudioForModules() { SelectModuleOutput(&kVirtualOutput); }

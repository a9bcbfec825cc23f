// The module output on an SDL2 audio device: SDL's audio thread, which runs at time-critical
// priority, mixes each block as the device asks for it.
#include <SDL.h>

#include <chrono>
#include <limits>
#include <thread>

#include "display/runtime.h"
#include "display/sdl_audio.h"
#include "music/module_player.h"
#include "music/sdl_output.h"

namespace {
int deviceBufferFrames = 0;
double drainsAt = 0;  // audio thread only, while the device plays

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void FillBlock(void*, Uint8* stream, int bytes) {
    const int frames = bytes / 4;
    const double asked = Now();
    // When the device asks for this block, about one buffer is still queued ahead of it.
    MixModuleBlock(reinterpret_cast<std::int16_t*>(stream), frames, deviceBufferFrames);
#ifdef VQM_SLOW_MIX_MS
    // A test build that shows the continuity check can fail: a mixer slower than the device.
    std::this_thread::sleep_for(std::chrono::milliseconds(VQM_SLOW_MIX_MS));
#endif
    const double mixed = Now();
    if (ModuleBlockLate(asked, mixed, frames, drainsAt)) CountModuleUnderrun();
    // This block plays after the one still queued; then the device has nothing left.
    drainsAt = mixed + static_cast<double>(frames + deviceBufferFrames) / kAudioRate;
}

// On the device the players share; between modules the device stops pulling.
const SdlAudioClient kClient{2, FillBlock};

bool OpenSdl() {
    // The callback is not running until the resume, which hands it these.
    drainsAt = std::numeric_limits<double>::infinity();  // nothing handed over yet
    return ResumeSdlAudio(&kClient, &deviceBufferFrames);
}

void CloseSdl() { PauseSdlAudio(&kClient); }  // waits for a running callback

const ModuleOutput kSdlOutput{OpenSdl, CloseSdl};
}  // namespace

void UseSdlAudioForModules() { SelectModuleOutput(&kSdlOutput); }

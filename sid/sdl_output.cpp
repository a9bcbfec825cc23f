// The SID stream on an SDL2 audio device: SDL's audio thread pulls the queued buffers.
#include "sid/sdl_output.h"

#include <SDL.h>

#include "display/audio_output.h"
#include "display/sdl_audio.h"
#include "sid/wave_stream.h"

namespace {
SDL_AudioDeviceID device = 0;

void PullSamples(void*, Uint8* samples, int bytes) {
    PullStreamSamples(reinterpret_cast<std::int16_t*>(samples), bytes / 2, false);
}

bool OpenSdl() {
    SDL_AudioSpec have{};
    device = OpenSdlAudio(1, PullSamples, &have);
    if (device == 0) return false;
    SDL_PauseAudioDevice(device, 0);  // pausing is the stream's own business
    return true;
}

void CloseSdl() {
    if (device == 0) return;
    CloseSdlAudio(device);  // returns once the callback is no longer running
    device = 0;
}

const AudioOutput kSdlOutput{OpenSdl, CloseSdl};
}  // namespace

void UseSdlAudioForSid() { SelectStreamOutput(&kSdlOutput); }

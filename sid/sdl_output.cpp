// The SID stream on an SDL2 audio device: SDL's audio thread pulls the queued buffers.
#include "sid/sdl_output.h"

#include <SDL.h>

#include "display/audio_output.h"
#include "display/sdl_audio.h"
#include "sid/wave_stream.h"

namespace {
void PullSamples(void*, Uint8* samples, int bytes) {
    PullStreamSamples(reinterpret_cast<std::int16_t*>(samples), bytes / 2, false);
}

// Mono, on the device the players share; between tunes the device stops pulling.
const SdlAudioClient kClient{1, PullSamples};

bool OpenSdl() {
    int samples = 0;
    return ResumeSdlAudio(&kClient, &samples);
}

void CloseSdl() { PauseSdlAudio(&kClient); }  // returns once the callback is no longer running

const AudioOutput kSdlOutput{OpenSdl, CloseSdl};
}  // namespace

void UseSdlAudioForSid() { SelectStreamOutput(&kSdlOutput); }

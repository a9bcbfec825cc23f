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

// Kept from the first tune to the end of the run; the stream pauses itself, the device only
// stops pulling between tunes.
const SdlAudioDevice kDevice{1, PullSamples};

bool OpenSdl() {
    int samples = 0;
    return ResumeSdlAudio(&kDevice, &samples);
}

void CloseSdl() { PauseSdlAudio(&kDevice); }  // returns once the callback is no longer running

const AudioOutput kSdlOutput{OpenSdl, CloseSdl};
}  // namespace

void UseSdlAudioForSid() { SelectStreamOutput(&kSdlOutput); }

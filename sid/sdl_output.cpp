// The SID stream on an SDL2 audio device: SDL's audio thread pulls the queued buffers.
#include "sid/sdl_output.h"

#include <SDL.h>

#include <cstdio>

#include "display/audio_output.h"
#include "sid/wave_stream.h"

namespace {
SDL_AudioDeviceID device = 0;
bool reportedNoDevice = false;

void PullSamples(void*, Uint8* samples, int bytes) {
    PullStreamSamples(reinterpret_cast<std::int16_t*>(samples), bytes / 2, false);
}

void ReportNoDevice(const char* why) {
    if (reportedNoDevice) return;
    reportedNoDevice = true;
    ReportNoAudioDevice(why);
}

bool OpenSdl() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ReportNoDevice(SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = PullSamples;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        ReportNoDevice(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);  // pausing is the stream's own business
    return true;
}

void CloseSdl() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);  // returns once the callback is no longer running
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const AudioOutput kSdlOutput{OpenSdl, CloseSdl};
}  // namespace

void UseSdlAudioForSid() { SelectStreamOutput(&kSdlOutput); }

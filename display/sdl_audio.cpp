#include "display/sdl_audio.h"

#include "display/audio_output.h"
#include "display/runtime.h"

SDL_AudioDeviceID OpenSdlAudio(int channels, SDL_AudioCallback callback, SDL_AudioSpec* have) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ReportNoAudioDevice(SDL_GetError());
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
#ifdef __EMSCRIPTEN__
    // In a page the callback runs on the main thread, between frames and whatever else the
    // browser does there: 93 ms blocks keep up where 23 ms and 46 ms ones came late on a busy machine.
    want.samples = 4096;
#else
    want.samples = 1024;
#endif
    want.callback = callback;
    // No changes allowed: SDL converts to whatever the hardware takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, have, 0);
    if (device == 0) {
        ReportNoAudioDevice(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return device;
}

void CloseSdlAudio(SDL_AudioDeviceID device) {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

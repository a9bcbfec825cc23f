// The wave-output layer on an SDL2 audio device: SDL's audio thread pulls the queued buffers.
#include <SDL.h>

#include "sid/sid_player.h"
#include "sid/wave_out.h"

namespace {
SDL_AudioDeviceID audioDevice = 0;

void PullSamples(void* userdata, Uint8* stream, int len) {
    WaveDeviceConsume(static_cast<WaveDevice*>(userdata), reinterpret_cast<std::int16_t*>(stream), len / 2);
}

WaveResult OpenSink(WaveDevice* device, const WaveFormat& format) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return kWaveErrorNoDriver;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSec);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = PullSamples;
    want.userdata = device;
    SDL_AudioSpec have{};
    audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audioDevice == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return kWaveErrorBadDevice;
    }
    SDL_PauseAudioDevice(audioDevice, 0);  // pausing is the layer's own business
    return kWaveNoError;
}

void CloseSink(WaveDevice*) {
    if (audioDevice == 0) return;
    SDL_CloseAudioDevice(audioDevice);  // returns once the callback is no longer running
    audioDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void ShowMessage(const char* caption, const char* text) {
    SDL_ShowSimpleMessageBox(0, caption, text, nullptr);
}
}  // namespace

void UseSdlAudioForSid() {
    RegisterSdlWaveSink(WaveSinkOps{OpenSink, CloseSink, ShowMessage});
    SelectWaveBackend(WaveBackend::Sdl);
}

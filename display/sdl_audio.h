#pragma once
// The default SDL2 audio device, as both players' SDL backends open and close it.
#include <SDL.h>

// Opens the default device, paused, for 16-bit samples at kAudioRate in `channels` channels and
// blocks of 1024 frames, pulled by `callback` on SDL's audio thread; `have` receives what the
// device took. Returns 0 when none opens, which the program reports once on stderr.
SDL_AudioDeviceID OpenSdlAudio(int channels, SDL_AudioCallback callback, SDL_AudioSpec* have);
// Returns once the callback is no longer running.
void CloseSdlAudio(SDL_AudioDeviceID device);

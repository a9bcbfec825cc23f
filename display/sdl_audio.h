#pragma once
// The default SDL2 audio device, as both players' SDL backends use it. Each player has a device
// of its own, opened once per run and kept: between tunes and modules it is only paused. SDL's
// audio is initialised and each device opened on a thread of their own, because a sound server
// that accepts a connection and never answers holds the caller for half a minute; the main
// thread waits for that at most kAudioOpenDeadlineMs, and only while nothing has hung yet.
#include <SDL.h>

inline constexpr int kAudioOpenDeadlineMs = 1000;

// A player's device: 16-bit samples at kAudioRate in `channels` channels, blocks of 1024 frames,
// pulled by `callback` on SDL's audio thread. Define one per player, as a static.
struct SdlAudioDevice {
    int channels;
    SDL_AudioCallback callback;
};

// Main thread. The callback runs from now on. The first call asks for the device and waits for
// it until the deadline or a close request; returns false, and the caller plays silent, while the
// device is not open: still opening (the attempt goes on in the background, and a later call
// finds the device) or failed for the run. Either is said once on stderr. `samples` receives the
// block size the device took.
bool ResumeSdlAudio(const SdlAudioDevice* device, int* samples);
// Main thread. Returns once the callback is no longer running; it does not run again until
// ResumeSdlAudio.
void PauseSdlAudio(const SdlAudioDevice* device);

#pragma once
// The default SDL2 audio device, as both players' SDL backends use it. It is opened once per run
// and kept: the players take turns on it, and between tunes and modules it is only paused. SDL's
// audio is initialised and the device opened on a thread of their own, because a sound server
// that accepts a connection and never answers holds the caller for half a minute; the main
// thread waits for that at most kAudioOpenDeadlineMs, and only while nothing has hung yet.
#include <SDL.h>

inline constexpr int kAudioOpenDeadlineMs = 1000;

// A player on the device: `callback` fills 16-bit samples at kAudioRate in `channels` channels
// (1 or 2; mono is played on both sides) on SDL's audio thread. Define one per player, as a static.
struct SdlAudioClient {
    int channels;
    SDL_AudioCallback callback;
};

// Main thread. The client's callback runs from now on, in blocks of `*blockFrames` frames; a
// client that had the device before loses it. The first call asks for the device and waits for it
// until the deadline or a close request. Returns false, and the caller plays silent, while there
// is no device: still opening (the attempt goes on in the background, and a later call finds the
// device) or none for the run. Either is said once on stderr.
bool ResumeSdlAudio(const SdlAudioClient* client, int* blockFrames);
// Main thread. When the client has the device, returns once its callback is no longer running; it
// does not run again until ResumeSdlAudio.
void PauseSdlAudio(const SdlAudioClient* client);

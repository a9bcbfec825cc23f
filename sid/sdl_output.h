#pragma once
// The SID stream's output on the default SDL2 audio device (library vqm_sid_sdl).

// Call before the first SelectSidTune.
void UseSdlAudioForSid();

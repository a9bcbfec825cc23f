#pragma once
// The intro's SID tune player as the program flow sees it.

void InitSidPlayer();        // start-up: records the byte size of each of the twelve tune images
void SelectSidTune(int k);   // stop, then start tune k (1..12) from its init routine; other k only stop
void StopSidTune();          // ends playback; no refill runs or is pending when it returns

// Which wave-output backend the stream opens: the SDL2 audio device, or the virtual one that
// plays in virtual time (tests and vqm-session). Call before the first SelectSidTune.
void UseSdlAudioForSid();    // defined in the SDL backend library (vqm_sid_sdl)
void UseVirtualAudioForSid();

// Times the audio device asked for samples that a refill had not delivered yet.
long SidUnderruns();

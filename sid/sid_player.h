#pragma once
// The intro's SID tune player: the tune table, the machine that plays, and the tune control that
// the program flow calls.
#include <cstddef>
#include <cstdint>

#include "sid/sid_machine.h"

inline constexpr int kSidTuneCount = 12;

struct SidTuneEntry {
    const std::uint8_t* image;  // the whole PSID file; null until the tune is in the build
    std::size_t size;
    std::uint8_t song;  // handed to init in A
};
extern SidTuneEntry sidTuneTable[kSidTuneCount + 1];  // entries 1..12
extern SidMachine sidMachine;

void InitSidPlayer();       // start-up: records the byte size of each of the twelve tune images
void SelectSidTune(int k);  // switch to tune k (1..12), started from its init routine; other k only stop
void StopSidTune();         // ends playback; no refill runs or is pending when it returns

// Reset, load and init the machine, then open and pre-fill the stream (paused). heard: the sample
// the output played last, where the new tune's output coupling starts.
void StartSidPlayback(const std::uint8_t* image, std::size_t size, std::uint8_t song, std::int16_t heard = 0);
void ResumeSidPlayback();

// Times the audio device asked for samples that a refill had not delivered yet.
long SidUnderruns();

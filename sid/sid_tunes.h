#pragma once
// The tune table and the start and resume steps behind SelectSidTune.
#include <cstddef>
#include <cstdint>

#include "sid/sid_machine.h"

inline constexpr int kSidTuneCount = 12;

struct SidTuneEntry {
    const std::uint8_t* image;  // the whole PSID file; null until the tune is in the build
    std::size_t size;
    std::uint8_t song;          // handed to init in A
};
extern SidTuneEntry sidTuneTable[kSidTuneCount + 1];  // entries 1..12
extern SidMachine sidMachine;

// Reset, load and init the machine, then open and pre-fill the stream (device paused).
void StartSidPlayback(const std::uint8_t* image, std::size_t size, std::uint8_t song);
void ResumeSidPlayback();

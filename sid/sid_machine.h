#pragma once
// The emulated machine of the playing tune: the 6502 with its 64 KB, the SID chip, and the tune's
// addresses; the PSID loader and the 50 Hz frame driver.
#include <cstddef>
#include <cstdint>

#include "display/runtime.h"
#include "sid/cpu6502.h"
#include "sid/sid_chip.h"

inline constexpr std::size_t kPsidHeaderBytes = 0x0E;  // up to the play address, all the loader reads

struct SidMachine {
    Cpu6502 cpu;
    std::uint8_t memory[65536];
    SidChip chip;
    std::uint16_t loadAddress, initAddress, playAddress;

    SidMachine();
    // Clears the whole machine for a new tune: registers, memory, chip (at the mixing rate).
    void Reset(std::uint32_t rate = kAudioRate);
};

// Loads a PSID image into the machine's memory and returns the load address. Images too short
// for their header or data offset load nothing; data is cut at 0xFFFF.
std::uint16_t LoadPsid(SidMachine& m, const std::uint8_t* image, std::size_t size);

// A tune start up to its sound: reset the machine, load the image, run init with the song index.
void PrepareSidTune(SidMachine& m, const std::uint8_t* image, std::size_t size, std::uint8_t song);

// One 50 Hz tick: the play routine, then n samples.
void RenderFrame(SidMachine& m, std::int16_t* buffer, int n);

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
    // The output stage's coupling: a first-order DC-blocking high-pass with its corner at 16 Hz
    // (coefficient 149/65536 at 44100 Hz). Its output outlives a tune (the player sets it to the
    // level last heard), so a switch does not step the output; its input is the chip's last
    // sample, silent again after a reset.
    std::int32_t couplingInput;
    std::int64_t couplingOutput;  // 16.16
    std::int32_t couplingRate;    // 0.16, from the corner and the mixing rate

    SidMachine();
    // Clears the whole machine for a new tune: registers, memory, chip (at the mixing rate).
    void Reset(std::uint32_t rate = kAudioRate);
};

// What a PSID image is, as the loader and vqm-sidrender both judge it.
enum class PsidVerdict {
    kPlayable,
    kNotPsid,         // no "PSID" magic
    kUnknownVersion,  // not 1..4
    kBadHeaderSize,   // the data offset is not its version's header size
    kCutHeader,       // the file ends before the data offset
    kNoLoadAddress,   // the load address is due in the data, and the data has not two bytes
    kNoData,          // nothing to load after the header (and the load address)
    kTooLarge,        // more than any image can hold
};
// The largest image: a version-2 header, the load address and 64 KB of data.
inline constexpr std::size_t kPsidLargestImage = 0x7C + 2 + 0x10000;

PsidVerdict JudgePsid(const std::uint8_t* image, std::size_t size);
const char* PsidVerdictText(PsidVerdict verdict);

// Loads a PSID image into the machine's memory and returns the load address. An image that is not
// playable loads nothing and leaves every address 0, so nothing runs; data is cut at 0xFFFF. A play
// address of 0 runs init once to install the vector; `initInstructions`, when given, receives that
// run's length (and is left as it is when there is none).
std::uint16_t LoadPsid(SidMachine& m, const std::uint8_t* image, std::size_t size, long* initInstructions = nullptr);

// A tune start up to its sound: reset the machine, load the image, run init with the song index.
// Returns the instructions of the longest init run.
long PrepareSidTune(SidMachine& m, const std::uint8_t* image, std::size_t size, std::uint8_t song);

// Sets the coupling's output to the level of a sample of the output, so that what comes next
// starts from it and settles from there to the new tune's own centre.
void CarryHeardLevel(SidMachine& m, std::int16_t heard);

// One 50 Hz tick: the play routine (cut off after kMaxPlayInstructions), then n samples through
// the output stage. Returns the play call's instructions.
long RenderFrame(SidMachine& m, std::int16_t* buffer, int n);

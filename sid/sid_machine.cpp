/*
 * Turns a PSID image into 16-bit samples on an emulated 6502 and SID chip. PrepareSidTune resets
 * the machine, lets LoadPsid copy in an image that JudgePsid accepts, and runs the init routine;
 * after that each RenderFrame runs the play routine and filters the samples the chip made. All
 * state sits in the SidMachine passed in. Reset leaves couplingOutput alone, so the output level
 * passes from tune to tune unless CarryHeardLevel sets it before the first frame.
 */
#include "sid/sid_machine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr double kCouplingCorner = 16.0;  // Hz: below the lowest note, above the drift of the mix
// The output level in sixteenths: without its DC the loudest tune reached full scale; 13/16
// (−1.8 dB) keep every tune's peak below −1.8 dBFS.
constexpr std::int64_t kOutputSixteenths = 13;

std::uint16_t BigEndian16(const std::uint8_t* image, std::size_t offset) {
    return static_cast<std::uint16_t>(image[offset] << 8 | image[offset + 1]);
}

// The coupling removes the mix's DC offset, which rides between −0.13 and +0.01 of full scale
// and moves with the notes.
void CoupleOutput(SidMachine& m, std::int16_t* buffer, int n) {
    std::int64_t y = m.couplingOutput;
    std::int32_t last = m.couplingInput;
    const std::int64_t rate = m.couplingRate;
    for (int i = 0; i < n; ++i) {
        const std::int32_t x = buffer[i];
        // y follows each input step in full and loses rate/65536 of itself per sample, so a
        // constant input fades to about 0 while the notes pass.
        y += static_cast<std::int64_t>(x - last) * 65536 - ((y * rate) >> 16);
        last = x;
        // The shift by 20 removes the 16 fraction bits and the sixteenths at once, and 1 << 19
        // rounds to nearest: from rest, a step of 1000 gives 812.5, which becomes 813.
        buffer[i] = ClipToSample(static_cast<std::int32_t>((y * kOutputSixteenths + (1 << 19)) >> 20));
    }
    m.couplingInput = last;
    m.couplingOutput = y;
}
}  // namespace

SidMachine::SidMachine()
    : memory(),
      chip(),
      loadAddress(0),
      initAddress(0),
      playAddress(0),
      couplingInput(0),
      couplingOutput(0),
      couplingRate(0) {
    chip.Clear();
    Reset();
}

void SidMachine::Reset(std::uint32_t rate) {
    chip.Clear();
    chip.InitSynthesis(rate);
    couplingInput = 0;
    couplingRate = static_cast<std::int32_t>(std::lround(2 * M_PI * kCouplingCorner * 65536 / rate));
    std::memset(memory, 0, sizeof(memory));
    // A fresh Cpu6502 loses its links to memory and chip, so they are set again below, before any
    // routine can run.
    cpu = Cpu6502{};
    cpu.Reset();
    cpu.memory = memory;
    cpu.sid = &chip;
    loadAddress = initAddress = playAddress = 0;
}

// The order of the checks keeps each read inside the image: 8 bytes must exist before version and
// data offset are read, and the whole header before the load address at 8.
PsidVerdict JudgePsid(const std::uint8_t* image, std::size_t size) {
    if (!image || size < 4 || std::memcmp(image, "PSID", 4) != 0) return PsidVerdict::kNotPsid;
    if (size < 8) return PsidVerdict::kCutHeader;
    const unsigned version = BigEndian16(image, 4);
    if (version < 1 || version > 4) return PsidVerdict::kUnknownVersion;
    const std::size_t dataOffset = BigEndian16(image, 6);
    if (dataOffset != (version == 1 ? 0x76u : 0x7Cu)) return PsidVerdict::kBadHeaderSize;
    if (size > kPsidLargestImage) return PsidVerdict::kTooLarge;
    if (size < dataOffset) return PsidVerdict::kCutHeader;
    const bool loadInData = BigEndian16(image, 8) == 0;
    if (loadInData && size < dataOffset + 2) return PsidVerdict::kNoLoadAddress;
    // At least one byte must remain to load: a version-2 image with its load address in the data
    // needs 0x7C + 2 + 1 = 127 bytes.
    if (size <= dataOffset + (loadInData ? 2 : 0)) return PsidVerdict::kNoData;
    return PsidVerdict::kPlayable;
}

const char* PsidVerdictText(PsidVerdict verdict) {
    switch (verdict) {
    case PsidVerdict::kPlayable: return "a playable PSID image";
    case PsidVerdict::kNotPsid: return "not a PSID file (no PSID magic)";
    case PsidVerdict::kUnknownVersion: return "unknown PSID version (not 1 to 4)";
    case PsidVerdict::kBadHeaderSize: return "the data offset is not the header size of its version (0x76 or 0x7C)";
    case PsidVerdict::kCutHeader: return "the file ends inside its PSID header";
    case PsidVerdict::kNoLoadAddress: return "the file ends before the load address in its data";
    case PsidVerdict::kNoData: return "no C64 data after the header";
    case PsidVerdict::kTooLarge: return "larger than any PSID image (65,662 bytes)";
    }
    return "unknown verdict";
}

std::uint16_t LoadPsid(SidMachine& m, const std::uint8_t* image, std::size_t size, long* initInstructions) {
    std::memset(m.memory, 0, sizeof(m.memory));
    m.loadAddress = m.initAddress = m.playAddress = 0;
    if (JudgePsid(image, size) != PsidVerdict::kPlayable) return 0;  // nothing to load or run

    const std::size_t dataOffset = BigEndian16(image, 6);
    m.initAddress = BigEndian16(image, 10);
    m.playAddress = BigEndian16(image, 12);
    std::size_t from = dataOffset;
    // Header fields are big-endian, but a load address in the data has its low byte first. 32 bits
    // keep the sum to 0x10000 below from wrapping.
    std::uint32_t load = BigEndian16(image, 8);
    if (load == 0) {
        // The first two data bytes carry the load address.
        load = image[dataOffset] | image[dataOffset + 1] << 8;
        from = dataOffset + 2;
    }
    m.loadAddress = static_cast<std::uint16_t>(load);
    std::size_t count = size - from;
    // A load address of 0xFFF0, for example, leaves room for 16 bytes.
    if (count > 0x10000u - load) count = 0x10000u - load;  // cut at the top of memory
    std::memcpy(m.memory + load, image + from, count);

    // This run uses song 0; PrepareSidTune then runs init again with the wanted song.
    if (m.playAddress == 0) {
        // Init installs the play routine as the interrupt vector.
        const long ran = m.cpu.RunRoutine(m.initAddress, 0);
        if (initInstructions) *initInstructions = ran;
        m.playAddress = static_cast<std::uint16_t>(m.memory[0x0314] | m.memory[0x0315] << 8);
    }
    return m.loadAddress;
}

long PrepareSidTune(SidMachine& m, const std::uint8_t* image, std::size_t size, std::uint8_t song) {
    m.Reset(kAudioRate);
    long installing = 0;
    LoadPsid(m, image, size, &installing);
    return std::max(installing, m.cpu.RunRoutine(m.initAddress, song));
}

// Inverts the scaling in CoupleOutput, so a heard level of 813 comes out as 813 again if the chip
// starts silent, less one sample's decay.
void CarryHeardLevel(SidMachine& m, std::int16_t heard) {
    m.couplingOutput = (static_cast<std::int64_t>(heard) << 20) / kOutputSixteenths;
}

long RenderFrame(SidMachine& m, std::int16_t* buffer, int n) {
    // The play routine runs first, so that its register writes shape the samples of this same
    // tick.
    const long ran = m.cpu.RunRoutine(m.playAddress, 0, kMaxPlayInstructions);
    m.chip.RenderSamples(buffer, n, m.memory);
    CoupleOutput(m, buffer, n);
    return ran;
}

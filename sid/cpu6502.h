#pragma once
// The 6502 that runs a tune's init and play routines: a table-driven interpreter of the documented
// NMOS instruction set over a flat 64 KB memory whose only device is the SID register window.
#include <cstdint>

struct SidChip;

// clang-format off
enum class InstructionKind : std::uint8_t {
    Adc, And, Asl, Bcc, Bcs, Beq, Bit, Bmi, Bne, Bpl, Brk, Bvc, Bvs, Clc, Cld, Cli, Clv, Cmp, Cpx, Cpy,
    Dec, Dex, Dey, Eor, Inc, Inx, Iny, Jmp, Jsr, Lda, Ldx, Ldy, Lsr, Nop, Ora, Pha, Php, Pla, Plp, Rol,
    Ror, Rti, Rts, Sbc, Sec, Sed, Sei, Sta, Stx, Sty, Tax, Tay, Tsx, Txa, Txs, Tya, Illegal,
};
// clang-format on

// clang-format off
enum class AddressingMode : std::uint8_t {
    Implied, Accumulator, Immediate, ZeroPage, ZeroPageX, ZeroPageY, Absolute, AbsoluteX, AbsoluteY,
    IndirectX, IndirectY, Indirect, Relative,
};
// clang-format on

struct Opcode {
    InstructionKind kind;
    AddressingMode mode;
};
extern const Opcode kOpcodeTable[256];

// Status flags.
inline constexpr std::uint8_t kFlagC = 0x01, kFlagZ = 0x02, kFlagI = 0x04, kFlagD = 0x08, kFlagV = 0x40,
                              kFlagN = 0x80;

inline constexpr std::uint16_t kSidWindowStart = 0xD400;  // 0xD400..0xD7FF
inline constexpr std::uint16_t kSidWindowMask = 0xFC00;

// One run of a routine ends after this many instructions even if it has not returned. A real init
// routine needs a few hundred thousand at most (clearing all of memory takes about 330,000);
// 2,000,000 is several seconds of a real C64's processor time.
inline constexpr long kMaxRoutineInstructions = 2000000;
// A play call runs once per 50 Hz frame, and a real frame has 19,656 processor cycles, at least two
// per instruction: a play routine that needs more than 20,000 instructions can never have kept time
// on the machine, so it is stuck. Our slowest play call needs 760. At this bound a stuck routine
// costs about a millisecond per refill instead of most of it.
inline constexpr long kMaxPlayInstructions = 20000;

struct Cpu6502 {
    std::uint8_t a = 0, x = 0, y = 0, s = 0xFF, p = 0;
    std::uint16_t pc = 0;
    std::uint8_t* memory = nullptr;  // 65536 bytes
    SidChip* sid = nullptr;
    // Sees every write into the SID window (tests); null in the player.
    void (*sidWriteObserver)(std::uint16_t address, std::uint8_t value) = nullptr;

    void Reset();
    std::uint8_t ReadMemory(std::uint16_t address) const { return memory[address]; }
    void WriteMemory(std::uint16_t address, std::uint8_t value);
    void StepInstruction();
    // Runs the routine at address with A = value until it returns (PC 0 or 1); returns the number
    // of instructions executed.
    long RunRoutine(std::uint16_t address, std::uint8_t value, long maxInstructions = kMaxRoutineInstructions);

private:
    void Push(std::uint8_t value);
    std::uint8_t Pull();
    std::uint8_t Fetch() { return memory[pc++]; }
    std::uint16_t EffectiveAddress(AddressingMode mode);
    void SetZN(std::uint8_t v) {
        p = static_cast<std::uint8_t>((p & ~(kFlagZ | kFlagN)) | (v ? 0 : kFlagZ) | (v & kFlagN));
    }
    void AddWithCarry(std::uint8_t m);
    void SubtractWithBorrow(std::uint8_t m);
};

/*
 * Interprets 6502 machine code one instruction at a time, without counting cycles, and passes
 * writes in the SID window to the chip and an observer. RunRoutine sets up the registers and a
 * return address, then calls StepInstruction until the routine returns, executes BRK or uses up
 * its instruction budget. StepInstruction decodes through kOpcodeTable, gets operands by way of
 * EffectiveAddress and leaves decimal-aware arithmetic to two helpers. Registers, flags and memory
 * are shared by all of them, and memory carries over from one run to the next.
 */
#include "sid/cpu6502.h"

#include "sid/sid_chip.h"

namespace {
using K = InstructionKind;
using M = AddressingMode;

// One documented opcode and its decoding. Entries are placed by their code, so their order in the
// list below does not matter.
struct OpcodeEntry {
    std::uint8_t code;
    K kind;
    M mode;
};

// The 151 documented opcodes; every other byte decodes as Illegal.
// clang-format off
constexpr OpcodeEntry kDocumented[] = {
    {0x69, K::Adc, M::Immediate}, {0x65, K::Adc, M::ZeroPage}, {0x75, K::Adc, M::ZeroPageX},
    {0x6D, K::Adc, M::Absolute}, {0x7D, K::Adc, M::AbsoluteX}, {0x79, K::Adc, M::AbsoluteY},
    {0x61, K::Adc, M::IndirectX}, {0x71, K::Adc, M::IndirectY},
    {0x29, K::And, M::Immediate}, {0x25, K::And, M::ZeroPage}, {0x35, K::And, M::ZeroPageX},
    {0x2D, K::And, M::Absolute}, {0x3D, K::And, M::AbsoluteX}, {0x39, K::And, M::AbsoluteY},
    {0x21, K::And, M::IndirectX}, {0x31, K::And, M::IndirectY},
    {0x0A, K::Asl, M::Accumulator}, {0x06, K::Asl, M::ZeroPage}, {0x16, K::Asl, M::ZeroPageX},
    {0x0E, K::Asl, M::Absolute}, {0x1E, K::Asl, M::AbsoluteX},
    {0x90, K::Bcc, M::Relative}, {0xB0, K::Bcs, M::Relative}, {0xF0, K::Beq, M::Relative},
    {0x30, K::Bmi, M::Relative}, {0xD0, K::Bne, M::Relative}, {0x10, K::Bpl, M::Relative},
    {0x50, K::Bvc, M::Relative}, {0x70, K::Bvs, M::Relative},
    {0x24, K::Bit, M::ZeroPage}, {0x2C, K::Bit, M::Absolute},
    {0x00, K::Brk, M::Implied},
    {0x18, K::Clc, M::Implied}, {0xD8, K::Cld, M::Implied}, {0x58, K::Cli, M::Implied}, {0xB8, K::Clv, M::Implied},
    {0xC9, K::Cmp, M::Immediate}, {0xC5, K::Cmp, M::ZeroPage}, {0xD5, K::Cmp, M::ZeroPageX},
    {0xCD, K::Cmp, M::Absolute}, {0xDD, K::Cmp, M::AbsoluteX}, {0xD9, K::Cmp, M::AbsoluteY},
    {0xC1, K::Cmp, M::IndirectX}, {0xD1, K::Cmp, M::IndirectY},
    {0xE0, K::Cpx, M::Immediate}, {0xE4, K::Cpx, M::ZeroPage}, {0xEC, K::Cpx, M::Absolute},
    {0xC0, K::Cpy, M::Immediate}, {0xC4, K::Cpy, M::ZeroPage}, {0xCC, K::Cpy, M::Absolute},
    {0xC6, K::Dec, M::ZeroPage}, {0xD6, K::Dec, M::ZeroPageX}, {0xCE, K::Dec, M::Absolute},
    {0xDE, K::Dec, M::AbsoluteX},
    {0xCA, K::Dex, M::Implied}, {0x88, K::Dey, M::Implied},
    {0x49, K::Eor, M::Immediate}, {0x45, K::Eor, M::ZeroPage}, {0x55, K::Eor, M::ZeroPageX},
    {0x4D, K::Eor, M::Absolute}, {0x5D, K::Eor, M::AbsoluteX}, {0x59, K::Eor, M::AbsoluteY},
    {0x41, K::Eor, M::IndirectX}, {0x51, K::Eor, M::IndirectY},
    {0xE6, K::Inc, M::ZeroPage}, {0xF6, K::Inc, M::ZeroPageX}, {0xEE, K::Inc, M::Absolute},
    {0xFE, K::Inc, M::AbsoluteX},
    {0xE8, K::Inx, M::Implied}, {0xC8, K::Iny, M::Implied},
    {0x4C, K::Jmp, M::Absolute}, {0x6C, K::Jmp, M::Indirect},
    {0x20, K::Jsr, M::Absolute},
    {0xA9, K::Lda, M::Immediate}, {0xA5, K::Lda, M::ZeroPage}, {0xB5, K::Lda, M::ZeroPageX},
    {0xAD, K::Lda, M::Absolute}, {0xBD, K::Lda, M::AbsoluteX}, {0xB9, K::Lda, M::AbsoluteY},
    {0xA1, K::Lda, M::IndirectX}, {0xB1, K::Lda, M::IndirectY},
    {0xA2, K::Ldx, M::Immediate}, {0xA6, K::Ldx, M::ZeroPage}, {0xB6, K::Ldx, M::ZeroPageY},
    {0xAE, K::Ldx, M::Absolute}, {0xBE, K::Ldx, M::AbsoluteY},
    {0xA0, K::Ldy, M::Immediate}, {0xA4, K::Ldy, M::ZeroPage}, {0xB4, K::Ldy, M::ZeroPageX},
    {0xAC, K::Ldy, M::Absolute}, {0xBC, K::Ldy, M::AbsoluteX},
    {0x4A, K::Lsr, M::Accumulator}, {0x46, K::Lsr, M::ZeroPage}, {0x56, K::Lsr, M::ZeroPageX},
    {0x4E, K::Lsr, M::Absolute}, {0x5E, K::Lsr, M::AbsoluteX},
    {0xEA, K::Nop, M::Implied},
    {0x09, K::Ora, M::Immediate}, {0x05, K::Ora, M::ZeroPage}, {0x15, K::Ora, M::ZeroPageX},
    {0x0D, K::Ora, M::Absolute}, {0x1D, K::Ora, M::AbsoluteX}, {0x19, K::Ora, M::AbsoluteY},
    {0x01, K::Ora, M::IndirectX}, {0x11, K::Ora, M::IndirectY},
    {0x48, K::Pha, M::Implied}, {0x08, K::Php, M::Implied}, {0x68, K::Pla, M::Implied}, {0x28, K::Plp, M::Implied},
    {0x2A, K::Rol, M::Accumulator}, {0x26, K::Rol, M::ZeroPage}, {0x36, K::Rol, M::ZeroPageX},
    {0x2E, K::Rol, M::Absolute}, {0x3E, K::Rol, M::AbsoluteX},
    {0x6A, K::Ror, M::Accumulator}, {0x66, K::Ror, M::ZeroPage}, {0x76, K::Ror, M::ZeroPageX},
    {0x6E, K::Ror, M::Absolute}, {0x7E, K::Ror, M::AbsoluteX},
    {0x40, K::Rti, M::Implied}, {0x60, K::Rts, M::Implied},
    {0xE9, K::Sbc, M::Immediate}, {0xE5, K::Sbc, M::ZeroPage}, {0xF5, K::Sbc, M::ZeroPageX},
    {0xED, K::Sbc, M::Absolute}, {0xFD, K::Sbc, M::AbsoluteX}, {0xF9, K::Sbc, M::AbsoluteY},
    {0xE1, K::Sbc, M::IndirectX}, {0xF1, K::Sbc, M::IndirectY},
    {0x38, K::Sec, M::Implied}, {0xF8, K::Sed, M::Implied}, {0x78, K::Sei, M::Implied},
    {0x85, K::Sta, M::ZeroPage}, {0x95, K::Sta, M::ZeroPageX}, {0x8D, K::Sta, M::Absolute},
    {0x9D, K::Sta, M::AbsoluteX}, {0x99, K::Sta, M::AbsoluteY}, {0x81, K::Sta, M::IndirectX},
    {0x91, K::Sta, M::IndirectY},
    {0x86, K::Stx, M::ZeroPage}, {0x96, K::Stx, M::ZeroPageY}, {0x8E, K::Stx, M::Absolute},
    {0x84, K::Sty, M::ZeroPage}, {0x94, K::Sty, M::ZeroPageX}, {0x8C, K::Sty, M::Absolute},
    {0xAA, K::Tax, M::Implied}, {0xA8, K::Tay, M::Implied}, {0xBA, K::Tsx, M::Implied},
    {0x8A, K::Txa, M::Implied}, {0x9A, K::Txs, M::Implied}, {0x98, K::Tya, M::Implied},
};
// clang-format on
static_assert(sizeof(kDocumented) / sizeof(kDocumented[0]) == 151);

// Fills the table at compile time: all 256 entries start as one-byte Illegal instructions, then
// the documented ones overwrite theirs. A code listed twice would silently take the later entry,
// and the count check above would not notice.
struct OpcodeTableBuilder {
    Opcode table[256];
    constexpr OpcodeTableBuilder() : table() {
        for (Opcode& o : table) o = {K::Illegal, M::Implied};
        for (const OpcodeEntry& e : kDocumented) table[e.code] = {e.kind, e.mode};
    }
};
constexpr OpcodeTableBuilder kBuilt;
}  // namespace

// An array cannot be initialised from another array, so the elements are spelled out, eight per
// ROW and 32 rows for 256. The values are constants, so the table is ready before any dynamic
// initialisation runs.
const Opcode kOpcodeTable[256] = {
#define ROW(i)                                                                                           \
    kBuilt.table[i], kBuilt.table[i + 1], kBuilt.table[i + 2], kBuilt.table[i + 3], kBuilt.table[i + 4], \
        kBuilt.table[i + 5], kBuilt.table[i + 6], kBuilt.table[i + 7]
    ROW(0x00), ROW(0x08), ROW(0x10), ROW(0x18), ROW(0x20), ROW(0x28), ROW(0x30), ROW(0x38),
    ROW(0x40), ROW(0x48), ROW(0x50), ROW(0x58), ROW(0x60), ROW(0x68), ROW(0x70), ROW(0x78),
    ROW(0x80), ROW(0x88), ROW(0x90), ROW(0x98), ROW(0xA0), ROW(0xA8), ROW(0xB0), ROW(0xB8),
    ROW(0xC0), ROW(0xC8), ROW(0xD0), ROW(0xD8), ROW(0xE0), ROW(0xE8), ROW(0xF0), ROW(0xF8),
#undef ROW
};

// Touches the registers only; memory, the chip and the observer stay as they are.
void Cpu6502::Reset() {
    a = x = y = p = 0;
    s = 0xFF;
    pc = 0;
}

void Cpu6502::WriteMemory(std::uint16_t address, std::uint8_t value) {
    // A write in the window never reaches memory[], so the byte stored there keeps its former
    // value. Chip and observer are each optional, and the observer is called after the chip has
    // taken the value.
    if ((address & kSidWindowMask) == kSidWindowStart) {
        if (sid) sid->WriteSidRegister(address, value);
        if (sidWriteObserver) sidWriteObserver(address, value);
        return;
    }
    memory[address] = value;
}

// The stack stops at its ends rather than wrapping: a runaway routine cannot walk it round.
void Cpu6502::Push(std::uint8_t value) {
    // The stack lies at 0x0100..0x01FF and s points at the next free byte. Once s is 0, further
    // pushes overwrite 0x0100.
    WriteMemory(static_cast<std::uint16_t>(0x0100 + s), value);
    if (s != 0) --s;
}

std::uint8_t Cpu6502::Pull() {
    // With s at 0xFF the stack is empty, and a pull reads 0x01FF again.
    if (s != 0xFF) ++s;
    return ReadMemory(static_cast<std::uint16_t>(0x0100 + s));
}

// Consumes the operand bytes through Fetch, which moves pc, so it must be called exactly once per
// instruction.
std::uint16_t Cpu6502::EffectiveAddress(AddressingMode mode) {
    switch (mode) {
    case M::ZeroPage: return Fetch();
    // The sum is cut to eight bits and stays in the zero page: 0xF0 with x = 0x20 gives 0x10, not
    // 0x0110.
    case M::ZeroPageX: return static_cast<std::uint8_t>(Fetch() + x);
    case M::ZeroPageY: return static_cast<std::uint8_t>(Fetch() + y);
    case M::Absolute: {
        // The low byte is fetched in a statement of its own because C++ does not fix the order in
        // which the two sides of | are evaluated.
        const std::uint8_t lo = Fetch();
        return static_cast<std::uint16_t>(lo | Fetch() << 8);
    }
    case M::AbsoluteX: {
        const std::uint8_t lo = Fetch();
        // Here the index does carry into the high byte: 0x10F0 with x = 0x20 gives 0x1110. Only
        // past 0xFFFF does the address wrap.
        return static_cast<std::uint16_t>((lo | Fetch() << 8) + x);
    }
    case M::AbsoluteY: {
        const std::uint8_t lo = Fetch();
        return static_cast<std::uint16_t>((lo | Fetch() << 8) + y);
    }
    case M::IndirectX: {
        // x is added before the pointer is read, to choose among zero-page pointers. A pointer at
        // 0xFF takes its high byte from 0x00.
        const std::uint8_t z = static_cast<std::uint8_t>(Fetch() + x);
        return static_cast<std::uint16_t>(memory[z] | memory[static_cast<std::uint8_t>(z + 1)] << 8);
    }
    case M::IndirectY: {
        const std::uint8_t z = Fetch();
        // y is added after the pointer is read, to the full 16-bit address, so it can cross into
        // the next page.
        return static_cast<std::uint16_t>((memory[z] | memory[static_cast<std::uint8_t>(z + 1)] << 8) + y);
    }
    case M::Indirect: {
        const std::uint8_t lo = Fetch();
        const std::uint16_t t = static_cast<std::uint16_t>(lo | Fetch() << 8);
        // The high byte comes from the next address, also across a page end.
        return static_cast<std::uint16_t>(memory[t] | memory[static_cast<std::uint16_t>(t + 1)] << 8);
    }
    // Immediate, Accumulator, Implied and Relative have no address; they are handled in
    // StepInstruction, and nothing is fetched for them here.
    default: return 0;
    }
}

void Cpu6502::AddWithCarry(std::uint8_t m) {
    // Carry is bit 0 of p, so the masked value serves directly as the 0 or 1 to add. It has to be
    // read before the flags are cleared.
    const unsigned c = p & kFlagC;
    const unsigned binary = a + m + c;
    p &= static_cast<std::uint8_t>(~(kFlagC | kFlagZ | kFlagV | kFlagN));
    if (!(p & kFlagD)) {
        if (binary > 0xFF) p |= kFlagC;
        // Signed overflow: both inputs have the same sign and the result has the other, as in 0x50
        // + 0x50 = 0xA0.
        if (~(a ^ m) & (a ^ binary) & 0x80) p |= kFlagV;
        a = static_cast<std::uint8_t>(binary);
        SetZN(a);
        return;
    }
    // NMOS decimal mode: Z follows the binary sum, N and V the sum after the low-digit fix-up.
    unsigned lo = (a & 0x0F) + (m & 0x0F) + c;
    // Corrects a low digit above 9 and carries 0x10 into the high digit. For 0x58 + 0x46 with
    // carry set, lo is 15 and becomes 0x15, which makes sum 0xA5.
    if (lo > 9) lo = ((lo + 6) & 0x0F) + 0x10;
    unsigned sum = (a & 0xF0) + (m & 0xF0) + lo;
    if (!(binary & 0xFF)) p |= kFlagZ;
    if (sum & 0x80) p |= kFlagN;
    if (~(a ^ m) & (a ^ sum) & 0x80) p |= kFlagV;
    // The high digit is corrected only after N and V are taken. In the same example 0xA5 becomes
    // 0x105, so A is 0x05 with carry set: 58 + 46 + 1 = 105.
    if (sum >= 0xA0) sum += 0x60;
    if (sum > 0xFF) p |= kFlagC;
    a = static_cast<std::uint8_t>(sum);
}

void Cpu6502::SubtractWithBorrow(std::uint8_t m) {
    // Carry works inverted in subtraction: set means nothing is borrowed.
    const int borrow = (p & kFlagC) ? 0 : 1;
    // Subtracts by adding the complement: 0x50 - 0x30 with carry set is 0x50 + 0xCF + 1 = 0x120,
    // leaving 0x20 and carry set, meaning no borrow.
    const unsigned binary = a + static_cast<std::uint8_t>(~m) + (p & kFlagC);
    p &= static_cast<std::uint8_t>(~(kFlagC | kFlagZ | kFlagV | kFlagN));
    // NMOS decimal mode keeps the binary flags; only A is corrected.
    if (binary > 0xFF) p |= kFlagC;
    // Overflow needs inputs of different sign and a result whose sign differs from A.
    if ((a ^ m) & (a ^ binary) & 0x80) p |= kFlagV;
    const std::uint8_t result = static_cast<std::uint8_t>(binary);
    SetZN(result);
    if (!(p & kFlagD)) {
        a = result;
        return;
    }
    int lo = (a & 0x0F) - (m & 0x0F) - borrow;
    // A negative low digit is corrected and borrows 0x10 from the high one. For 0x42 - 0x17 with
    // carry set, lo goes from -5 to 5 - 0x10 = -11, and diff is 0x30 - 11 = 0x25.
    if (lo < 0) lo = ((lo - 6) & 0x0F) - 0x10;
    int diff = (a & 0xF0) - (m & 0xF0) + lo;
    // A borrow out of the high digit wraps in decimal: 0x10 - 0x20 gives -0x10, then -0x70, which
    // is 0x90 in eight bits.
    if (diff < 0) diff -= 0x60;
    a = static_cast<std::uint8_t>(diff);
}

// Fetches one opcode and carries it out. The lambdas share its addressing mode, and each case uses
// its operand once, since getting it may advance pc.
void Cpu6502::StepInstruction() {
    const Opcode op = kOpcodeTable[Fetch()];
    const AddressingMode mode = op.mode;

    auto operand = [&]() -> std::uint8_t {
        if (mode == M::Immediate) return Fetch();
        if (mode == M::Accumulator) return a;
        return ReadMemory(EffectiveAddress(mode));
    };
    // Read-modify-write: the result goes back where the operand came from.
    auto modify = [&](auto&& f) {
        if (mode == M::Accumulator) {
            a = f(a);
            SetZN(a);
            return;
        }
        // The address is worked out once and used for both the read and the write; a second call
        // would fetch further operand bytes.
        const std::uint16_t ea = EffectiveAddress(mode);
        const std::uint8_t r = f(ReadMemory(ea));
        WriteMemory(ea, r);
        SetZN(r);
    };
    auto branch = [&](bool taken) {
        // The offset is signed and counts from the instruction after the branch, as pc is already
        // past both bytes. It is fetched even when the branch is not taken. An offset of 0xFE (-2)
        // branches back to the branch itself.
        const std::int8_t offset = static_cast<std::int8_t>(Fetch());
        if (taken) pc = static_cast<std::uint16_t>(pc + offset);
    };
    auto compare = [&](std::uint8_t r) {
        const std::uint8_t m = operand();
        // Carry set means the register is at least the operand, compared unsigned. The register
        // itself is not changed.
        p = static_cast<std::uint8_t>((p & ~kFlagC) | (r >= m ? kFlagC : 0));
        SetZN(static_cast<std::uint8_t>(r - m));
    };
    auto setCarry = [&](bool c) { p = static_cast<std::uint8_t>((p & ~kFlagC) | (c ? kFlagC : 0)); };

    // clang-format off
    switch (op.kind) {
    case K::Lda: a = operand(); SetZN(a); break;
    case K::Ldx: x = operand(); SetZN(x); break;
    case K::Ldy: y = operand(); SetZN(y); break;
    case K::Sta: WriteMemory(EffectiveAddress(mode), a); break;
    case K::Stx: WriteMemory(EffectiveAddress(mode), x); break;
    case K::Sty: WriteMemory(EffectiveAddress(mode), y); break;
    case K::Tax: x = a; SetZN(x); break;
    case K::Tay: y = a; SetZN(y); break;
    case K::Txa: a = x; SetZN(a); break;
    case K::Tya: a = y; SetZN(a); break;
    case K::Tsx: x = s; SetZN(x); break;
    // Unlike the other transfers, TXS leaves the flags alone.
    case K::Txs: s = x; break;
    case K::Adc: AddWithCarry(operand()); break;
    case K::Sbc: SubtractWithBorrow(operand()); break;
    case K::And: a &= operand(); SetZN(a); break;
    case K::Ora: a |= operand(); SetZN(a); break;
    case K::Eor: a ^= operand(); SetZN(a); break;
    case K::Bit: {
        const std::uint8_t m = operand();
        // N and V are copied straight from the operand's bits 7 and 6, the same places they have
        // in p. Only Z depends on A.
        p = static_cast<std::uint8_t>((p & ~(kFlagZ | kFlagV | kFlagN)) | ((a & m) ? 0 : kFlagZ) |
                                      (m & (kFlagV | kFlagN)));
        break;
    }
    case K::Cmp: compare(a); break;
    case K::Cpx: compare(x); break;
    case K::Cpy: compare(y); break;
    case K::Inc: modify([](std::uint8_t v) { return static_cast<std::uint8_t>(v + 1); }); break;
    case K::Dec: modify([](std::uint8_t v) { return static_cast<std::uint8_t>(v - 1); }); break;
    case K::Inx: ++x; SetZN(x); break;
    case K::Iny: ++y; SetZN(y); break;
    case K::Dex: --x; SetZN(x); break;
    case K::Dey: --y; SetZN(y); break;
    case K::Asl:
        modify([&](std::uint8_t v) { setCarry(v & 0x80); return static_cast<std::uint8_t>(v << 1); });
        break;
    case K::Lsr:
        modify([&](std::uint8_t v) { setCarry(v & 0x01); return static_cast<std::uint8_t>(v >> 1); });
        break;
    case K::Rol:
        modify([&](std::uint8_t v) {
            // The old carry enters at bit 0, so it must be read before setCarry replaces it with
            // the bit shifted out.
            const std::uint8_t r = static_cast<std::uint8_t>(v << 1 | (p & kFlagC));
            setCarry(v & 0x80);
            return r;
        });
        break;
    case K::Ror:
        modify([&](std::uint8_t v) {
            // The old carry enters at bit 7, again read before it is replaced: 0x01 with carry set
            // becomes 0x80, and carry stays set.
            const std::uint8_t r = static_cast<std::uint8_t>(v >> 1 | (p & kFlagC) << 7);
            setCarry(v & 0x01);
            return r;
        });
        break;
    case K::Bcc: branch(!(p & kFlagC)); break;
    case K::Bcs: branch(p & kFlagC); break;
    case K::Beq: branch(p & kFlagZ); break;
    case K::Bne: branch(!(p & kFlagZ)); break;
    case K::Bmi: branch(p & kFlagN); break;
    case K::Bpl: branch(!(p & kFlagN)); break;
    case K::Bvc: branch(!(p & kFlagV)); break;
    case K::Bvs: branch(p & kFlagV); break;
    case K::Jmp: pc = EffectiveAddress(mode); break;
    case K::Jsr: {
        // As the processor does it: the high operand byte is fetched after the pushes.
        const std::uint8_t lo = Fetch();
        // pc now points at the high operand byte, and that address is what gets pushed, high byte
        // first. A JSR at 0x1000 pushes 0x1002.
        Push(static_cast<std::uint8_t>(pc >> 8));
        Push(static_cast<std::uint8_t>(pc));
        pc = static_cast<std::uint16_t>(lo | memory[pc] << 8);
        break;
    }
    case K::Rts:
    case K::Rti: {  // RTI returns like RTS: routines are called, never interrupted
        const std::uint8_t lo = Pull();
        const std::uint8_t hi = Pull();
        // Adding 1 steps over the last byte of the JSR: 0x1002 returns to 0x1003. The zeros pushed
        // by RunRoutine lead to pc 1, which ends its loop.
        pc = static_cast<std::uint16_t>((lo | hi << 8) + 1);
        break;
    }
    case K::Pha: Push(a); break;
    case K::Php: Push(p); break;
    case K::Pla: a = Pull(); SetZN(a); break;
    // All eight bits of p are replaced, the decimal flag included, so later ADC and SBC may change
    // mode.
    case K::Plp: p = Pull(); break;
    case K::Clc: p &= static_cast<std::uint8_t>(~kFlagC); break;
    case K::Cld: p &= static_cast<std::uint8_t>(~kFlagD); break;
    case K::Cli: p &= static_cast<std::uint8_t>(~kFlagI); break;
    case K::Clv: p &= static_cast<std::uint8_t>(~kFlagV); break;
    case K::Sec: p |= kFlagC; break;
    case K::Sed: p |= kFlagD; break;
    case K::Sei: p |= kFlagI; break;
    case K::Brk: pc = 0; break;  // ends the run; no vector exists to go to
    case K::Nop:
    case K::Illegal: break;      // one byte, whatever a real processor would fetch
    }
    // clang-format on
}

// Calls a routine with value in A, X and Y zero and all flags clear, so decimal mode does not leak
// in from an earlier run. Returns the number of instructions executed; a result equal to
// maxInstructions may mean it was cut off or that it ended on the last one allowed, and pc tells
// which.
long Cpu6502::RunRoutine(std::uint16_t address, std::uint8_t value, long maxInstructions) {
    a = value;
    x = y = 0;
    p = 0;
    s = 0xFF;
    pc = address;
    // A return address of 0x0000 for the routine's final RTS, which sits at the top of the stack,
    // in 0x01FE and 0x01FF.
    Push(0x00);
    Push(0x00);
    long count = 0;
    // pc is 1 after the final RTS and 0 after BRK. An address of 0 or 1 therefore runs nothing and
    // returns 0, and the limit stops a routine that loops forever.
    while (pc > 1 && count < maxInstructions) {
        StepInstruction();
        ++count;
    }
    return count;
}

// The CPU's own conventions: routine runs, the stack ends, the SID window, illegal opcodes, and
// the arithmetic cases where the processor's real results are kept.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sid/sid_machine.h"

namespace {
// cpu refers into the object that m owns, so m has to be declared first and must keep the same
// machine for the whole test.
struct Machine {
    std::unique_ptr<SidMachine> m = std::make_unique<SidMachine>();
    Cpu6502& cpu = m->cpu;
    // Writes straight to memory, past the CPU and its SID window.
    void Poke(std::uint16_t at, std::vector<std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) m->memory[at++] = b;
    }
};
}  // namespace

TEST(Cpu6502Routines, JsrPushesTheLastByteOfTheInstruction) {
    Machine t;
    // The instruction fills 0x12FE..0x1300 and so crosses a page. The address pushed is 0x1300,
    // high byte first, and RTS adds 1 to reach 0x1301. A push of the next instruction's address
    // would leave 0x01 at 0x01FE.
    t.Poke(0x12FE, {0x20, 0x00, 0x20});  // JSR $2000
    t.Poke(0x2000, {0x60});              // RTS
    t.cpu.pc = 0x12FE;
    t.cpu.s = 0xFF;
    t.cpu.StepInstruction();
    EXPECT_EQ(t.cpu.pc, 0x2000);
    EXPECT_EQ(t.m->memory[0x01FF], 0x13);
    EXPECT_EQ(t.m->memory[0x01FE], 0x00);
    t.cpu.StepInstruction();
    EXPECT_EQ(t.cpu.pc, 0x1301);
}

TEST(Cpu6502Routines, ArithmeticFlags) {
    struct Case {
        const char* what;
        std::uint8_t opcode, a, operand, p;
        std::uint8_t expectA, expectP;
    };
    // For SBC a set carry means no borrow, so the plain subtractions start with it set. In the
    // decimal 0x99 + 0x01, N comes from the sum before the high digit is corrected (0xA0), and Z
    // stays clear because the binary sum is 0x9A, although A ends as 0x00. ASL A takes no operand,
    // so its 0xEA is not used.
    const Case cases[] = {
        {"ADC 0x50 + 0x50 overflows", 0x69, 0x50, 0x50, 0, 0xA0, kFlagN | kFlagV},
        {"ADC 0x01 + 0xFF carries without overflow", 0x69, 0x01, 0xFF, 0, 0x00, kFlagZ | kFlagC},
        {"SBC 0x05 - 0x03", 0xE9, 0x05, 0x03, kFlagC, 0x02, kFlagC},
        {"SBC 0x80 - 0x01 overflows", 0xE9, 0x80, 0x01, kFlagC, 0x7F, kFlagC | kFlagV},
        {"decimal ADC 0x19 + 0x28", 0x69, 0x19, 0x28, kFlagD, 0x47, kFlagD},
        {"decimal ADC 0x99 + 0x01 carries", 0x69, 0x99, 0x01, kFlagD, 0x00, kFlagD | kFlagC | kFlagN},
        {"decimal SBC 0x42 - 0x15", 0xE9, 0x42, 0x15, kFlagD | kFlagC, 0x27, kFlagD | kFlagC},
        {"decimal SBC 0x00 - 0x01 borrows", 0xE9, 0x00, 0x01, kFlagD | kFlagC, 0x99, kFlagD | kFlagN},
        {"CMP 0x10 with 0x20", 0xC9, 0x10, 0x20, 0, 0x10, kFlagN},
        {"ASL A of 0x80", 0x0A, 0x80, 0xEA, 0, 0x00, kFlagZ | kFlagC},
    };
    for (const Case& k : cases) {
        Machine t;
        t.Poke(0x0400, {k.opcode, k.operand});
        t.cpu.pc = 0x0400;
        t.cpu.a = k.a;
        t.cpu.p = k.p;
        t.cpu.StepInstruction();
        EXPECT_EQ(t.cpu.a, k.expectA) << k.what;
        // The whole status byte is compared, so an instruction that set bit 4 or 5 would fail here
        // as well.
        EXPECT_EQ(t.cpu.p, k.expectP) << k.what;
    }
}

TEST(Cpu6502Routines, AddressingAtPageAndBankEnds) {
    Machine t;
    t.Poke(0x00FF, {0x34});
    t.Poke(0x0000, {0x12});
    t.Poke(0x1234, {0x77});
    // The pointer wraps inside page zero: low byte 0x34 from 0x00FF, high byte 0x12 from 0x0000,
    // so A is loaded from 0x1234.
    t.Poke(0x0400, {0xA1, 0xFF});  // LDA ($FF,X) with X = 0: pointer from 0x00FF and 0x0000
    t.cpu.pc = 0x0400;
    t.cpu.StepInstruction();
    EXPECT_EQ(t.cpu.a, 0x77);

    t.Poke(0x10FF, {0x00});
    t.Poke(0x1100, {0x30});  // high byte from the next address, not 0x1000
    // A decoy: a pointer that wrapped within its page would take this byte and jump to 0x9900
    // instead of 0x3000.
    t.Poke(0x1000, {0x99});
    t.Poke(0x0500, {0x6C, 0xFF, 0x10});
    t.cpu.pc = 0x0500;
    t.cpu.StepInstruction();
    EXPECT_EQ(t.cpu.pc, 0x3000);
}

TEST(Cpu6502Routines, StackStopsAtItsEnds) {
    Machine t;
    t.Poke(0x0400, {0x48, 0x68});  // PHA, PLA
    t.cpu.pc = 0x0400;
    // The push stores its byte at 0x0100 and leaves S at 0 instead of wrapping to 0xFF.
    t.cpu.s = 0x00;
    t.cpu.a = 0x5E;
    t.cpu.StepInstruction();
    EXPECT_EQ(t.cpu.s, 0x00);
    EXPECT_EQ(t.m->memory[0x0100], 0x5E);
    t.cpu.s = 0xFF;
    t.m->memory[0x01FF] = 0xC3;
    t.cpu.StepInstruction();
    EXPECT_EQ(t.cpu.s, 0xFF);
    EXPECT_EQ(t.cpu.a, 0xC3) << "a pull at 0xFF reads 0x01FF";
}

TEST(Cpu6502Routines, SidWindowWritesGoToTheChip) {
    Machine t;
    t.m->memory[0xD404] = 0x40;          // memory under the window is what reads see
    // INC both reads and writes, so it shows the two sides at once: it reads 0x40 from memory, the
    // chip receives 0x41, and memory keeps 0x40.
    t.Poke(0x0400, {0xEE, 0x04, 0xD4});  // INC $D404
    t.cpu.pc = 0x0400;
    t.cpu.StepInstruction();
    EXPECT_EQ(t.m->chip.voice[0].control, 0x41);
    EXPECT_EQ(t.m->memory[0xD404], 0x40);
    EXPECT_EQ(t.cpu.ReadMemory(0xD404), 0x40);
    // Placed right behind the three-byte INC, where pc already stands.
    t.Poke(0x0403, {0x8D, 0x00, 0xD8});  // STA $D800 is ordinary memory again
    t.cpu.a = 0x11;
    t.cpu.StepInstruction();
    EXPECT_EQ(t.m->memory[0xD800], 0x11);
}

TEST(Cpu6502Routines, IllegalOpcodesAreOneByte) {
    for (std::uint8_t op : {0x04, 0x02, 0xFF, 0x80, 0x9C}) {
        Machine t;
        // The two bytes after the opcode would be swallowed as an operand if it were taken as
        // longer, and pc would end beyond 0x0401.
        t.Poke(0x0400, {op, 0xA9, 0x01});
        t.cpu.pc = 0x0400;
        t.cpu.StepInstruction();
        EXPECT_EQ(t.cpu.pc, 0x0401) << std::hex << int(op);
    }
}

TEST(Cpu6502Routines, RunEndings) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> code;  // at 0x0400
    };
    // Each routine stores 7 at 0x0500 and then ends in its own way. Behind the BRK stands an INC
    // of that address, so a run that went on would leave 8. In the last case the subroutine lies
    // at 0x0410, behind zeros that fill the gap.
    const Case cases[] = {
        {"RTS", {0xA9, 0x07, 0x8D, 0x00, 0x05, 0x60}},
        {"RTI returns like RTS", {0xA9, 0x07, 0x8D, 0x00, 0x05, 0x40}},
        {"BRK ends the run", {0xA9, 0x07, 0x8D, 0x00, 0x05, 0x00, 0xEE, 0x00, 0x05}},
        {"JMP to 0x0001", {0xA9, 0x07, 0x8D, 0x00, 0x05, 0x4C, 0x01, 0x00}},
        {"JSR and RTS inside",
         {0x20, 0x10, 0x04, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA9, 0x07, 0x8D, 0x00, 0x05, 0x60}},
    };
    for (const Case& k : cases) {
        Machine t;
        t.Poke(0x0400, k.code);
        t.cpu.x = 9;
        const long n = t.cpu.RunRoutine(0x0400, 0x33);
        EXPECT_LE(t.cpu.pc, 1) << k.what;
        // A small count shows that the routine ended by itself and was not cut off by the
        // instruction limit.
        EXPECT_LT(n, 20) << k.what;
        EXPECT_EQ(t.m->memory[0x0500], 0x07) << k.what;
    }
}

TEST(Cpu6502Routines, RunSetsTheCallingConvention) {
    Machine t;
    // STA $0500; STX $0501; STY $0502; PHP; PLA; STA $0503; TSX; STX $0504; RTS
    t.Poke(0x0400, {0x8D, 0x00, 0x05, 0x8E, 0x01, 0x05, 0x8C, 0x02, 0x05, 0x08, 0x68, 0x8D, 0x03, 0x05, 0xBA, 0x8E,
                    0x04, 0x05, 0x60});
    // Values the run must replace: the routine has to see X, Y and the flags as zero, and A as the
    // second argument.
    t.cpu.x = t.cpu.y = 0x55;
    t.cpu.p = 0xFF;
    t.cpu.RunRoutine(0x0400, 0xA5);
    EXPECT_EQ(t.m->memory[0x0500], 0xA5);
    EXPECT_EQ(t.m->memory[0x0501], 0x00);
    EXPECT_EQ(t.m->memory[0x0502], 0x00);
    EXPECT_EQ(t.m->memory[0x0503], 0x00);
    // PHP and PLA cancel out, so TSX sees S as it was at entry: 0xFF less the two bytes of the
    // return address. The stores before PHP change no flags, so the status it pushes is the one at
    // entry.
    EXPECT_EQ(t.m->memory[0x0504], 0xFD) << "two return bytes on the stack";
}

TEST(Cpu6502Routines, ARoutineThatNeverReturnsIsCutOff) {
    Machine t;
    t.Poke(0x0400, {0x4C, 0x00, 0x04});  // JMP * (say, waiting for a raster line that never comes)
    const long n = t.cpu.RunRoutine(0x0400, 0);
    // The count returned is the limit itself, which is how a caller can tell a cut-off run. The
    // jump to itself leaves pc where it was.
    EXPECT_EQ(n, kMaxRoutineInstructions);
    EXPECT_EQ(t.cpu.pc, 0x0400);
    t.Poke(0x0400, {0x60});
    // The lone RTS counts as one instruction, and nothing of the run that was cut off carries
    // over.
    EXPECT_EQ(t.cpu.RunRoutine(0x0400, 0), 1) << "the next run starts afresh";
}

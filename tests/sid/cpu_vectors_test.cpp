// The 6502 against the single-step vectors of the real processor: one instruction per case, then
// registers, flags and every memory byte the case names are compared.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sid/cpu6502.h"

namespace {
// One case of the vector files (tests/data/cpu6502/XX.txt): the state before and after one
// instruction, with the memory bytes it touches.
struct CpuState {
    // Held as long because reading a stream into an 8-bit type would take one character instead of
    // a hex number.
    long pc = 0, s = 0, a = 0, x = 0, y = 0, p = 0;
    std::vector<std::pair<long, long>> ram;  // address, value
};
struct VectorCase {
    std::string name;
    CpuState before, after;
};

bool ReadState(const std::string& registers, const std::string& ram, CpuState* out) {
    std::istringstream r(registers);
    r >> std::hex >> out->pc >> out->s >> out->a >> out->x >> out->y >> out->p;
    // One check after all six reads is enough, since a stream that has failed stays failed.
    if (!r) return false;
    std::istringstream m(ram);
    std::string cell;
    // An empty list is valid and leaves ram empty. A cell without a colon makes the case
    // unreadable.
    while (m >> cell) {
        const std::size_t colon = cell.find(':');
        if (colon == std::string::npos) return false;
        out->ram.emplace_back(std::stol(cell.substr(0, colon), nullptr, 16),
                              std::stol(cell.substr(colon + 1), nullptr, 16));
    }
    return true;
}

// NAME;PC S A X Y P;ADDR:VALUE ...;PC S A X Y P;ADDR:VALUE ...
bool ReadCase(const std::string& line, VectorCase* out) {
    // Splits at each semicolon and keeps empty fields, so a line with four semicolons gives five
    // fields. The text after the last one is added after the loop.
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t semi; (semi = line.find(';', from)) != std::string::npos; from = semi + 1)
        fields.push_back(line.substr(from, semi - from));
    fields.push_back(line.substr(from));
    if (fields.size() != 5) return false;
    out->name = fields[0];
    return ReadState(fields[1], fields[2], &out->before) && ReadState(fields[3], fields[4], &out->after);
}

// The processor's behaviour that this CPU deliberately does not copy, and how a case shows it.
struct Convention {
    // Also the key under which skipped cases are counted, so two entries with the same text would
    // share a count.
    const char* reason;
    bool (*applies)(std::uint8_t opcode, const CpuState& initial);
};
// An entry here takes matching cases out of the comparison altogether, so each condition is kept
// as narrow as the difference it describes.
const Convention kConventions[] = {
    {"BRK ends the routine run (PC = 0) instead of pushing and taking the vector",
     [](std::uint8_t op, const CpuState&) { return op == 0x00; }},
    {"RTI returns like RTS (pulls no status, adds 1)", [](std::uint8_t op, const CpuState&) { return op == 0x40; }},
    {"the stack stops at 0x0100 on a push instead of wrapping",
     [](std::uint8_t op, const CpuState& in) {
         const long s = in.s;
         // PHA and PHP push one byte and reach the end only from S = 0. JSR pushes two, so from S
         // = 1 its second push already does.
         return ((op == 0x48 || op == 0x08) && s == 0) || (op == 0x20 && s <= 1);
     }},
    {"the stack stops at 0x01FF on a pull instead of wrapping",
     [](std::uint8_t op, const CpuState& in) {
         const long s = in.s;
         // The mirror image for pulls: PLA and PLP take one byte, RTS two. From S = 0xFE the first
         // pull reads 0x01FF and the second would have to wrap.
         return ((op == 0x68 || op == 0x28) && s == 0xFF) || (op == 0x60 && s >= 0xFE);
     }},
    {"JMP (indirect) takes the high byte from the next address across a page end",
     [](std::uint8_t op, const CpuState& in) {
         if (op != 0x6C) return false;
         // The byte after the opcode is the pointer's low byte, and 0xFF there puts the pointer
         // across a page end. The mask covers an instruction at 0xFFFF, whose operand starts at
         // 0x0000.
         for (const auto& [address, value] : in.ram)
             if (address == ((in.pc + 1) & 0xFFFF)) return (value & 0xFF) == 0xFF;
         return false;
     }},
};
// Bits 4 and 5 of the status byte are not flags here: PHP pushes P as it is and PLP keeps all
// eight bits, so they are left out of every status comparison.
constexpr std::uint8_t kFlagBits = 0xCF;

// The observer gets only an address and a value, so what it sees is kept in this shared map. A
// second write to the same address replaces the first, and RunFile empties the map before each
// instruction.
std::map<std::uint16_t, std::uint8_t> sidWrites;
void RecordSidWrite(std::uint16_t address, std::uint8_t value) { sidWrites[address] = value; }

bool InSidWindow(long address) { return (address & kSidWindowMask) == kSidWindowStart; }

// One object is passed through all the files, so the counts add up over the opcodes.
struct FileResult {
    int run = 0, skipped = 0;
    std::map<std::string, int> skippedFor;
};

// Plays the cases of one opcode and adds to the caller's counts. An ASSERT here leaves only this
// function, so the caller has to look for failures itself.
void RunFile(int opcode, FileResult* result) {
    char name[16];
    std::snprintf(name, sizeof(name), "%02x.txt", opcode);
    const std::string path = std::string(VQM_SOURCE_DIR) + "/tests/data/cpu6502/" + name;
    std::ifstream in(path);
    ASSERT_TRUE(in) << "missing vector file " << path;
    // The whole file is read before the first case runs, so an unreadable line stops the opcode
    // before anything is compared.
    std::vector<VectorCase> cases;
    for (std::string line; std::getline(in, line);) {
        VectorCase c;
        ASSERT_TRUE(ReadCase(line, &c)) << path << ":" << cases.size() + 1 << ": unreadable case";
        cases.push_back(std::move(c));
    }
    ASSERT_FALSE(cases.empty()) << path;

    auto memory = std::make_unique<std::uint8_t[]>(65536);  // zeroed; each case clears what the last one set
    std::vector<long> touched;
    for (const VectorCase& c : cases) {
        const CpuState& initial = c.before;
        const CpuState& expect = c.after;
        // Decided from the state before the instruction, so a skipped case touches neither the CPU
        // nor the memory.
        const Convention* convention = nullptr;
        for (const Convention& k : kConventions)
            if (k.applies(static_cast<std::uint8_t>(opcode), initial)) convention = &k;
        if (convention) {
            ++result->skipped;
            ++result->skippedFor[convention->reason];
            continue;
        }
        ++result->run;
        // Clears only what the case before could have left, instead of 64 KB for each case. It has
        // to come before the new bytes are stored, since both cases may name the same address.
        for (long address : touched) memory[address] = 0;
        touched.clear();
        for (const auto& [address, value] : initial.ram) {
            memory[address] = static_cast<std::uint8_t>(value);
            touched.push_back(address);
        }
        // Addresses named only in the result may have been written by the instruction, so they are
        // cleared next time too.
        for (const auto& cell : expect.ram) touched.push_back(cell.first);
        Cpu6502 cpu;
        cpu.memory = memory.get();
        cpu.sidWriteObserver = RecordSidWrite;
        cpu.pc = static_cast<std::uint16_t>(initial.pc);
        cpu.s = static_cast<std::uint8_t>(initial.s);
        cpu.a = static_cast<std::uint8_t>(initial.a);
        cpu.x = static_cast<std::uint8_t>(initial.x);
        cpu.y = static_cast<std::uint8_t>(initial.y);
        cpu.p = static_cast<std::uint8_t>(initial.p);
        sidWrites.clear();
        cpu.StepInstruction();

        const std::string label = std::string(name) + " case \"" + c.name + "\"";
        EXPECT_EQ(cpu.pc, expect.pc) << label;
        EXPECT_EQ(cpu.s, expect.s) << label;
        EXPECT_EQ(cpu.a, expect.a) << label;
        EXPECT_EQ(cpu.x, expect.x) << label;
        EXPECT_EQ(cpu.y, expect.y) << label;
        EXPECT_EQ(cpu.p & kFlagBits, expect.p & kFlagBits) << label;
        for (const auto& [address, value] : expect.ram) {
            if (InSidWindow(address)) {
                // Writes there go to the chip; memory keeps what it held.
                long before = 0;
                for (const auto& cell : initial.ram)
                    if (cell.first == address) before = cell.second;
                EXPECT_EQ(memory[address], before) << label << " SID window " << address;
                const auto w = sidWrites.find(static_cast<std::uint16_t>(address));
                // With no recorded write, the expected value must equal what was there before.
                // Otherwise it must equal the last value sent to the chip.
                EXPECT_EQ(w == sidWrites.end() ? before : w->second, value) << label << " SID write " << address;
            } else if (opcode == 0x08 && address == 0x100 + initial.s) {
                EXPECT_EQ(memory[address] & kFlagBits, value & kFlagBits) << label << " pushed status";
            } else {
                EXPECT_EQ(memory[address], value) << label << " memory " << address;
            }
        }
        if (::testing::Test::HasFailure()) return;  // one broken case tells enough per opcode
    }
}
}  // namespace

TEST(Cpu6502Vectors, EveryDocumentedOpcodeMatchesTheProcessor) {
    int files = 0;
    FileResult total;
    for (int op = 0; op < 256; ++op) {
        // Opcodes the table marks as illegal have no comparison here.
        if (kOpcodeTable[op].kind == InstructionKind::Illegal) continue;
        ++files;
        RunFile(op, &total);
        // Stops at the first bad opcode, because a fault shared by many instructions would
        // otherwise repeat itself through the remaining files.
        if (HasFailure()) {
            ADD_FAILURE() << "first failing opcode " << std::hex << op;
            break;
        }
    }
    // The number of documented opcodes. It catches a table entry wrongly marked illegal, which the
    // loop would pass over in silence.
    EXPECT_EQ(files, 151);
    for (const auto& [reason, count] : total.skippedFor) std::printf("skipped %d cases: %s\n", count, reason.c_str());
    std::printf("ran %d cases\n", total.run);
}

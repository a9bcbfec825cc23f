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
// Just enough JSON for the vector files: objects, arrays, numbers and strings.
struct Json {
    enum Kind { Number, String, Array, Object } kind = Number;
    long number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;
    const Json& operator[](const std::string& key) const {
        for (const auto& m : members)
            if (m.first == key) return m.second;
        static const Json missing;
        return missing;
    }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& s) : s_(s) {}
    bool Read(Json* out) { return Value(out); }

private:
    void Skip() { while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_; }
    bool Value(Json* v) {
        Skip();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{') {
            v->kind = Json::Object;
            ++i_;
            Skip();
            if (s_[i_] == '}') return ++i_, true;
            for (;;) {
                Json key;
                if (!Value(&key) || key.kind != Json::String) return false;
                Skip();
                if (s_[i_++] != ':') return false;
                Json val;
                if (!Value(&val)) return false;
                v->members.emplace_back(key.text, std::move(val));
                Skip();
                if (s_[i_] == ',') { ++i_; continue; }
                if (s_[i_] == '}') return ++i_, true;
                return false;
            }
        }
        if (c == '[') {
            v->kind = Json::Array;
            ++i_;
            Skip();
            if (s_[i_] == ']') return ++i_, true;
            for (;;) {
                Json item;
                if (!Value(&item)) return false;
                v->items.push_back(std::move(item));
                Skip();
                if (s_[i_] == ',') { ++i_; continue; }
                if (s_[i_] == ']') return ++i_, true;
                return false;
            }
        }
        if (c == '"') {
            v->kind = Json::String;
            ++i_;
            while (i_ < s_.size() && s_[i_] != '"') v->text += s_[i_++];
            return i_++ < s_.size();
        }
        v->kind = Json::Number;
        char* end = nullptr;
        v->number = std::strtol(s_.c_str() + i_, &end, 10);
        const std::size_t used = static_cast<std::size_t>(end - (s_.c_str() + i_));
        i_ += used;
        return used > 0;
    }
    const std::string& s_;
    std::size_t i_ = 0;
};

// The processor's behaviour that this CPU deliberately does not copy, and how a case shows it.
struct Convention {
    const char* reason;
    bool (*applies)(std::uint8_t opcode, const Json& initial);
};
const Convention kConventions[] = {
    {"BRK ends the routine run (PC = 0) instead of pushing and taking the vector",
     [](std::uint8_t op, const Json&) { return op == 0x00; }},
    {"RTI returns like RTS (pulls no status, adds 1)",
     [](std::uint8_t op, const Json&) { return op == 0x40; }},
    {"the stack stops at 0x0100 on a push instead of wrapping",
     [](std::uint8_t op, const Json& in) {
         const long s = in["S"].number;
         return ((op == 0x48 || op == 0x08) && s == 0) || (op == 0x20 && s <= 1);
     }},
    {"the stack stops at 0x01FF on a pull instead of wrapping",
     [](std::uint8_t op, const Json& in) {
         const long s = in["S"].number;
         return ((op == 0x68 || op == 0x28) && s == 0xFF) || (op == 0x60 && s >= 0xFE);
     }},
    {"JMP (indirect) takes the high byte from the next address across a page end",
     [](std::uint8_t op, const Json& in) {
         if (op != 0x6C) return false;
         const long pc = in["PC"].number;
         for (const Json& cell : in["RAM"].items)
             if (cell.items[0].number == ((pc + 1) & 0xFFFF)) return (cell.items[1].number & 0xFF) == 0xFF;
         return false;
     }},
};
// Bits 4 and 5 of the status byte are not flags here: PHP pushes P as it is and PLP keeps all
// eight bits, so they are left out of every status comparison.
constexpr std::uint8_t kFlagBits = 0xCF;

std::map<std::uint16_t, std::uint8_t> sidWrites;
void RecordSidWrite(std::uint16_t address, std::uint8_t value) { sidWrites[address] = value; }

bool InSidWindow(long address) { return (address & kSidWindowMask) == kSidWindowStart; }

struct FileResult {
    int run = 0, skipped = 0;
    std::map<std::string, int> skippedFor;
};

void RunFile(int opcode, FileResult* result) {
    char name[64];
    std::snprintf(name, sizeof(name), "%s/testdata/cpu6502/%02x.json", VQM_SHARED_DIR, opcode);
    std::ifstream in(name);
    ASSERT_TRUE(in) << "missing vector file " << name;
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    Json cases;
    ASSERT_TRUE(JsonReader(s).Read(&cases)) << name;
    ASSERT_EQ(cases.kind, Json::Array);

    auto memory = std::make_unique<std::uint8_t[]>(65536);  // zeroed; each case clears what the last one set
    std::vector<long> touched;
    for (const Json& c : cases.items) {
        const Json& initial = c["Initial"];
        const Json& expect = c["Final"];
        const Convention* convention = nullptr;
        for (const Convention& k : kConventions)
            if (k.applies(static_cast<std::uint8_t>(opcode), initial)) convention = &k;
        if (convention) {
            ++result->skipped;
            ++result->skippedFor[convention->reason];
            continue;
        }
        ++result->run;
        for (long address : touched) memory[address] = 0;
        touched.clear();
        for (const Json& cell : initial["RAM"].items) {
            memory[cell.items[0].number] = static_cast<std::uint8_t>(cell.items[1].number);
            touched.push_back(cell.items[0].number);
        }
        for (const Json& cell : expect["RAM"].items) touched.push_back(cell.items[0].number);
        Cpu6502 cpu;
        cpu.memory = memory.get();
        cpu.sidWriteObserver = RecordSidWrite;
        cpu.pc = static_cast<std::uint16_t>(initial["PC"].number);
        cpu.s = static_cast<std::uint8_t>(initial["S"].number);
        cpu.a = static_cast<std::uint8_t>(initial["A"].number);
        cpu.x = static_cast<std::uint8_t>(initial["X"].number);
        cpu.y = static_cast<std::uint8_t>(initial["Y"].number);
        cpu.p = static_cast<std::uint8_t>(initial["P"].number);
        sidWrites.clear();
        cpu.StepInstruction();

        const std::string label = std::string(name + std::string(name).rfind('/') + 1) + " case \"" + c["Name"].text + "\"";
        EXPECT_EQ(cpu.pc, expect["PC"].number) << label;
        EXPECT_EQ(cpu.s, expect["S"].number) << label;
        EXPECT_EQ(cpu.a, expect["A"].number) << label;
        EXPECT_EQ(cpu.x, expect["X"].number) << label;
        EXPECT_EQ(cpu.y, expect["Y"].number) << label;
        EXPECT_EQ(cpu.p & kFlagBits, expect["P"].number & kFlagBits) << label;
        for (const Json& cell : expect["RAM"].items) {
            const long address = cell.items[0].number;
            const long value = cell.items[1].number;
            if (InSidWindow(address)) {
                // Writes there go to the chip; memory keeps what it held.
                long before = 0;
                for (const Json& i : initial["RAM"].items)
                    if (i.items[0].number == address) before = i.items[1].number;
                EXPECT_EQ(memory[address], before) << label << " SID window " << address;
                const auto w = sidWrites.find(static_cast<std::uint16_t>(address));
                EXPECT_EQ(w == sidWrites.end() ? before : w->second, value) << label << " SID write " << address;
            } else if (opcode == 0x08 && address == 0x100 + initial["S"].number) {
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
        if (kOpcodeTable[op].kind == InstructionKind::Illegal) continue;
        ++files;
        RunFile(op, &total);
        if (HasFailure()) {
            ADD_FAILURE() << "first failing opcode " << std::hex << op;
            break;
        }
    }
    EXPECT_EQ(files, 151);
    for (const auto& [reason, count] : total.skippedFor)
        std::printf("skipped %d cases: %s\n", count, reason.c_str());
    std::printf("ran %d cases\n", total.run);
}

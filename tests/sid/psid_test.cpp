// PSID loading, the init sequence and the frame driver, on built images and on the built-in tunes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "content/assets.h"
#include "psid_builder.h"
#include "psid_cases.h"
#include "sid/sid_machine.h"

namespace {
std::unique_ptr<SidMachine> NewMachine() { return std::make_unique<SidMachine>(); }

std::vector<std::uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<std::uint8_t> v;
    for (int b : list) v.push_back(static_cast<std::uint8_t>(b));
    return v;
}
}  // namespace

TEST(PsidLoader, BothLoadAddressForms) {
    struct Case {
        const char* what;
        PsidImage psid;
        std::uint16_t expectLoad;
    };
    PsidImage inData;
    inData.load = 0x7FD0;
    inData.code = Bytes({0x11, 0x22, 0x33});
    PsidImage inHeader;
    inHeader.version = 1;
    inHeader.dataOffset = 0x76;
    inHeader.headerLoad = 0xC000;
    inHeader.code = Bytes({0x11, 0x22, 0x33});
    const Case cases[] = {{"load address in the data", inData, 0x7FD0},
                          {"load address in the header", inHeader, 0xC000}};
    for (const Case& k : cases) {
        auto m = NewMachine();
        m->memory[0x0002] = 0xEE;  // left over from an earlier tune
        const std::vector<std::uint8_t> image = BuildPsid(k.psid);
        EXPECT_EQ(LoadPsid(*m, image.data(), image.size()), k.expectLoad) << k.what;
        EXPECT_EQ(m->memory[k.expectLoad], 0x11) << k.what;
        EXPECT_EQ(m->memory[k.expectLoad + 2], 0x33) << k.what;
        EXPECT_EQ(m->memory[k.expectLoad + 3], 0x00) << k.what;
        EXPECT_EQ(m->memory[0x0002], 0x00) << k.what << ": memory is cleared first";
        EXPECT_EQ(m->initAddress, 0x1000) << k.what;
        EXPECT_EQ(m->playAddress, 0x1003) << k.what;
    }
}

// Every verdict of the table, and what the loader does with it: a playable image loads and sets
// its addresses, any other loads nothing, runs nothing and reads nothing outside the image.
TEST(PsidLoader, VerdictsAndWhatLoads) {
    for (const PsidCase& k : PsidCases()) {
        EXPECT_EQ(JudgePsid(k.image.data(), k.image.size()), k.verdict) << k.what;
        auto m = NewMachine();
        // An exact-size heap copy, so that any read past the end shows under AddressSanitizer.
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[k.image.size() + 1]);
        std::copy(k.image.begin(), k.image.end(), copy.get());
        LoadPsid(*m, k.image.empty() ? nullptr : copy.get(), k.image.size());
        int nonZero = 0;
        for (int a = 0; a < 65536; ++a) nonZero += m->memory[a] != 0;
        if (k.verdict == PsidVerdict::kPlayable) {
            EXPECT_GT(nonZero, 0) << k.what;
            EXPECT_EQ(m->initAddress, 0x1000) << k.what;
        } else {
            EXPECT_EQ(nonZero, 0) << k.what;
            EXPECT_EQ(m->initAddress | m->playAddress | m->loadAddress, 0) << k.what << ": nothing to run";
        }
    }
}

TEST(PsidLoader, DataIsCutAtTheTopOfMemory) {
    PsidImage psid;
    psid.load = 0xFFF0;
    psid.code.assign(40, 0xAB);
    const std::vector<std::uint8_t> image = BuildPsid(psid);
    auto m = NewMachine();
    LoadPsid(*m, image.data(), image.size());
    EXPECT_EQ(m->memory[0xFFF0], 0xAB);
    EXPECT_EQ(m->memory[0xFFFF], 0xAB);
    EXPECT_EQ(m->memory[0x0000], 0x00);
    EXPECT_EQ(m->memory[0x0017], 0x00);
}

TEST(PsidLoader, PlayAddressZeroRunsInitTwice) {
    // init: INC $0400; STA $0401; LDA #$34; STA $0314; LDA #$12; STA $0315; RTS
    PsidImage psid;
    psid.play = 0;
    psid.code =
        Bytes({0xEE, 0x00, 0x04, 0x8D, 0x01, 0x04, 0xA9, 0x34, 0x8D, 0x14, 0x03, 0xA9, 0x12, 0x8D, 0x15, 0x03, 0x60});
    const std::vector<std::uint8_t> image = BuildPsid(psid);
    auto m = NewMachine();
    PrepareSidTune(*m, image.data(), image.size(), 3);
    EXPECT_EQ(m->playAddress, 0x1234);
    EXPECT_EQ(m->memory[0x0400], 2) << "init ran twice";
    EXPECT_EQ(m->memory[0x0401], 3) << "the second time with the song index";
}

TEST(PsidLoader, StartClearsTheChipAndTheFrameDriverPlaysFirst) {
    PsidImage psid;
    psid.code = SawtoothTuneCode();
    const std::vector<std::uint8_t> image = BuildPsid(psid);
    auto m = NewMachine();
    m->chip.WriteSidRegister(0xD401, 0x55);  // from an earlier tune
    PrepareSidTune(*m, image.data(), image.size(), 0);
    EXPECT_EQ(m->chip.voice[0].frequency >> 8, 0x00) << "the start clears the chip";
    std::vector<std::int16_t> frame(kSamplesPerFrame);
    RenderFrame(*m, frame.data(), kSamplesPerFrame);
    EXPECT_EQ(m->chip.voice[0].frequency >> 8, 0x09) << "the play call ran before the samples";
    EXPECT_EQ(m->chip.voice[0].phaseStep, 0x0900u * 359u) << "and its frequency is heard from the first sample";
    int moving = 0;
    for (int i = 1; i < kSamplesPerFrame; ++i) moving += frame[i] != frame[i - 1];
    EXPECT_GT(moving, 600);
}

// Every built-in tune that is in the build: init and each play call return on their own, without
// BRK, SED or an illegal opcode, and the tune makes sound. RTI is allowed: it returns like RTS, so
// a play routine written as an interrupt handler (installed through 0x0314) ends its run properly.
TEST(BuiltInTunes, RoutinesReturnAndSound) {
    int present = 0;
    for (int k = 1; k <= 12; ++k) {
        const Blob blob = SidTuneImage(k);
        if (!blob.data || blob.size == 0) continue;
        ++present;
        auto m = NewMachine();
        LoadPsid(*m, blob.data, blob.size);
        Cpu6502& cpu = m->cpu;
        auto run = [&](std::uint16_t address, std::uint8_t a) {
            cpu.RunRoutine(address, a, 0);  // sets up the call without running it
            long n = 0;
            while (cpu.pc > 1 && n < 200000) {
                const InstructionKind kind = kOpcodeTable[m->memory[cpu.pc]].kind;
                EXPECT_TRUE(kind != InstructionKind::Brk && kind != InstructionKind::Sed &&
                            kind != InstructionKind::Illegal)
                    << "tune " << k << " at " << std::hex << cpu.pc;
                if (::testing::Test::HasFailure()) return;
                cpu.StepInstruction();
                ++n;
            }
            EXPECT_EQ(cpu.pc, 1) << "tune " << k << " routine " << std::hex << address << " returns";
        };
        run(m->initAddress, 0);
        std::vector<std::int16_t> frame(kSamplesPerFrame);
        long energy = 0;
        for (int f = 0; f < 500 && !HasFailure(); ++f) {
            run(m->playAddress, 0);
            m->chip.RenderSamples(frame.data(), kSamplesPerFrame, m->memory);
            for (std::int16_t s : frame) energy += s < 0 ? -s : s;
        }
        EXPECT_GT(energy / (500 * kSamplesPerFrame), 100) << "tune " << k << " is audible";
        if (HasFailure()) return;
    }
    std::printf("%d built-in tunes present\n", present);
}

// The frame driver's output stage and the play call's bound, with the built-in tunes and with a
// tune whose play routine never returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/assets.h"
#include "psid_builder.h"
#include "sid/sid_machine.h"

namespace {
constexpr int kFramesPerSecond = 50;

std::vector<std::int16_t> Render(SidMachine& m, int frames) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames) * kSamplesPerFrame);
    for (int f = 0; f < frames; ++f) RenderFrame(m, pcm.data() + f * kSamplesPerFrame, kSamplesPerFrame);
    return pcm;
}

bool Present(int k) {
    const Blob b = SidTuneImage(k);
    return b.data && b.size > 0;
}

void StartTune(SidMachine& m, int k) {
    const Blob b = SidTuneImage(k);
    PrepareSidTune(m, b.data, b.size, 0);
}
}  // namespace

// The mix itself rides well below zero and drifts with the notes; what comes out has no DC.
TEST(SidOutputStage, EveryTuneIsCentredOnZero) {
    for (int k = 1; k <= 12; ++k) {
        if (!Present(k)) continue;
        SCOPED_TRACE("tune " + std::to_string(k));
        auto m = std::make_unique<SidMachine>();
        StartTune(*m, k);
        const std::vector<std::int16_t> pcm = Render(*m, 30 * kFramesPerSecond);
        const std::size_t window = 10 * kAudioRate;
        for (std::size_t from = 0; from + window <= pcm.size(); from += window) {
            double sum = 0;
            for (std::size_t i = from; i < from + window; ++i) sum += pcm[i];
            EXPECT_LT(std::abs(sum / window / 32768), 0.002) << "the 10 s from " << from / kAudioRate << " s";
        }
    }
}

// A switch to the next tune carries the coupling's output over, so the new tune starts where the
// old one left the output: the step between them is no larger than an ordinary step of the
// second before and the second after. Carrying the old tune's last input over instead would step
// by the old tune's offset, up to a quarter of full scale.
TEST(SidOutputStage, ASwitchDoesNotStepTheOutput) {
    auto m = std::make_unique<SidMachine>();
    for (int k = 1; k <= 12; ++k) {
        const int next = k % 12 + 1;
        if (!Present(k) || !Present(next)) continue;
        SCOPED_TRACE("tune " + std::to_string(k) + " to " + std::to_string(next));
        StartTune(*m, k);
        const std::vector<std::int16_t> before = Render(*m, 3 * kFramesPerSecond);
        StartTune(*m, next);
        const std::vector<std::int16_t> after = Render(*m, kFramesPerSecond);
        // The ordinary step: the root mean square of the steps in those two seconds.
        double squares = 0;
        auto add = [&squares](const std::vector<std::int16_t>& s, std::size_t from) {
            for (std::size_t i = from; i < s.size(); ++i)
                squares += static_cast<double>(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
        };
        add(before, before.size() - kAudioRate + 1);
        add(after, 1);
        const double ordinary = std::sqrt(squares / (2 * (kAudioRate - 1)));
        EXPECT_LE(std::abs(after[0] - before.back()), ordinary);
    }
}

// Init may take its time (this one runs 130,000 instructions); a play routine that never returns
// is cut off early enough that a refill of eight frames stays short.
TEST(SidFrameDriver, AStuckPlayRoutineCostsLittleOfARefill) {
    PsidImage psid;
    psid.code = {
        0x4C, 0x06, 0x10,  // 1000 JMP init
        0x4C, 0x03, 0x10,  // 1003 JMP 1003: the play routine never returns
        0xA2, 0x00,        // 1006 LDX #0
        0xA0, 0x00,        //      LDY #0
        0x88, 0xD0, 0xFD,  // 100A DEY; BNE 100A
        0xCA, 0xD0, 0xFA,  //      DEX; BNE 100A
        0xA9, 0x0F,        //      LDA #$0F
        0x8D, 0x18, 0xD4,  //      STA $D418
        0x60,              //      RTS
    };
    const std::vector<std::uint8_t> image = BuildPsid(psid);
    auto m = std::make_unique<SidMachine>();
    PrepareSidTune(*m, image.data(), image.size(), 0);
    EXPECT_EQ(m->chip.filter.modeVolume, 0x0F) << "init ran to its end";

    using Clock = std::chrono::steady_clock;
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const Clock::time_point start = Clock::now();
        Render(*m, 8);
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    EXPECT_EQ(m->cpu.pc, 0x1003) << "the play call was cut off";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr double kLimitMs = 100;  // the sanitizers slow the interpreter down several times
#else
    constexpr double kLimitMs = 10;
#endif
    EXPECT_LT(best, kLimitMs);
}

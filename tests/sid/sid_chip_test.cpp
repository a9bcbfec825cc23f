// The SID synthesis: derived tables, waveforms, envelopes, filter coefficients, mixing, the
// register window and the sample channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sid/sid_chip.h"

namespace {
struct Chip {
    std::unique_ptr<SidChip> chip = std::make_unique<SidChip>();
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(65536, 0);
    Chip() {
        chip->Clear();
        chip->InitSynthesis(44100);
    }
    void Write(std::uint16_t address, std::uint8_t value) { chip->WriteSidRegister(address, value); }
    std::vector<std::int16_t> Render(int n) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(n));
        chip->RenderSamples(out.data(), n, memory.data());
        return out;
    }
};
}  // namespace

TEST(SidSynthesis, DerivedConstantsAndStepTables) {
    Chip c;
    EXPECT_EQ(c.chip->phaseMultiplier, 359u);
    EXPECT_EQ(c.chip->filterMultiplier, 32u);
    const std::uint32_t attack[16] = {168867, 47495, 24124, 15998, 10200, 6908, 5692, 4855,
                                      3877,   1555,  777,   486,   389,   129,  77,   48};
    const std::uint32_t decay[16] = {42660, 15468, 7857, 5210, 3322, 2250, 1853, 1581,
                                     1262,  506,   253,  158,  126,  42,   25,   15};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(c.chip->attackSteps[i], attack[i]) << "attack nibble " << i;
        EXPECT_EQ(c.chip->decayReleaseSteps[i], decay[i]) << "decay/release nibble " << i;
    }
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(c.chip->voice[v].noiseRegister, 0xFFFFFFu);
        EXPECT_EQ(c.chip->envelope[v].phase, kSidRelease) << "no voice attacks before its first gate";
        EXPECT_EQ(c.chip->envelope[v].level, 0);
    }
}

TEST(SidSynthesis, PhaseStepOfFrequency0x1000) {
    Chip c;
    c.Write(0xD401, 0x10);
    c.Render(1);
    EXPECT_EQ(c.chip->voice[0].phaseStep, 1470464u);
    EXPECT_EQ(c.chip->voice[0].counter, 1470464u);
    // 2^28 / 1470464 = 182.55: the counter wraps between samples 182 and 183.
    c.Render(181);
    EXPECT_EQ(c.chip->voice[0].counter, 182u * 1470464u);
    c.Render(1);
    EXPECT_EQ(c.chip->voice[0].counter, (183u * 1470464u) & kSidCounterMask);
}

TEST(SidSynthesis, PulseWidthUsesTwelveBits) {
    Chip c;
    c.Write(0xD403, 0x08);  // voice 1: 0x0800, a square wave
    c.Write(0xD40A, 0xF8);  // voice 2: 0xF800, the top nibble is not part of the width
    c.Write(0xD410, 0xFF);  // voice 3: 0x0FFF, the widest
    c.Write(0xD411, 0x0F);
    c.Render(0);
    EXPECT_EQ(c.chip->voice[0].pulseLevel, 0x08000000u);
    EXPECT_EQ(c.chip->voice[1].pulseLevel, 0x08000000u);
    EXPECT_EQ(c.chip->voice[2].pulseLevel, 0x0FFF0000u);
}

TEST(SidSynthesis, WaveformValues) {
    struct Case {
        const char* what;
        std::uint8_t waveform;
        std::uint32_t counter, pulseLevel;
        std::uint8_t noise;
        bool ringLow;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"pulse at its level is high", kSidPulse, 0x08000000, 0x08000000, 0, false, 255},
        {"pulse above its level is low", kSidPulse, 0x08000001, 0x08000000, 0, false, 0},
        {"pulse at counter 0 is high", kSidPulse, 0, 0x08000000, 0, false, 255},
        {"triangle top", kSidTriangle, 0x07FFFFFF, 0, 0, false, 0xFF},
        {"triangle bottom", kSidTriangle, 0x0FFFFFFF, 0, 0, false, 0x00},
        {"triangle inverted by ring", kSidTriangle | kSidRing, 0x07FFFFFF, 0, 0, true, 0x00},
        {"ring without a low source", kSidTriangle | kSidRing, 0x07FFFFFF, 0, 0, false, 0xFF},
        {"sawtooth", kSidSawtooth, 0x0AB00000, 0, 0, false, 0xAB},
        {"0x61 gives w AND p (pulse high)", 0x61, 0x0AB00000, 0x0FFF0000, 0, false, 0xAB},
        {"0x61 gives w AND p (pulse low)", 0x61, 0x0AB00000, 0x08000000, 0, false, 0x00},
        {"noise", kSidNoise, 0, 0, 0x5A, false, 0x5A},
        {"noise AND sawtooth", kSidNoise | kSidSawtooth, 0x0F000000, 0, 0x5A, false, 0x50},
        {"no waveform bit is 255", kSidGate, 0x01234567, 0, 0, false, 255},
    };
    for (const Case& k : cases)
        EXPECT_EQ(WaveformValue(k.waveform, k.counter, k.pulseLevel, k.noise, k.ringLow), k.expected) << k.what;
}

TEST(SidSynthesis, TestBitHoldsTheCounterAtZero) {
    Chip c;
    c.Write(0xD401, 0x40);
    c.Write(0xD404, kSidTest | kSidNoise);
    c.Render(50);
    const SidVoice& v = c.chip->voice[0];
    EXPECT_EQ(v.counter, 0u);
    EXPECT_EQ(v.noiseRegister, 0xFFFFFFu);
    EXPECT_EQ(WaveformValue(kSidTriangle, v.counter, 0, 0, false), 0u);
    EXPECT_EQ(WaveformValue(kSidSawtooth, v.counter, 0, 0, false), 0u);
    EXPECT_EQ(WaveformValue(kSidPulse, v.counter, 0, 0, false), 255u);
}

TEST(SidSynthesis, EnvelopePhases) {
    Chip c;
    c.Write(0xD405, 0x00);  // attack 0
    c.Write(0xD406, 0x80);  // sustain 8
    c.Write(0xD404, kSidGate | kSidSawtooth);
    c.Render(99);
    EXPECT_LT(c.chip->envelope[0].level, kSidEnvelopeMax);
    EXPECT_EQ(c.chip->envelope[0].phase, kSidAttack);
    c.Render(1);
    EXPECT_EQ(c.chip->envelope[0].level, kSidEnvelopeMax) << "attack 0 takes 100 samples";
    EXPECT_EQ(c.chip->envelope[0].phase, kSidDecay);
    c.Render(4000);
    EXPECT_EQ(c.chip->envelope[0].phase, kSidSustain);
    EXPECT_EQ(c.chip->envelope[0].level, 0x80 * 65536);

    c.Write(0xD404, kSidGate | kSidSawtooth);  // gate again while sustaining
    EXPECT_EQ(c.chip->envelope[0].phase, kSidSustain) << "no new attack";
    c.Write(0xD406, 0x40);
    c.Render(1);
    EXPECT_EQ(c.chip->envelope[0].phase, kSidDecay) << "a lower sustain register decays on";

    c.Write(0xD404, kSidSawtooth);  // gate off
    EXPECT_EQ(c.chip->envelope[0].phase, kSidRelease);
    c.Render(44100);
    EXPECT_EQ(c.chip->envelope[0].level, kSidReleaseFloor);
    c.Write(0xD404, kSidGate | kSidSawtooth);
    EXPECT_EQ(c.chip->envelope[0].phase, kSidAttack);
    EXPECT_EQ(c.chip->envelope[0].level, kSidReleaseFloor) << "the attack starts where the release left off";
}

// A sustain register raised above the envelope's level, during the decay or the sustain, holds
// the level where it is; only a lower register moves it (down). A test-bit pulse holds o at 255,
// so the output follows the level alone.
TEST(SidSynthesis, ARaisedSustainHoldsTheLevel) {
    struct Case {
        const char* what;
        std::uint8_t attackDecay, sustainRelease;
        int before;  // samples with the gate on before the register changes
        std::uint8_t newSustainRelease;
        bool falls;  // the level goes on down afterwards
    };
    const Case cases[] = {
        {"raised in the sustain", 0x00, 0x40, 2000, 0x80, false},
        {"raised to 15 after decaying to 0", 0x00, 0x00, 2000, 0xF0, false},
        {"raised above the level during a slow decay", 0x09, 0x00, 20000, 0xF0, false},
        {"lowered in the sustain", 0x00, 0x80, 2000, 0x40, true},
        {"raised, but still below the level during the decay", 0x09, 0x00, 5000, 0x40, true},
    };
    for (const Case& k : cases) {
        Chip c;
        c.Write(0xD405, k.attackDecay);
        c.Write(0xD406, k.sustainRelease);
        c.Write(0xD404, kSidTest | kSidPulse | kSidGate);
        c.Write(0xD418, 0x0F);
        const std::vector<std::int16_t> held = c.Render(k.before);
        const std::int32_t levelAtChange = c.chip->envelope[0].level;
        c.Write(0xD406, k.newSustainRelease);
        const std::vector<std::int16_t> after = c.Render(4410);
        int largestStep = std::abs(after[0] - held.back());
        for (std::size_t i = 1; i < after.size(); ++i)
            largestStep = std::max(largestStep, std::abs(after[i] - after[i - 1]));
        if (k.falls) {
            EXPECT_LT(c.chip->envelope[0].level, levelAtChange) << k.what;
        } else {
            EXPECT_EQ(c.chip->envelope[0].level, levelAtChange) << k.what << ": held";
        }
        EXPECT_LE(c.chip->envelope[0].level, levelAtChange) << k.what << ": never back up";
        EXPECT_LE(largestStep, 15 * 2) << k.what << ": no jump in the output";
    }
}

// Before its first gate a voice is silent, whatever the tune's init sets besides the volume: the
// waveform, the envelope, the filter routing or the mode.
TEST(SidSynthesis, UngatedVoicesStaySilentFromTheReset) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
    };
    const Case cases[] = {
        {"only the volume", {{0xD418, 0x0F}}},
        {"the volume and a waveform without gate", {{0xD418, 0x0F}, {0xD404, kSidPulse}, {0xD40B, kSidSawtooth}}},
        {"the volume and slow envelopes", {{0xD405, 0xF0}, {0xD406, 0xFF}, {0xD418, 0x0F}}},
        {"the filter on every voice", {{0xD417, 0xF7}, {0xD416, 0x40}, {0xD418, 0x7F}}},
    };
    for (const Case& k : cases) {
        Chip c;
        for (const auto& [address, value] : k.writes) c.Write(address, value);
        const std::vector<std::int16_t> out = c.Render(44100);
        int loudest = 0;
        for (std::int16_t s : out) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
        EXPECT_EQ(loudest, 0) << k.what;
        c.Write(0xD404, kSidTest | kSidPulse | kSidGate);
        EXPECT_NE(c.Render(200).back(), 0) << k.what << ": the first gate sounds";
    }
}

// Voices held by the test bit at full sustain give fixed waveform values: pulse 255 contributes
// 476, sawtooth 0 contributes −480.
TEST(SidSynthesis, SustainContributionsAndRouting) {
    struct Case {
        const char* what;
        std::uint8_t control[3];
        std::uint8_t routing, modeVolume;
        std::int16_t expected;
    };
    constexpr std::uint8_t kLow = kSidTest | kSidSawtooth | kSidGate, kHigh = kSidTest | kSidPulse | kSidGate;
    const Case cases[] = {
        {"o = 255 gives 476", {kHigh, kLow, kLow}, 0x00, 0x01, 476 - 480 - 480},
        {"o = 0 gives -480", {kLow, kLow, kLow}, 0x00, 0x01, -1440},
        {"volume scales the mix", {kLow, kLow, kLow}, 0x00, 0x0F, -1440 * 15},
        {"volume 0 is silent", {kHigh, kHigh, kHigh}, 0x00, 0x00, 0},
        {"voice 3 off leaves it out", {kHigh, kHigh, kHigh}, 0x00, 0x81, 952},
        {"voice 3 off also when filtered (0x8F)", {kHigh, kHigh, kHigh}, 0x04, 0x8F, 952 * 15},
        {"filtered voices are silent without a mode", {kHigh, kHigh, kHigh}, 0x03, 0x01, 476},
    };
    for (const Case& k : cases) {
        Chip c;
        for (int v = 0; v < 3; ++v) {
            c.Write(static_cast<std::uint16_t>(0xD405 + 7 * v), 0x00);  // attack 0, decay 0
            c.Write(static_cast<std::uint16_t>(0xD406 + 7 * v), 0xF0);  // sustain 15
            c.Write(static_cast<std::uint16_t>(0xD404 + 7 * v), k.control[v]);
        }
        c.Write(0xD417, k.routing);
        c.Write(0xD418, k.modeVolume);
        const std::vector<std::int16_t> out = c.Render(200);  // past the attack and the decay
        EXPECT_EQ(out[199], k.expected) << k.what;
    }
}

// A voice whose envelope sits at the floor is silent: after a decay to sustain 0 and a gate-off,
// and at the end of a release, which still takes its full time. A test-bit pulse holds o at 255,
// so anything above the floor would be heard.
TEST(SidSynthesis, NotesEnd) {
    constexpr std::uint8_t kHeld = kSidTest | kSidPulse;
    struct Case {
        const char* what;
        std::uint8_t sustainRelease;
        int heldSamples;     // gate on for this long
        int releaseSamples;  // then samples until the voice falls silent
    };
    const Case cases[] = {
        // Decay nibble 0 empties the envelope within 400 samples; release 0 then finds nothing.
        {"decayed to sustain 0, then released", 0x00, 1000, 0},
        // Release 10 steps 253 a sample down from sustain 15 to the floor.
        {"released from sustain 15", 0xFA, 200, (0xF00000 - kSidReleaseFloor) / 253},
    };
    for (const Case& k : cases) {
        Chip c;
        c.Write(0xD405, 0x00);
        c.Write(0xD406, k.sustainRelease);
        c.Write(0xD404, kHeld | kSidGate);
        c.Write(0xD418, 0x0F);
        const std::vector<std::int16_t> held = c.Render(k.heldSamples);
        if (k.releaseSamples == 0) {
            EXPECT_EQ(held.back(), 0) << k.what << ": decayed to nothing";
        }
        c.Write(0xD404, kHeld);
        const std::vector<std::int16_t> out = c.Render(k.releaseSamples + 2 * 44100);
        if (k.releaseSamples > 0) {
            EXPECT_NE(out[k.releaseSamples - 1], 0) << k.what << ": the release keeps its time";
        }
        int heard = 0;
        for (std::size_t i = k.releaseSamples; i < out.size(); ++i) heard += out[i] != 0;
        EXPECT_EQ(heard, 0) << k.what << ": samples heard after the release";
        EXPECT_EQ(c.chip->envelope[0].level, kSidReleaseFloor) << k.what << ": a new note attacks from the floor";
    }
}

// Three pulse voices in unison through a resonant filter at full volume, the cutoff swept up a
// step per frame: the mix goes past the 16-bit range. The filter does not depend on the volume, so
// at volume 15 the mix is 15 times the one at volume 1, which stays in range: it must saturate
// there, and no step between two samples may be larger than 15 times the same step at volume 1.
TEST(SidSynthesis, AnOverloadedMixSaturates) {
    auto sweep = [](std::uint8_t modeVolume) {
        Chip c;
        for (int v = 0; v < 3; ++v) {
            c.Write(static_cast<std::uint16_t>(0xD401 + 7 * v), 0x08);
            c.Write(static_cast<std::uint16_t>(0xD403 + 7 * v), 0x08);
            c.Write(static_cast<std::uint16_t>(0xD406 + 7 * v), 0xF0);
            c.Write(static_cast<std::uint16_t>(0xD404 + 7 * v), kSidPulse | kSidGate);
        }
        c.Write(0xD417, 0xF7);  // resonance 15, all three voices through the filter
        c.Write(0xD418, modeVolume);
        std::vector<std::int16_t> all;
        for (int cutoff = 0; cutoff < 160; ++cutoff) {
            c.Write(0xD416, static_cast<std::uint8_t>(cutoff));
            const std::vector<std::int16_t> frame = c.Render(882);
            all.insert(all.end(), frame.begin(), frame.end());
        }
        return all;
    };
    const std::uint8_t modes[] = {kSidLowPass, kSidLowPass | kSidBandPass | kSidHighPass};
    for (const std::uint8_t mode : modes) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const std::vector<std::int16_t> quiet = sweep(mode | 0x01);
        const std::vector<std::int16_t> loud = sweep(mode | 0x0F);
        int quietPeak = 0, atFullScale = 0, largerSteps = 0;
        for (std::size_t i = 0; i < loud.size(); ++i) {
            quietPeak = std::max(quietPeak, std::abs(static_cast<int>(quiet[i])));
            atFullScale += loud[i] == 32767 || loud[i] == -32768;
            if (i > 0) largerSteps += std::abs(loud[i] - loud[i - 1]) > 15 * std::abs(quiet[i] - quiet[i - 1]);
        }
        ASSERT_LT(quietPeak, 32767) << "volume 1 stays in range";
        EXPECT_GT(quietPeak * 15, 32768) << "volume 15 goes past it";
        EXPECT_GT(atFullScale, 0) << "the peak is at full scale";
        EXPECT_EQ(largerSteps, 0);
    }
}

TEST(SidSynthesis, FilterCoefficients) {
    struct Case {
        std::uint8_t lo, hi, resonance;
        std::int32_t f, coefficient;
    };
    const Case cases[] = {
        {0x00, 0x80, 0x00, 65536, 307},  // cutoff 2048
        {0x07, 0xFF, 0xF0, 65536, 153},  // held at 1.0
        {0x00, 0x40, 0x80, 32768, 225},
        {0x07, 0x00, 0x00, 224, 307},
    };
    for (const Case& k : cases) {
        Chip c;
        c.Write(0xD415, k.lo);
        c.Write(0xD416, k.hi);
        c.Write(0xD417, k.resonance);
        c.Render(0);
        EXPECT_EQ(c.chip->filter.f, k.f) << int(k.hi) << "/" << int(k.lo);
        EXPECT_EQ(c.chip->filter.resonance, k.coefficient) << "resonance " << (k.resonance >> 4);
    }
}

TEST(SidSynthesis, RegisterWindow) {
    Chip c;
    c.Write(0xD420, 0x5A);
    EXPECT_EQ(c.chip->voice[0].frequency, 0x5A) << "the 32 registers repeat through the window";
    c.Write(0xD7F8, 0x0C);
    EXPECT_EQ(c.chip->filter.modeVolume, 0x0C);

    std::vector<unsigned char> before(sizeof(SidChip));
    std::memcpy(before.data(), c.chip.get(), sizeof(SidChip));
    for (std::uint16_t a = 0xD419; a <= 0xD41C; ++a) c.Write(a, 0xFF);
    EXPECT_EQ(std::memcmp(before.data(), c.chip.get(), sizeof(SidChip)), 0) << "0xD419..0xD41C change nothing";
    c.Write(0xD43D, 0x34);  // the sample channel's registers are exact addresses
    EXPECT_EQ(c.chip->sample.end, 0x34u);
    c.Write(0xD45D, 0x12);
    EXPECT_EQ(c.chip->sample.end, 0x34u) << "0xD45D is not a repeat of 0xD43D";
    EXPECT_EQ(c.chip->sample.period, 0x12u);
}

TEST(SidSynthesis, SampleChannelPlaysNibbles) {
    Chip c;
    c.memory[0x2000] = 0xA3;
    c.memory[0x2001] = 0x5C;
    c.memory[0x2002] = 0xF0;
    c.Write(kSampleStartLo, 0x00);
    c.Write(kSampleStartHi, 0x20);
    c.Write(kSampleEndLo, 0x03);
    c.Write(kSampleEndHi, 0x20);
    c.Write(kSamplePeriodLo, 0x01);  // one nibble step per output sample
    c.Write(kSampleControl, 0xFF);
    const std::vector<std::int16_t> out = c.Render(6);
    // Order 0: each step counts the nibble up; a step heard from the next sample on.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], (0xA - 7) * 1024);  // nibble 1: high nibble of 0x2000
    EXPECT_EQ(out[2], (0xC - 7) * 1024);  // on to 0x2001, nibble 0: low nibble
    EXPECT_EQ(out[3], (0x5 - 7) * 1024);
    EXPECT_EQ(out[4], (0x0 - 7) * 1024);  // 0x2002
    EXPECT_EQ(out[5], (0xF - 7) * 1024);
    EXPECT_EQ(c.Render(2)[1], 0) << "silent once the position reaches the end";

    c.Write(kSampleControl, 0xFD);
    EXPECT_FALSE(c.chip->sample.active);
}

TEST(SidSynthesis, SampleChannelWithPeriodZeroHoldsStill) {
    Chip c;
    c.memory[0x3000] = 0xFF;
    c.Write(kSampleStartHi, 0x30);
    c.Write(kSampleEndHi, 0x31);
    c.Write(kSampleControl, 0xFE);  // period 0
    const std::vector<std::int16_t> out = c.Render(100);
    for (std::int16_t s : out) EXPECT_EQ(s, 0);
    EXPECT_EQ(c.chip->sample.position, 0x3000u);
}

TEST(SidSynthesis, SampleChannelRepeatsFromTheRepeatAddress) {
    Chip c;
    c.memory[0x2000] = 0x90;
    c.memory[0x2001] = 0x90;
    c.Write(kSampleStartHi, 0x20);
    c.Write(kSampleEndLo, 0x02);
    c.Write(kSampleEndHi, 0x20);
    c.Write(kSampleRepeatHi, 0x20);
    c.Write(kSampleRepeatCount, 2);
    c.Write(kSamplePeriodLo, 0x01);
    c.Write(kSampleControl, 0xFF);
    const std::vector<std::int16_t> out = c.Render(20);
    int heard = 0;
    for (std::int16_t s : out) heard += s != 0;
    // Three passes of four nibble steps; only the very first sample has no nibble yet.
    EXPECT_EQ(heard, 11);
    EXPECT_EQ(c.chip->sample.workRepeatCount, 0u);
    EXPECT_EQ(out[19], 0);
}

// The voice-by-voice path must give exactly what the interleaved reference gives, whatever the
// registers say (voice 1's sync and ring bits select the reference path itself).
TEST(SidSynthesis, BlockRenderingMatchesTheInterleavedReference) {
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    Chip block, reference;
    for (int round = 0; round < 200; ++round) {
        for (int r = 0; r < 25; ++r) {
            if (next() & 3) continue;  // change some registers each round, as a play call does
            std::uint8_t value = next();
            if (r == kSidControl) value &= static_cast<std::uint8_t>(~(kSidSync | kSidRing));
            if (r == kSidModeVolume) value |= 0x0F;
            block.Write(static_cast<std::uint16_t>(0xD400 + r), value);
            reference.Write(static_cast<std::uint16_t>(0xD400 + r), value);
        }
        const int n = 1 + next() * 8;  // also blocks longer than one internal block
        std::vector<std::int16_t> a(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n));
        block.chip->RenderSamples(a.data(), n, block.memory.data());
        reference.chip->RenderSamplesInterleaved(b.data(), n, reference.memory.data());
        ASSERT_EQ(a, b) << "round " << round;
    }
    EXPECT_EQ(std::memcmp(block.chip.get(), reference.chip.get(), sizeof(SidChip)), 0);
}

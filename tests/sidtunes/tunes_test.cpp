// The twelve built-in SID tunes: their PSID headers, the tune table, how their routines behave on
// our 6502, and what 60 seconds of each sound like through our synthesis.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/assets.h"
#include "content/credits.h"
#include "sid/sid_machine.h"
#include "sid/sid_player.h"

namespace {

struct Header {
    int version, dataOffset, headerLoad, init, play, songs, startSong;
    unsigned long speed;
    std::string name, author, released;
    int load;       // effective load address
    int dataBytes;  // C64 bytes copied to memory
};

int Be16(const unsigned char* p) { return p[0] << 8 | p[1]; }

std::string Text(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), 32));
}

Header ReadHeader(const Blob& b) {
    const unsigned char* p = b.data;
    Header h{};
    h.version = Be16(p + 4);
    h.dataOffset = Be16(p + 6);
    h.headerLoad = Be16(p + 8);
    h.init = Be16(p + 10);
    h.play = Be16(p + 12);
    h.songs = Be16(p + 14);
    h.startSong = Be16(p + 16);
    h.speed = static_cast<unsigned long>(Be16(p + 18)) << 16 | Be16(p + 20);
    h.name = Text(p + 22);
    h.author = Text(p + 54);
    h.released = Text(p + 86);
    if (h.headerLoad == 0) {
        h.load = p[h.dataOffset] | p[h.dataOffset + 1] << 8;
        h.dataBytes = static_cast<int>(b.size) - h.dataOffset - 2;
    } else {
        h.load = h.headerLoad;
        h.dataBytes = static_cast<int>(b.size) - h.dataOffset;
    }
    return h;
}

// Loads tune k and runs its init the way a tune start does.
std::unique_ptr<SidMachine> StartTune(int k) {
    auto m = std::make_unique<SidMachine>();
    const Blob b = SidTuneImage(k);
    m->Reset(kAudioRate);
    LoadPsid(*m, b.data, b.size);
    m->cpu.RunRoutine(m->initAddress, 0);
    return m;
}

// The voice registers as the chip holds them, in register order.
std::array<std::uint8_t, 21> VoiceRegisters(const SidChip& chip) {
    std::array<std::uint8_t, 21> r{};
    for (int v = 0; v < 3; ++v) {
        std::uint8_t* at = r.data() + kSidVoiceRegisters * v;
        at[kSidFreqLo] = static_cast<std::uint8_t>(chip.voice[v].frequency);
        at[kSidFreqHi] = static_cast<std::uint8_t>(chip.voice[v].frequency >> 8);
        at[kSidPulseLo] = static_cast<std::uint8_t>(chip.voice[v].pulseWidth);
        at[kSidPulseHi] = static_cast<std::uint8_t>(chip.voice[v].pulseWidth >> 8);
        at[kSidControl] = chip.voice[v].control;
        at[kSidAttackDecay] = chip.envelope[v].attackDecay;
        at[kSidSustainRelease] = chip.envelope[v].sustainRelease;
    }
    return r;
}

// Which chip registers one play call wrote (address AND 31).
unsigned long registersWritten = 0;
void NoteSidWrite(std::uint16_t address, std::uint8_t) { registersWritten |= 1ul << (address & 31); }

}  // namespace

TEST(SidTuneImages, HeadersCarryTheCreditsAndCoverEveryLoaderPath) {
    int plainV2 = 0, headerLoad = 0, irqPlay = 0, version1 = 0;
    int lowest = 0x10000, highest = 0;
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE("tune " + std::to_string(k));
        const Blob b = SidTuneImage(k);
        ASSERT_NE(b.data, nullptr);
        ASSERT_GT(b.size, 0x7Eu);
        EXPECT_EQ(std::memcmp(b.data, "PSID", 4), 0);
        const Header h = ReadHeader(b);
        ASSERT_TRUE(h.version == 1 || h.version == 2);
        EXPECT_EQ(h.dataOffset, h.version == 2 ? 0x7C : 0x76);
        EXPECT_EQ(h.songs, 1);
        EXPECT_EQ(h.startSong, 1);
        // Bit 0 (song 1) tells a standard player how the tune is timed: 1 for its own CIA timer.
        EXPECT_EQ(h.speed, h.play == 0 ? 1u : 0u) << "speed field disagrees with how the tune is driven";
        EXPECT_EQ(h.name, kSidTuneCredits[k - 1].title);
        EXPECT_EQ(h.author, kSidComposer);
        EXPECT_EQ(h.released, "2010 The Varnholtquillmere");

        // All data below 0x10000 and clear of the I/O area, with the routines inside it.
        const int end = h.load + h.dataBytes;
        EXPECT_LE(end, 0x10000);
        EXPECT_TRUE(end <= 0xD000 || h.load >= 0xE000) << std::hex << h.load << ".." << end;
        EXPECT_GE(h.init, h.load);
        EXPECT_LT(h.init, end);
        if (h.play != 0) {
            EXPECT_GE(h.play, h.load);
            EXPECT_LT(h.play, end);
        } else {
            // The vector that init installs must point into the tune, which must not cover it.
            EXPECT_TRUE(end <= 0x0314 || h.load > 0x0315);
            auto m = StartTune(k);
            EXPECT_GE(m->playAddress, h.load);
            EXPECT_LT(m->playAddress, end);
            // Its timer runs once per PAL frame (19656 cycles) and is the only interrupt source.
            EXPECT_EQ(m->cpu.memory[0xDC04] | m->cpu.memory[0xDC05] << 8, 19655);
            EXPECT_EQ(m->cpu.memory[0xD01A], 0);
        }

        plainV2 += h.version == 2 && h.headerLoad == 0 && h.play != 0;
        headerLoad += h.headerLoad != 0;
        irqPlay += h.play == 0;
        version1 += h.version == 1;
        lowest = std::min(lowest, h.load);
        highest = std::max(highest, h.load);
    }
    EXPECT_GE(plainV2, 7) << "most tunes take the common form";
    EXPECT_GE(headerLoad, 1);
    EXPECT_GE(irqPlay, 1);
    EXPECT_GE(version1, 1);
    EXPECT_LT(lowest, 0x0900);
    EXPECT_GE(highest, 0xF000);
}

TEST(SidTuneTable, HoldsTheTwelveImagesInOrderWithSongZero) {
    InitSidPlayer();
    for (int k = 1; k <= 12; ++k) {
        const Blob b = SidTuneImage(k);
        EXPECT_EQ(sidTuneTable[k].image, b.data) << "tune " << k;
        EXPECT_EQ(sidTuneTable[k].size, b.size) << "tune " << k;
        EXPECT_EQ(sidTuneTable[k].song, 0) << "tune " << k;
    }
}

// Init returns, and 5,000 play calls each return well inside the CPU's bound and write every
// voice and filter register, so the chip is never left with a stale frame.
TEST(SidTunePlayback, EveryPlayCallReturnsAndWritesTheWholeChip) {
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE("tune " + std::to_string(k));
        auto m = std::make_unique<SidMachine>();
        const Blob b = SidTuneImage(k);
        m->Reset(kAudioRate);
        LoadPsid(*m, b.data, b.size);
        const long initSteps = m->cpu.RunRoutine(m->initAddress, 0);
        EXPECT_LE(m->cpu.pc, 1);
        EXPECT_LT(initSteps, 5000);

        m->cpu.sidWriteObserver = NoteSidWrite;
        long most = 0;
        int incomplete = 0;
        for (int f = 0; f < 5000; ++f) {
            registersWritten = 0;
            const long steps = m->cpu.RunRoutine(m->playAddress, 0);
            most = std::max(most, steps);
            if (m->cpu.pc > 1) {
                ADD_FAILURE() << "play call " << f << " did not return";
                break;
            }
            incomplete += registersWritten != (1ul << 25) - 1;
        }
        std::printf("tune %2d: init %ld instructions, longest play call %ld\n", k, initSteps, most);
        EXPECT_LE(most, 1000) << "a play call stays near the budget of a real frame";
        EXPECT_EQ(incomplete, 0) << "play calls that left chip registers unwritten";
    }
}

// Sixty seconds of each tune through our synthesis: sound from the start with no long silence,
// never near the 16-bit limit where the unclipped mix would wrap, at a comfortable level.
TEST(SidTuneSound, SixtySecondsAreLivelyAndComfortablyLoud) {
    constexpr int kFrames = 60 * 50;
    constexpr int kWindow = 44100 / 2;
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(kFrames) * kSamplesPerFrame);
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE("tune " + std::to_string(k));
        auto m = StartTune(k);
        for (int f = 0; f < kFrames; ++f) RenderFrame(*m, pcm.data() + f * kSamplesPerFrame, kSamplesPerFrame);

        int peak = 0, biggestStep = 0;
        double sum = 0, sumSq = 0;
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
            if (i) biggestStep = std::max(biggestStep, std::abs(pcm[i] - pcm[i - 1]));
            sum += pcm[i];
            sumSq += static_cast<double>(pcm[i]) * pcm[i];
        }
        const double n = static_cast<double>(pcm.size());
        const double rms = std::sqrt(sumSq / n - (sum / n) * (sum / n));

        // Every half second after the first is moving: no dropout, no stuck voice.
        double quietest = 1e9;
        for (std::size_t w = kWindow; w + kWindow <= pcm.size(); w += kWindow) {
            double s = 0, q = 0;
            for (std::size_t i = w; i < w + kWindow; ++i) {
                s += pcm[i];
                q += static_cast<double>(pcm[i]) * pcm[i];
            }
            quietest = std::min(quietest, std::sqrt(q / kWindow - (s / kWindow) * (s / kWindow)));
        }
        std::printf("tune %2d: peak %5d (%.1f dBFS), RMS %5.0f (%.1f dBFS), quietest half second RMS %4.0f\n", k, peak,
                    20 * std::log10(peak / 32768.0), rms, 20 * std::log10(rms / 32768.0), quietest);
        EXPECT_GT(quietest, 400.0);
        EXPECT_LT(peak, 30000) << "headroom below the wrap";
        EXPECT_LT(biggestStep, 40000) << "a jump across the whole range is a wrapped sample";
        EXPECT_GT(rms, 3000.0);
        EXPECT_LT(rms, 11000.0);
    }
}

// The whole first pass of each tune: the three voices never fall silent together (at most two
// drops a minute of 10 ms or more, 30 dB under the tune's median level, as hard restarts landing
// on all voices at once used to make), and the loudness has an arc of at least 4 dB between its
// quietest and loudest 5 s spans.
TEST(SidTuneSound, NoWholeMixDropoutsAndADynamicArc) {
    constexpr int kSeconds = 150;
    constexpr int kRate = kAudioRate, kWindow = kRate / 200, kHop = kRate / 1000, kSpan = 5 * kRate;
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(kSeconds) * 50 * kSamplesPerFrame);
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE("tune " + std::to_string(k));
        auto m = StartTune(k);
        for (std::size_t f = 0; f < pcm.size() / kSamplesPerFrame; ++f)
            RenderFrame(*m, pcm.data() + f * kSamplesPerFrame, kSamplesPerFrame);

        // A 16 Hz high-pass, so an offset under the music cannot hide a drop.
        const double a = std::exp(-2 * 3.14159265358979 * 16 / kRate);
        std::vector<double> squares(pcm.size() + 1, 0.0);
        double y = 0, previous = 0;
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            y = a * (y + pcm[i] - previous);
            previous = pcm[i];
            squares[i + 1] = squares[i] + y * y;
        }
        auto levelDb = [&](std::size_t from, std::size_t n) {
            return 10 * std::log10(std::max((squares[from + n] - squares[from]) / n, 1e-3));
        };

        std::vector<double> envelope;
        for (std::size_t i = 0; i + kWindow <= pcm.size(); i += kHop) envelope.push_back(levelDb(i, kWindow));
        std::vector<double> sorted = envelope;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double floorDb = sorted[sorted.size() / 2] - 30;
        int drops = 0, run = 0;
        for (double e : envelope) {
            run = e < floorDb ? run + 1 : 0;
            drops += run == 10;  // 10 ms under the floor
        }

        double quietest = 1e9, loudest = -1e9;
        for (std::size_t i = 0; i + kSpan <= pcm.size(); i += kSpan) {
            quietest = std::min(quietest, levelDb(i, kSpan));
            loudest = std::max(loudest, levelDb(i, kSpan));
        }
        std::printf("tune %2d: %d drops in %d s, arc %.1f dB\n", k, drops, kSeconds, loudest - quietest);
        EXPECT_LE(drops, 2 * kSeconds / 60) << "whole-mix drops";
        EXPECT_GE(loudest - quietest, 4.0) << "a flat level from start to end";
    }
}

// Over 400 s, through the loop and the loudest passes, no tune peaks above -1.5 dBFS: headroom
// that the band-limited oscillators' overshoot and a listener's resampler can use.
TEST(SidTuneSound, FourHundredSecondsPeakAtOrBelowMinusOnePointFiveDbfs) {
    constexpr int kFrames = 400 * 50;
    const int limit = static_cast<int>(32768 * std::pow(10.0, -1.5 / 20));  // 27571
    std::vector<std::int16_t> frame(kSamplesPerFrame);
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE("tune " + std::to_string(k));
        auto m = StartTune(k);
        int peak = 0;
        for (int f = 0; f < kFrames; ++f) {
            RenderFrame(*m, frame.data(), kSamplesPerFrame);
            for (std::int16_t v : frame) peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        std::printf("tune %2d: peak over 400 s %.1f dBFS\n", k, 20 * std::log10(peak / 32768.0));
        EXPECT_LE(peak, limit);
    }
}

// The three voices stay in step across the loop: after the first pass the voice registers repeat
// exactly, and the repeating part is at least 90 seconds long.
TEST(SidTuneLoop, VoicesRepeatExactlyAfterNinetySecondsOrMore) {
    constexpr int kFrames = 20000, kFrom = 6500;  // past the first pass of every tune
    using Snapshot = std::array<std::uint8_t, 21>;
    std::vector<Snapshot> regs(kFrames);
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE("tune " + std::to_string(k));
        auto m = StartTune(k);
        for (int f = 0; f < kFrames; ++f) {
            m->cpu.RunRoutine(m->playAddress, 0);
            regs[f] = VoiceRegisters(m->chip);
        }
        int period = 0;
        // A whole period must match, not only a repeated section.
        for (int p = 250; kFrom + 2 * p <= kFrames && !period; ++p) {
            bool same = true;
            for (int f = kFrom; f < kFrom + p && same; ++f) same = regs[f] == regs[f + p];
            if (same) period = p;
        }
        ASSERT_NE(period, 0) << "no repeat found: the voices drift apart";
        std::printf("tune %2d repeats every %.1f s\n", k, period / 50.0);
        EXPECT_GE(period, 90 * 50) << "repeats after " << period / 50.0 << " s";
    }
}

// The committed files are what the song sources build. Needs cc65 and Python, which the normal
// build does not, so it is skipped where they are missing.
TEST(SidTuneSources, RebuildGivesTheCommittedFiles) {
    if (std::system("command -v ca65 >/dev/null 2>&1 && command -v ld65 >/dev/null 2>&1 && "
                    "command -v python3 >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "cc65 or python3 not installed";
    }
    const std::string out = std::string(VQM_BINARY_DIR) + "/sidtunes_rebuild";
    const std::string cmd =
        "python3 " + std::string(VQM_SOURCE_DIR) + "/tools/sidtunes/songc.py --out " + out + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (int k = 1; k <= 12; ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "/tune%02d.sid", k);
        FILE* f = std::fopen((out + name).c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        std::vector<unsigned char> built(70000);
        built.resize(std::fread(built.data(), 1, built.size(), f));
        std::fclose(f);
        const Blob b = SidTuneImage(k);
        EXPECT_TRUE(built.size() == b.size && std::memcmp(built.data(), b.data, b.size) == 0)
            << name << " differs from its song source";
    }
}

// Tune switches as a listener hears them: with both buffers queued and the worker refilling, at
// times that fall anywhere in a frame, on the virtual output and on SDL's disk driver. Across each
// switch no step may stand out of the ordinary steps of the two seconds around it, and nowhere may
// the output fall silent for 64 samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "content/assets.h"
#include "sid/sdl_output.h"
#include "sid/sid_player.h"
#include "sid/wave_stream.h"

namespace {
bool OpenPulledByTheTest() { return true; }
void ClosePulledByTheTest() {}
const AudioOutput kPulledByTheTest{OpenPulledByTheTest, ClosePulledByTheTest};

bool AllTunesPresent() {
    for (int k = 1; k <= kSidTuneCount; ++k)
        if (!SidTuneImage(k).data) return false;
    return true;
}

// Uneven lengths, the same every run.
struct Uneven {
    std::uint32_t seed;
    int Next(int from, int to) {
        seed = seed * 1664525u + 1013904223u;
        return from + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(to - from));
    }
};

int AbsStep(const std::vector<std::int16_t>& pcm, std::size_t i) { return std::abs(pcm[i] - pcm[i - 1]); }

// Where a switch stands out: its largest step, from the old tune's last sample into the first few
// of the fade, over the 99.9th percentile of the other steps within a second on either side. (Later
// in the fade the tunes' own notes may well step further, as they do anywhere.)
struct SwitchCheck {
    int step;
    int ordinary;
};

SwitchCheck CheckSwitch(const std::vector<std::int16_t>& pcm, std::size_t at) {
    const std::size_t from = at, to = std::min(pcm.size(), at + 4);
    int step = 0;
    for (std::size_t i = from; i < to; ++i) step = std::max(step, AbsStep(pcm, i));
    std::vector<int> around;
    const std::size_t lo = at > 44100 ? at - 44100 : 1, hi = std::min(pcm.size(), at + 44100);
    for (std::size_t i = lo; i < hi; ++i)
        if (i < from || i >= to) around.push_back(AbsStep(pcm, i));
    std::sort(around.begin(), around.end());
    return {step, around[around.size() * 999 / 1000]};
}

std::size_t LongestSilence(const std::vector<std::int16_t>& pcm, std::size_t from) {
    std::size_t longest = 0, run = 0;
    for (std::size_t i = from; i < pcm.size(); ++i) {
        run = pcm[i] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

void ExpectSeamless(const std::vector<std::int16_t>& pcm, const std::vector<std::size_t>& switches,
                    std::size_t firstSound) {
    int worst = 0;
    for (std::size_t k = 0; k < switches.size(); ++k) {
        const SwitchCheck c = CheckSwitch(pcm, switches[k]);
        EXPECT_LE(c.step, c.ordinary) << "switch " << k << " at sample " << switches[k];
        worst = std::max(worst, 100 * c.step / std::max(c.ordinary, 1));
    }
    EXPECT_LT(LongestSilence(pcm, firstSound), 64u) << "samples of silence in a row";
    std::printf("%zu switches: the largest step across one is %d %% of the 99.9th percentile around it\n",
                switches.size(), worst);
}
}  // namespace

// The program's tune control on the virtual clock, as a session drives it: pulls of a 60 Hz
// frame's 735 samples, and a switch between two pulls every 0.2 to 1.5 s.
TEST(SeamlessSwitch, FortySwitchesOnTheVirtualClock) {
    if (!AllTunesPresent()) GTEST_SKIP() << "the built-in tunes are not in the build";
    InitSidPlayer();
    SelectStreamOutput(&kPulledByTheTest);
    Uneven uneven{7};
    std::vector<std::int16_t> pcm;
    std::vector<std::size_t> switches;
    std::vector<std::int16_t> chunk(735);
    SelectSidTune(1);
    for (int s = 0; s < 40; ++s) {
        const std::size_t until = pcm.size() + static_cast<std::size_t>(uneven.Next(8820, 66150));
        while (pcm.size() < until) {
            PullStreamSamples(chunk.data(), static_cast<int>(chunk.size()), true);
            pcm.insert(pcm.end(), chunk.begin(), chunk.end());
        }
        switches.push_back(pcm.size());
        SelectSidTune(uneven.Next(1, kSidTuneCount + 1));  // now and then the same tune again
    }
    for (int i = 0; i < 60; ++i) {
        PullStreamSamples(chunk.data(), static_cast<int>(chunk.size()), true);
        pcm.insert(pcm.end(), chunk.begin(), chunk.end());
    }
    StopSidTune();
    SelectStreamOutput(nullptr);
    ExpectSeamless(pcm, switches, 4410);
}

// The same on a real SDL device whose driver writes what it plays to a file, at about four times
// real time: the device's thread pulls 1024 samples at a time while the main thread switches.
TEST(SeamlessSwitch, SwitchesOnSdlsDiskDriver) {
    if (!AllTunesPresent()) GTEST_SKIP() << "the built-in tunes are not in the build";
    // One file per run: suites of other trees may run this test beside us.
    const std::string file = ::testing::TempDir() + "sid_disk_audio_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "6", 1);  // ms per 1024 samples
    InitSidPlayer();
    UseSdlAudioForSid();
    Uneven uneven{11};
    const long underrunsBefore = SidUnderruns();
    SelectSidTune(2);
    if (!StreamOpen()) {
        SelectStreamOutput(nullptr);
        GTEST_SKIP() << "SDL's disk audio driver did not open";
    }
    // The device's next pull starts the first tune; the file holds the driver's silence before it.
    const long started = StreamSamplesPulled();
    std::vector<std::size_t> switches;
    for (int s = 0; s < 12; ++s) {
        std::this_thread::sleep_for(std::chrono::milliseconds(uneven.Next(60, 300)));
        SelectSidTune(uneven.Next(1, kSidTuneCount + 1));
        switches.push_back(static_cast<std::size_t>(StreamLastSwitchSample() - started));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    StopSidTune();
    SelectStreamOutput(nullptr);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");

    if (SidUnderruns() != underrunsBefore) {
        std::remove(file.c_str());
        GTEST_SKIP() << "the device ran dry: the machine is too busy for this run to judge the switches";
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    std::remove(file.c_str());
    std::size_t first = 0;
    while (first < pcm.size() && pcm[first] == 0) ++first;
    for (std::size_t& at : switches) at += first;
    ASSERT_GT(pcm.size(), switches.back() + 44100) << "the driver wrote what was played";
    pcm.resize(switches.back() + 44100);  // after the stop the driver may go on writing silence
    ExpectSeamless(pcm, switches, first);
}

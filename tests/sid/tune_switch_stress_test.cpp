// Tune switches and stops while a consumer thread keeps the device playing and refills run: run
// under ThreadSanitizer in CI, it must show no race and finish.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "psid_builder.h"
#include "sid/sid_player.h"
#include "sid/wave_stream.h"

namespace {
bool OpenQuietly() { return true; }
void CloseQuietly() {}
const AudioOutput kPulledByTheTest{OpenQuietly, CloseQuietly};
}  // namespace

TEST(TuneSwitchStress, ThousandSwitchesAndStopsWhileRefillsRun) {
    SelectStreamOutput(&kPulledByTheTest);
    PsidImage psid;
    psid.code = SawtoothTuneCode();
    const std::vector<std::uint8_t> image = BuildPsid(psid);
    for (int k = 1; k <= 3; ++k) sidTuneTable[k] = {image.data(), image.size(), static_cast<std::uint8_t>(k - 1)};

    std::atomic<bool> done{false};
    std::atomic<long> consumed{0};
    std::thread consumer([&] {
        std::vector<std::int16_t> out(kBufferSamples);
        while (!done) {
            // Faster than real time, so buffers keep finishing and refills keep running.
            const int n = PullStreamSamples(out.data(), kBufferSamples / 2, true);
            consumed += n;
            if (n == 0) std::this_thread::yield();
        }
    });

    const long refillsBefore = StreamRefills();
    for (int i = 0; i < 1000; ++i) {
        if (i % 5 == 4) StopSidTune();
        else SelectSidTune(1 + i % 3);
        if (i % 50 == 0) {
            // Now and then let a tune play long enough for several refills.
            const long target = StreamRefills() + 3;
            for (int w = 0; w < 2000 && StreamRefills() < target && StreamOpen(); ++w) std::this_thread::yield();
        }
    }
    StopSidTune();
    done = true;
    consumer.join();
    EXPECT_FALSE(StreamOpen());
    EXPECT_GT(StreamRefills(), refillsBefore);
    EXPECT_GT(consumed.load(), 0);
    for (SidTuneEntry& e : sidTuneTable) e = {};
    SelectStreamOutput(nullptr);
}

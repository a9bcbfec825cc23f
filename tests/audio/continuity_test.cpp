// Audio continuity: both players on the SDL audio device (dummy driver, which consumes in real
// time) with every other core busy, and no underrun. VQM_AUDIO_SECONDS sets the device time of
// each (default 8; the full check is 60, see the README).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "music/module_player.h"
#include "music/sdl_output.h"
#include "sid/sdl_output.h"
#include "sid/sid_player.h"

namespace {
int Seconds() {
    const char* v = std::getenv("VQM_AUDIO_SECONDS");
    return v ? std::max(1, std::atoi(v)) : 8;
}

// Keeps the other cores spinning for as long as it lives.
class BusyCores {
public:
    BusyCores() {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency()) - 1;
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                volatile unsigned long x = 0;
                while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
            });
    }
    ~BusyCores() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

class AudioContinuity : public testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};
}  // namespace

TEST_F(AudioContinuity, SidStreamNeverRunsDry) {
    UseSdlAudioForSid();
    InitSidPlayer();
    const long before = SidUnderruns();
    {
        BusyCores busy;
        SelectSidTune(1);
        std::this_thread::sleep_for(std::chrono::seconds(Seconds()));
        StopSidTune();
    }
    EXPECT_EQ(SidUnderruns() - before, 0);
}

TEST_F(AudioContinuity, ModuleNeverRunsDry) {
    UseSdlAudioForModules();
    const long before = ModuleUnderruns();
    {
        BusyCores busy;
        PlayModule(1);
        ASSERT_GT(ModuleChannels(), 0) << "module 1 did not load";
        std::this_thread::sleep_for(std::chrono::seconds(Seconds()));
        ModuleStop();
        ModuleFree();
    }
    EXPECT_EQ(ModuleUnderruns() - before, 0);
}

TEST(ModuleBlockLate, CountsWhatAListenerHearsAsAGap) {
    constexpr double kBlock = 1024.0 / 44100;  // 23.2 ms
    constexpr double kNever = 1e300;
    struct Case {
        const char* what;
        double asked, mixed, drainsAt;
        bool late;
    } cases[] = {
        {"in time", 10.0, 10.002, 10.030, false},
        {"first block of a device", 10.0, 10.002, kNever, false},
        {"mixing takes exactly the block", 10.0, 10.0 + kBlock * 0.999, 10.030, false},
        {"mixing slower than the block plays", 10.0, 10.0 + kBlock * 1.2, 10.030, true},
        {"asked for after the device ran dry", 10.031, 10.032, 10.030, true},
    };
    for (const Case& c : cases) EXPECT_EQ(ModuleBlockLate(c.asked, c.mixed, 1024, c.drainsAt), c.late) << c.what;
}

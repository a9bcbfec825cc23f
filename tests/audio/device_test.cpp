// The players on the SDL audio devices where there is no sound to be had: a sound server that
// accepts a connection and never answers, and a machine without a card. Each case runs in a
// process of its own (SDL's audio starts once per run) with the environment it sets up.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/session.h"
#include "display/display.h"
#include "music/module_player.h"
#include "music/sdl_output.h"
#include "sid/sdl_output.h"
#include "sid/sid_player.h"
#include "tests/common/silent_sound_server.h"

namespace {
double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// All of stderr is one line, and it says `words`.
std::string OneLine(const std::string& words) { return "^[^\n]*" + words + "[^\n]*\n$"; }

// The main thread's share of each change, as a frame that starts a tune or a module has it: the
// first waits for the device up to its deadline, every later one must fit in a frame's slack.
void SwitchUnderAHungServer() {
    const std::string server = StartSilentSoundServer();
    if (server.empty()) {
        std::fprintf(stderr, "no socket for the silent sound server\n");
        std::exit(3);
    }
    setenv("PULSE_SERVER", ("unix:" + server).c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    UseSdlAudioForSid();
    UseSdlAudioForModules();
    InitSidPlayer();
    auto start = std::chrono::steady_clock::now();
    SelectSidTune(1);
    const double first = Ms(start);
    if (first > 1500) {
        std::fprintf(stderr, "the first tune took %.0f ms\n", first);
        std::exit(1);
    }
    double worst = 0;
    for (int k = 0; k < 20; ++k) {
        start = std::chrono::steady_clock::now();
        if (k % 2 == 0) {
            SelectSidTune(k % 12 + 1);
        } else {
            StopSidTune();
            PlayModule(k / 2 % 4 + 1);  // entering the magazine and each Music click
            ModuleStop();
        }
        worst = std::max(worst, Ms(start));
    }
    if (worst > 50) {
        std::fprintf(stderr, "a change took %.0f ms\n", worst);
        std::exit(1);
    }
    std::exit(0);
}

// A close request (a signal sets one) while the first tune waits for the device ends the wait
// within a few milliseconds, not at the deadline.
void CloseWhileTheDeviceHangs() {
    const std::string server = StartSilentSoundServer();
    if (server.empty()) std::exit(3);
    setenv("PULSE_SERVER", ("unix:" + server).c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    UseSdlAudioForSid();
    InitSidPlayer();
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        RequestDisplayClose();
    }).detach();
    const auto start = std::chrono::steady_clock::now();
    SelectSidTune(1);
    const double took = Ms(start);
    if (took > 200 + 50) {
        std::fprintf(stderr, "the tune start took %.0f ms after a close request at 200 ms\n", took);
        std::exit(1);
    }
    std::exit(0);
}

// The real program's flow on a headless display: twelve tunes in the intro, the magazine's first
// module and eight Music clicks.
void SessionWithoutACard() {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "hw:99", 1);  // no machine has card 99, whatever this one has
    std::string script;
    for (int k = 1; k <= 12; ++k) script += std::to_string(1.5 + 0.5 * k) + " key tap F" + std::to_string(k) + "\n";
    script += "8 click\n";
    const int music[4] = {37, 101, 693, 757};
    for (int k = 0; k < 8; ++k)
        script += std::to_string(14 + k) + " mouse " + std::to_string(music[k % 4]) + " 142\n" +
                  std::to_string(14.2 + k) + " click\n";
    script += "23 end\n";
    SessionResult result;
    std::string error;
    const bool ran = RunSession(script, "", &result, &error, {}, SessionAudio::Device);
    std::exit(ran && result.exitCode == 0 ? 0 : 1);
}

class SoundDevice : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
}  // namespace

TEST_F(SoundDevice, AHungSoundServerNeverHoldsTheMainThread) {
    EXPECT_EXIT(SwitchUnderAHungServer(), testing::ExitedWithCode(0), OneLine("no answer from the sound system"));
}

TEST_F(SoundDevice, NoCardIsOneLineForTwentyChanges) {
    EXPECT_EXIT(SessionWithoutACard(), testing::ExitedWithCode(0), OneLine("no audio device"));
}

TEST_F(SoundDevice, ACloseRequestEndsTheWaitForAHungDevice) {
    // Nothing to say on the way out.
    EXPECT_EXIT(CloseWhileTheDeviceHangs(), testing::ExitedWithCode(0), "^$");
}

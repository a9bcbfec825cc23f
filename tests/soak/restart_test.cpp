// The whole program started and shut down many times in one process, on the SDL audio devices
// (dummy driver) where they apply: no leak (LeakSanitizer in the asan build), no thread left.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/session.h"
#include "music/module_player.h"
#include "sid/sid_player.h"

namespace {
int ThreadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}
// A thread that has been told to end may take a moment to leave the task list.
int SettledThreadCount(int expected) {
    int n = ThreadCount();
    for (int i = 0; i < 100 && n != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        n = ThreadCount();
    }
    return n;
}
}  // namespace

TEST(Restart, FiftyRunsLeaveNoThreadBehind) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The count is taken after the first run: a sanitizer's runtime may start a helper thread of
    // its own with the first thread the program makes. A thread left behind by every run still shows.
    int before = -1;
    for (int run = 0; run < 50; ++run) {
        SessionResult r;
        std::string error;
        // Through the intro to the magazine screen and out again with Escape.
        ASSERT_TRUE(RunSession("1.8 click\n5.2 key tap Escape\n9 end\n", "", &r, &error, {}, SessionAudio::Device))
            << error;
        ASSERT_EQ(r.exitCode, 0) << "run " << run;
        if (before < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            before = ThreadCount();
        }
        ASSERT_EQ(SettledThreadCount(before), before) << "run " << run;
    }
}

// A close request (the window manager, or SIGINT, SIGTERM, SIGHUP) is honoured within a frame
// wherever the program is, transitions and waits included, and no music starts after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/session.h"
#include "display/null_display.h"
#include "display/pacing.h"
#include "music/module_player.h"

namespace {
double requestAt = 0;
double seenAt = 0;  // the pump that delivers the request: scripted events arrive with pumps
double lastPumpAt = 0;
int pumpsAfterRequest = 0;
bool moduleAtRequest = false;
bool moduleStartedAfterRequest = false;

void Watch(long) {
    const double t = NullDisplaySessionTime();
    lastPumpAt = t;
    if (t < requestAt - 1e-9) return;
    const bool playing = ModuleChannels() != 0;
    if (pumpsAfterRequest++ == 0) {
        seenAt = t;
        moduleAtRequest = playing;
    } else if (playing && !moduleAtRequest) moduleStartedAfterRequest = true;
}

// The 16-bit samples of the session's audio.wav, whatever its header holds before "data".
std::vector<std::int16_t> ReadWavSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto data = bytes.find("data");
    std::vector<std::int16_t> samples;
    if (data == std::string::npos) return samples;
    for (std::size_t i = data + 8; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return samples;
}
}  // namespace

TEST(CloseRequest, IsHonouredWithinAFrameEverywhereAndStartsNoMusic) {
    const struct {
        const char* where;
        std::string before;  // script lines up to the request
        double at;
        bool tuneBefore;  // a SID tune has started by then
    } cases[] = {
        {"the wait for released buttons", "0 button down\n", 0.5, false},
        {"the wait before the colour bands", "", 0.08, false},
        {"the colour bands into the intro", "", 0.9, false},
        {"the intro", "", 2.5, true},
        {"the colour bands into the magazine", "2 click\n", 3.3, true},
        {"the magazine screen", "2 click\n", 6.5, true},
        {"a chapter wipe", "2 click\n7 mouse 200 78\n7.2 click\n", 7.6, true},
    };
    const std::string dir = testing::TempDir() + "close_request";
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        requestAt = c.at;
        lastPumpAt = 0;
        pumpsAfterRequest = 0;
        moduleAtRequest = moduleStartedAfterRequest = false;
        SetNullDisplayPumpHook(Watch);
        char end[32];
        std::snprintf(end, sizeof end, "%.2f end\n", c.at);
        SessionResult r;
        std::string error;
        const bool ran = RunSession(c.before + end, dir, &r, &error);
        SetNullDisplayPumpHook(nullptr);
        ASSERT_TRUE(ran) << error;
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_GT(pumpsAfterRequest, 0);  // the request came while the program ran
        // The frame whose pump took the request is the last: at most one more pump, as the
        // magazine frame in which a wipe was cut short presents its page.
        EXPECT_LE(lastPumpAt - seenAt, kProgramFrameSeconds + 0.002);
        EXPECT_FALSE(moduleStartedAfterRequest);
        if (!c.tuneBefore) {
            const std::vector<std::int16_t> audio = ReadWavSamples(dir + "/audio.wav");
            bool silent = true;
            for (std::int16_t s : audio) silent = silent && s == 0;
            EXPECT_TRUE(silent) << "a tune started after the request";
        }
    }
}

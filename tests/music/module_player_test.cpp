// The module player on a hand-made module, on the virtual clock: loading, failures, and the
// audible position and notes following the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/runtime.h"
#include "music/module_player.h"
#include "tests/music/xm_fixture.h"

namespace {
constexpr double kRowSeconds = 6 * 2.5 / 125;  // speed 6 at BPM 125

// Two patterns of four rows: order 0 plays pattern 1, order 1 pattern 0.
FixtureSong TwoPatternSong() {
    FixtureSong s;
    s.orders = {1, 0};
    s.patterns = {
        {{{49, 1}, {}, {97, 0}, {}},        // C-4 on ch 0, key-off on ch 2
         {{}, {60, 2}, {}, {}},
         {{0, 2}, {}, {}, {96, 1}},          // instrument without note; B-7
         {{}, {}, {}, {}}},
        {{{46, 1}, {83, 2}, {}, {}},        // the analyser's lowest and highest notes
         {{98, 1}, {}, {}, {1, 200}},        // 98 is no note; instrument 200 counts as none
         {{}, {}, {}, {}},
         {{}, {}, {}, {12, 31}}},
    };
    return s;
}

// NoteAt values expected at [row][channel] of each pattern.
const std::uint16_t kExpectedPattern0[4][4] = {
    {0x0131, 0x0000, 0x00FF, 0x0000},
    {0x0000, 0x023C, 0x0000, 0x0000},
    {0x0200, 0x0000, 0x0000, 0x0160},
    {0x0000, 0x0000, 0x0000, 0x0000},
};
const std::uint16_t kExpectedPattern1[4][4] = {
    {0x012E, 0x0253, 0x0000, 0x0000},
    {0x0100, 0x0000, 0x0000, 0x0001},
    {0x0000, 0x0000, 0x0000, 0x0000},
    {0x0000, 0x0000, 0x0000, 0x1F0C},
};

class ModulePlayer : public ::testing::Test {
protected:
    void SetUp() override {
        UseVirtualClock(true);
        SetVirtualAudioRecording(true);
        UseVirtualAudioForModules();
    }
    void TearDown() override {
        ModuleStop();
        ModuleFree();
        SetVirtualAudioRecording(false);
        UseVirtualClock(false);
    }
    std::vector<std::uint8_t> bytes = BuildFixtureXm(TwoPatternSong());
};
}  // namespace

TEST_F(ModulePlayer, LoadsTheFixtureAndStartsAtTheTop) {
    ASSERT_TRUE(ModuleLoad(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    EXPECT_EQ(ModuleChannels(), 4);
    EXPECT_EQ(ModuleOrder(), 0);
    EXPECT_EQ(ModuleRow(), 0);
    EXPECT_EQ(ModuleNoteAt(0), 0) << "nothing plays before ModulePlay";
    ModulePlay();
    EXPECT_EQ(ModuleOrder(), 0);
    EXPECT_EQ(ModuleRow(), 0);
    EXPECT_EQ(ModuleNoteAt(0), kExpectedPattern1[0][0]);
    EXPECT_EQ(ModuleNoteAt(1), kExpectedPattern1[0][1]);
}

TEST_F(ModulePlayer, FailedLoadsPlayNothing) {
    std::vector<std::uint8_t> garbage(4000, 0x5A);
    std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + 70);
    struct Case {
        const char* what;
        const unsigned char* data;
        std::int32_t length;
    } cases[] = {
        {"null", nullptr, 100},
        {"empty", bytes.data(), 0},
        {"negative length", bytes.data(), -5},
        {"garbage", garbage.data(), static_cast<std::int32_t>(garbage.size())},
        {"truncated header", truncated.data(), static_cast<std::int32_t>(truncated.size())},
    };
    for (const Case& c : cases) {
        // A good module first, so the failure also has to drop it.
        ASSERT_TRUE(ModuleLoad(bytes.data(), static_cast<std::int32_t>(bytes.size())));
        ModulePlay();
        EXPECT_FALSE(ModuleLoad(c.data, c.length)) << c.what;
        EXPECT_EQ(ModuleChannels(), 0) << c.what;
        ModulePlay();
        const std::int64_t before = [] { std::int64_t n; VirtualAudioRecording(&n); return n; }();
        AdvanceVirtualClock(0.5);
        std::int64_t frames = 0;
        const std::int16_t* pcm = VirtualAudioRecording(&frames);
        for (std::int64_t i = before * 2; i < frames * 2; ++i) ASSERT_EQ(pcm[i], 0) << c.what << ": sound plays";
        EXPECT_EQ(ModuleOrder(), 0) << c.what;
        EXPECT_EQ(ModuleRow(), 0) << c.what;
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(ModuleNoteAt(ch), 0) << c.what;
    }
}

TEST_F(ModulePlayer, PlayModuleWithoutAModuleLeavesNoChannels) {
    for (int k : {0, 5, -1}) {
        moduleChannelCount = 9;
        PlayModule(k);
        EXPECT_EQ(moduleChannelCount, 0) << k;
        EXPECT_EQ(ModuleNoteAt(0), 0);
    }
}

TEST_F(ModulePlayer, AudiblePositionAndNotesFollowTheSound) {
    ASSERT_TRUE(ModuleLoad(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    ModulePlay();
    const double start = CurrentTime();
    // Eight rows make one pass; the song loops to order 0 after them. Step in display frames.
    int lastStep = -1;
    for (int f = 1; f <= 140; ++f) {
        AdvanceVirtualClock(1.0 / 60);
        const double t = CurrentTime() - start;
        const int order = ModuleOrder(), row = ModuleRow();
        ASSERT_GE(order, 0);
        ASSERT_LE(order, 1);
        ASSERT_GE(row, 0);
        ASSERT_LE(row, 3);
        // The row heard is the one the elapsed time falls into (a tick's slack at the boundaries).
        const int step = order * 4 + row;
        const double rowsElapsed = t / kRowSeconds;
        const int expected = static_cast<int>(std::floor(rowsElapsed)) % 8;
        const double intoRow = rowsElapsed - std::floor(rowsElapsed);
        if (intoRow > 0.2) {
            EXPECT_EQ(step, expected) << "at " << t << " s";
        }
        if (lastStep >= 0) {
            EXPECT_TRUE(step == lastStep || step == (lastStep + 1) % 8) << "skipped a row";
        }
        lastStep = step;
        for (int ch = 0; ch < 4; ++ch) {
            const std::uint16_t want = order == 0 ? kExpectedPattern1[row][ch] : kExpectedPattern0[row][ch];
            EXPECT_EQ(ModuleNoteAt(ch), want) << "order " << order << " row " << row << " ch " << ch;
        }
    }
    EXPECT_EQ(ModuleNoteAt(-1), 0);
    EXPECT_EQ(ModuleNoteAt(4), 0);
    EXPECT_EQ(ModuleUnderruns(), 0);

    // The sound itself is there: the square wave plays.
    std::int64_t frames = 0;
    const std::int16_t* pcm = VirtualAudioRecording(&frames);
    int peak = 0;
    for (std::int64_t i = 0; i < frames * 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    EXPECT_GT(peak, 1000);
}

TEST_F(ModulePlayer, StopSilencesAndPlayRestartsFromTheTop) {
    ASSERT_TRUE(ModuleLoad(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    ModulePlay();
    AdvanceVirtualClock(kRowSeconds * 5.5);
    EXPECT_EQ(ModuleOrder(), 1);
    EXPECT_EQ(ModuleRow(), 1);
    ModuleStop();
    EXPECT_EQ(ModuleOrder(), 0);
    EXPECT_EQ(ModuleRow(), 0);
    EXPECT_EQ(ModuleNoteAt(0), 0);
    std::int64_t before = 0;
    VirtualAudioRecording(&before);
    AdvanceVirtualClock(0.3);
    std::int64_t frames = 0;
    const std::int16_t* pcm = VirtualAudioRecording(&frames);
    for (std::int64_t i = before * 2; i < frames * 2; ++i) ASSERT_EQ(pcm[i], 0) << "sound after stop";
    ModuleStop();  // nothing plays: no effect

    ModulePlay();
    AdvanceVirtualClock(kRowSeconds * 1.5);
    EXPECT_EQ(ModuleOrder(), 0);
    EXPECT_EQ(ModuleRow(), 1);
    ModulePlay();  // plays again from the start, stopping first
    AdvanceVirtualClock(kRowSeconds * 0.5);
    EXPECT_EQ(ModuleRow(), 0);
}

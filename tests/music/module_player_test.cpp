// The module player on a hand-made module, on the virtual clock: loading, failures, and the
// audible position and notes following the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "display/runtime.h"
#include "music/module_player.h"
#include "music/note_table.h"
#include "music/virtual_output.h"
#include "tests/music/xm_fixture.h"

namespace {
constexpr double kRowSeconds = 6 * 2.5 / 125;  // speed 6 at BPM 125

// Two patterns of four rows: order 0 plays pattern 1, order 1 pattern 0.
FixtureSong TwoPatternSong() {
    FixtureSong s;
    s.orders = {1, 0};
    s.patterns = {
        {{{49, 1}, {}, {97, 0}, {}},  // C-4 on ch 0, key-off on ch 2
         {{}, {60, 2}, {}, {}},
         {{0, 2}, {}, {}, {96, 1}},  // instrument without note; B-7
         {{}, {13, 1}, {}, {}}},
        {{{46, 1}, {83, 2}, {}, {}},   // the analyser's lowest and highest notes
         {{98, 1}, {}, {}, {1, 200}},  // 98 is no note; instrument 200 counts as none
         {{}, {}, {14, 2}, {}},
         {{}, {}, {}, {12, 31}}},
    };
    return s;
}

// NoteAt values expected at [row][channel] of each pattern. No two rows are alike, so the
// notes alone tell which row is audible.
const std::uint16_t kExpectedPattern0[4][4] = {
    {0x0131, 0x0000, 0x00FF, 0x0000},
    {0x0000, 0x023C, 0x0000, 0x0000},
    {0x0200, 0x0000, 0x0000, 0x0160},
    {0x0000, 0x010D, 0x0000, 0x0000},
};
const std::uint16_t kExpectedPattern1[4][4] = {
    {0x012E, 0x0253, 0x0000, 0x0000},
    {0x0100, 0x0000, 0x0000, 0x0001},
    {0x0000, 0x0000, 0x020E, 0x0000},
    {0x0000, 0x0000, 0x0000, 0x1F0C},
};

// The audible song step (order × 4 + row) as the notes show it; -1 when every channel reads 0.
int AudibleStep() {
    for (int step = 0; step < 8; ++step) {
        const auto& rows = step < 4 ? kExpectedPattern1 : kExpectedPattern0;
        bool same = true;
        for (int ch = 0; ch < 4; ++ch) same = same && ModuleNoteAt(ch) == rows[step % 4][ch];
        if (same) return step;
    }
    for (int ch = 0; ch < 4; ++ch)
        if (ModuleNoteAt(ch) != 0) return -2;  // a row that is not in the song
    return -1;
}

std::vector<std::uint8_t> ReadTestFile(const char* name) {
    std::ifstream in(std::string(VQM_SOURCE_DIR) + "/tests/music/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture with the little-endian field at `at` set to `value`.
std::vector<std::uint8_t> WithField(std::vector<std::uint8_t> b, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
    return b;
}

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
    EXPECT_EQ(AudibleStep(), -1) << "nothing plays before ModulePlay";
    ModulePlay();
    EXPECT_EQ(AudibleStep(), 0);
}

TEST_F(ModulePlayer, FailedLoadsPlayNothing) {
    std::vector<std::uint8_t> garbage(4000, 0x5A);
    std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + 70);
    // The order table cut off: the header is all there but for its last byte.
    std::vector<std::uint8_t> shortHeader(bytes.begin(), bytes.begin() + 335);
    const auto oldVersion = WithField(bytes, 58, 0x0103, 2);
    const auto longHeader = WithField(bytes, 60, 277, 4);
    // A MOD that libxmp loads and then crashes on while playing: it must never reach libxmp.
    const auto crafted = ReadTestFile("crafted-mod-play-frame.mod");
    ASSERT_EQ(crafted.size(), 3133u);
    // Songs that play nothing: no orders, orders naming only patterns the file lacks, no patterns.
    FixtureSong song = TwoPatternSong();
    song.orders = {};
    const auto noOrders = BuildFixtureXm(song);
    song.orders = {2, 7, 255};
    const auto missingPatterns = BuildFixtureXm(song);
    song.orders = {0};
    song.patterns = {};
    const auto noPatterns = BuildFixtureXm(song);
    // The file ends inside a pattern's cells, which libxmp reads otherwise than the analyser's
    // table (found by fuzz_module).
    const auto cutInCells = ReadTestFile("pattern-cells-cut-off.xm");
    ASSERT_EQ(cutInCells.size(), 353u);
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
        {"header one byte short", shortHeader.data(), static_cast<std::int32_t>(shortHeader.size())},
        {"version 1.03", oldVersion.data(), static_cast<std::int32_t>(oldVersion.size())},
        {"header size 277", longHeader.data(), static_cast<std::int32_t>(longHeader.size())},
        {"crafted MOD", crafted.data(), static_cast<std::int32_t>(crafted.size())},
        {"the length cut into the header", bytes.data(), 300},
        {"song length 0", noOrders.data(), static_cast<std::int32_t>(noOrders.size())},
        {"only missing patterns", missingPatterns.data(), static_cast<std::int32_t>(missingPatterns.size())},
        {"no patterns", noPatterns.data(), static_cast<std::int32_t>(noPatterns.size())},
        {"cut inside a pattern", cutInCells.data(), static_cast<std::int32_t>(cutInCells.size())},
    };
    for (const Case& c : cases) {
        // A good module first, so the failure also has to drop it.
        ASSERT_TRUE(ModuleLoad(bytes.data(), static_cast<std::int32_t>(bytes.size())));
        ModulePlay();
        EXPECT_FALSE(ModuleLoad(c.data, c.length)) << c.what;
        EXPECT_EQ(ModuleChannels(), 0) << c.what;
        ModulePlay();
        const std::int64_t before = [] {
            std::int64_t n;
            VirtualAudioRecording(&n);
            return n;
        }();
        AdvanceVirtualClock(0.5);
        std::int64_t frames = 0;
        const std::int16_t* pcm = VirtualAudioRecording(&frames);
        for (std::int64_t i = before * 2; i < frames * 2; ++i) ASSERT_EQ(pcm[i], 0) << c.what << ": sound plays";
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(ModuleNoteAt(ch), 0) << c.what;
    }
}

TEST_F(ModulePlayer, AZeroRowPatternIsTheTwoHundredFiftySixRowsLibxmpPlays) {
    FixtureSong song = TwoPatternSong();
    song.orders = {2, 1};
    song.patterns.push_back({});
    const auto zeroRows = BuildFixtureXm(song);
    NoteTable table;
    ASSERT_TRUE(ReadNoteTable(zeroRows.data(), static_cast<std::int32_t>(zeroRows.size()), &table));
    EXPECT_EQ(table.patterns.at(2).rows, 256);
    // The analyser's next order starts when the sound's does: after 256 rows, not 64.
    ASSERT_TRUE(ModuleLoad(zeroRows.data(), static_cast<std::int32_t>(zeroRows.size())));
    ModulePlay();
    AdvanceVirtualClock(255.5 * kRowSeconds);
    EXPECT_EQ(AudibleStep(), -1);
    AdvanceVirtualClock(0.5 * kRowSeconds + 0.05);
    EXPECT_EQ(AudibleStep(), 0) << "pattern 1's first row, as the song's own first order has it";
}

TEST_F(ModulePlayer, PlayModuleWithoutAModuleLeavesNoChannels) {
    for (int k : {0, 5, -1}) {
        ASSERT_TRUE(ModuleLoad(bytes.data(), static_cast<std::int32_t>(bytes.size())));
        PlayModule(k);
        EXPECT_EQ(ModuleChannels(), 0) << k;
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
        const int step = AudibleStep();
        ASSERT_GE(step, 0) << "the notes are no row of the song at " << t << " s";
        // The row heard is the one the elapsed time falls into (a tick's slack at the boundaries).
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
    EXPECT_EQ(AudibleStep(), 5);
    ModuleStop();
    EXPECT_EQ(AudibleStep(), -1);
    std::int64_t before = 0;
    VirtualAudioRecording(&before);
    AdvanceVirtualClock(0.3);
    std::int64_t frames = 0;
    const std::int16_t* pcm = VirtualAudioRecording(&frames);
    for (std::int64_t i = before * 2; i < frames * 2; ++i) ASSERT_EQ(pcm[i], 0) << "sound after stop";
    ModuleStop();  // nothing plays: no effect

    ModulePlay();
    AdvanceVirtualClock(kRowSeconds * 1.5);
    EXPECT_EQ(AudibleStep(), 1);
    ModulePlay();  // plays again from the start, stopping first
    AdvanceVirtualClock(kRowSeconds * 0.5);
    EXPECT_EQ(AudibleStep(), 0);
}

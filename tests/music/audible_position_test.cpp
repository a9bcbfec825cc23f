// The audible position of a device output: the row of the sound leaving the device lags the
// mixing by the device's buffer.
#include <gtest/gtest.h>

#include <vector>

#include "music/module_player.h"
#include "music/virtual_output.h"
#include "tests/music/xm_fixture.h"

namespace {
constexpr int kFramesPerRow = 6 * 882;  // speed 6, 882 frames a tick at BPM 125 and 44100 Hz

// A device that never runs on its own: the test pulls the blocks.
bool OpenPulled() { return true; }
void ClosePulled() {}
const ModuleOutput kPulled{OpenPulled, ClosePulled};

FixtureSong EightRows() {
    FixtureSong s;
    s.orders = {0, 1};
    s.patterns.assign(2, std::vector<std::vector<FixtureCell>>(4, std::vector<FixtureCell>(4)));
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < 4; ++r) s.patterns[p][r][0] = FixtureCell{static_cast<std::uint8_t>(50 + p * 4 + r), 1};
    return s;
}
}  // namespace

TEST(AudiblePosition, LagsTheMixingByTheDeviceBuffer) {
    SelectModuleOutput(&kPulled);
    const auto bytes = BuildFixtureXm(EightRows());
    ASSERT_TRUE(ModuleLoad(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    struct Case {
        int block, lag;
    } cases[] = {{1024, 1024}, {512, 4096}, {4096, 2048}, {441, 0}};
    for (const Case& c : cases) {
        ModulePlay();
        std::vector<std::int16_t> out(static_cast<std::size_t>(c.block) * 2);
        std::int64_t mixed = 0;
        for (int b = 0; b < 200; ++b) {
            MixModuleBlock(out.data(), c.block, c.lag);
            const std::int64_t audible = mixed - c.lag;  // the first frame of this block, minus the queue
            mixed += c.block;
            const int step = audible < 0 ? 0 : static_cast<int>(audible / kFramesPerRow % 8);
            ASSERT_EQ(ModuleNoteAt(0) & 0xFF, 50 + step) << "block " << b << " of " << c.block << ", lag " << c.lag;
            ASSERT_EQ(ModuleNoteAt(0) >> 8, 1);
        }
    }
    ModuleFree();
    EXPECT_EQ(ModuleUnderruns(), 0);
    UseVirtualAudioForModules();
}

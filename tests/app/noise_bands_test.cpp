// The colour-band transition: half a second of the clock, at least one picture, uniform bands.
#include <gtest/gtest.h>

#include "display/display.h"
#include "display/frame.h"
#include "display/null_display.h"
#include "display/runtime.h"
#include "intro/intro.h"

namespace {
// Runs the transition on a virtual clock against the null display, so time and frames can be
// measured exactly and without a window. SetUp turns the clock on and configures the display
// before opening it; TearDown undoes both. The tests compare clock and frame counter before and
// after, or read the last frame. The final test stands outside the fixture and looks at the frame
// buffer that IntroAfterPresent fills.
class NoiseBandsTest : public testing::Test {
protected:
    void SetUp() override {
        UseVirtualClock(true);
        SelectDisplayBackend(&NullDisplayBackend());
        ConfigureNullDisplay({}, opts);
        ASSERT_EQ(DisplayOpen("test", 800, 600), 1);
    }
    void TearDown() override {
        DisplayClose();
        UseVirtualClock(false);
    }
    NullDisplayOptions opts;
};
}  // namespace

TEST_F(NoiseBandsTest, LastsHalfASecondOfTheClock) {
    const double t0 = CurrentTime();
    const long f0 = NullDisplayFramesPresented();
    NoiseBands(10);
    const double elapsed = CurrentTime() - t0;
    EXPECT_GE(elapsed, 0.5);
    // A frame begun just before the half second still runs to its end, hence one refresh more.
    EXPECT_LT(elapsed, 0.5 + opts.refreshSeconds + 0.002);
    EXPECT_GE(NullDisplayFramesPresented() - f0, 1);
}

TEST_F(NoiseBandsTest, ShowsAPictureEvenWhenAFrameOutlastsIt) {
    opts.refreshSeconds = 2.0;  // one frame longer than the whole transition
    ConfigureNullDisplay({}, opts);
    const long f0 = NullDisplayFramesPresented();
    NoiseBands(2);
    EXPECT_EQ(NullDisplayFramesPresented() - f0, 1);
}

TEST_F(NoiseBandsTest, BandsAreUniformAndHeightRowsHigh) {
    NoiseBands(10);
    const std::uint32_t* f = NullDisplayLastFrame();
    int changes = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 1; x < 800; ++x) ASSERT_EQ(f[y * 800 + x], f[y * 800]) << y;
        // Neighbouring bands may share a colour, so only the rows where a change occurs are
        // checked.
        if (y > 0 && f[y * 800] != f[(y - 1) * 800]) {
            EXPECT_EQ(y % 10, 0) << y;
            ++changes;
        }
    }
    EXPECT_GT(changes, 40);  // 60 bands of random colours; neighbours rarely match
}

TEST(BackgroundFill, BlackRowZeroThenABlueStripThenBlack) {
    // A stray pixel in row 0 proves that the row is cleared.
    frameBuffer[5] = 0xFFFFFF;
    IntroAfterPresent();
    EXPECT_EQ(frameBuffer[5], 0u);
    EXPECT_EQ(frameBuffer[1 * 800 + 17], 0x000096u);
    EXPECT_EQ(frameBuffer[50 * 800 + 799], 0x000003u);
    EXPECT_EQ(frameBuffer[51 * 800], 0u);
    EXPECT_EQ(frameBuffer[599 * 800 + 799], 0u);
}

// Sixty program frames per second of the clock on displays of any refresh rate, with and without
// vsync, on the null display and the virtual clock; and no frames while the window is hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/display.h"
#include "display/frame.h"
#include "display/null_display.h"
#include "display/pacing.h"
#include "display/runtime.h"

namespace {
class PacingTest : public testing::Test {
protected:
    void Open(double refreshSeconds) {
        UseVirtualClock(true);
        SelectDisplayBackend(&NullDisplayBackend());
        NullDisplayOptions options;
        options.refreshSeconds = refreshSeconds;
        ConfigureNullDisplay({}, options);
        ASSERT_EQ(DisplayOpen("test", 800, 600), 1);
    }
    void TearDown() override {
        SetNullDisplayPumpHook(nullptr);
        DisplayClose();
        UseVirtualClock(false);
    }
    // A program frame as the phase loops run it: drawing takes `drawSeconds`, then the update and
    // the loop's 1 ms sleep. Returns when each update came back.
    static std::vector<double> RunFor(double seconds, double drawSeconds) {
        std::vector<double> ends;
        const double until = CurrentTime() + seconds;
        while (CurrentTime() < until) {
            AdvanceVirtualClock(drawSeconds);
            DisplayUpdate(frameBuffer);
            ends.push_back(CurrentTime());
            SleepMs(1);
        }
        return ends;
    }
};
}  // namespace

TEST_F(PacingTest, SixtyProgramFramesASecondWhateverTheDisplay) {
    const struct {
        double refreshHz;  // 0: no vsync
        double drawSeconds;
        bool everyFramePresented;
    } displays[] = {{144, 0.002, true}, {75, 0.002, true},  {60, 0.002, true},
                    {0, 0.002, true},   {165, 0.010, true}, {50, 0.002, false}};
    for (const auto& d : displays) {
        SCOPED_TRACE(testing::Message() << d.refreshHz << " Hz");
        Open(d.refreshHz > 0 ? 1 / d.refreshHz : 0);
        const std::vector<double> ends = RunFor(60, d.drawSeconds);
        const long frames = static_cast<long>(ends.size());
        EXPECT_NEAR(frames, 3600, 2);  // no drift over a minute
        const long presented = NullDisplayFramesPresented();
        if (d.everyFramePresented) {
            EXPECT_EQ(presented, frames);
            // Each frame lasts one sixtieth of a second, not one refresh period.
            for (std::size_t i = 1; i < ends.size(); ++i)
                ASSERT_NEAR(ends[i] - ends[i - 1], kProgramFrameSeconds, 1e-6) << i;
        } else {
            EXPECT_LE(presented, 60 * d.refreshHz + 1);  // the display shows what it can
            EXPECT_GE(presented, 60 * d.refreshHz * 0.95);
        }
        DisplayClose();
    }
}

TEST_F(PacingTest, AStallRestartsTheScheduleInsteadOfRushing) {
    Open(1.0 / 60);
    RunFor(1, 0.002);
    AdvanceVirtualClock(1.5);  // a frame that took a second and a half
    const long before = NullDisplayFramesPresented();
    const std::vector<double> ends = RunFor(1, 0.002);
    EXPECT_NEAR(static_cast<double>(ends.size()), 60, 2);
    EXPECT_EQ(NullDisplayFramesPresented() - before, static_cast<long>(ends.size()));
    for (std::size_t i = 1; i < ends.size(); ++i) ASSERT_GE(ends[i] - ends[i - 1], kProgramFrameSeconds - 1e-6) << i;
}

TEST_F(PacingTest, AMachineTooSlowForSixtyStillShowsAtLeastEveryOtherFrame) {
    Open(1.0 / 60);
    const std::vector<double> ends = RunFor(10, 0.025);  // 25 ms of drawing per frame
    const long presented = NullDisplayFramesPresented();
    EXPECT_GE(2 * presented, static_cast<long>(ends.size()));
    EXPECT_GE(static_cast<double>(ends.size()), 10 / (0.026 + 1.0 / 60));  // no worse than waiting for each retrace
}

namespace {
double showAt = 0;
void ShowAgainAtItsTime(long) {
    if (CurrentTime() >= showAt) SetNullDisplayShown(true);
}
void CloseAtItsTime(long) {
    if (CurrentTime() >= showAt) RequestDisplayClose();
}
}  // namespace

TEST_F(PacingTest, WhileHiddenNothingIsDrawnAndTheClockGoesOn) {
    const struct {
        void (*hook)(long);
        bool closeRequested;
    } cases[] = {{ShowAgainAtItsTime, false}, {CloseAtItsTime, true}};
    for (const auto& c : cases) {
        Open(1.0 / 60);
        RunFor(0.5, 0.002);
        const long presented = NullDisplayFramesPresented();
        const double t0 = CurrentTime();
        showAt = t0 + 2.0;
        SetNullDisplayShown(false);
        SetNullDisplayPumpHook(c.hook);
        DisplayUpdate(frameBuffer);  // one call: it returns when the window is back or a close is asked
        SetNullDisplayPumpHook(nullptr);
        EXPECT_EQ(NullDisplayFramesPresented(), presented);
        EXPECT_GE(CurrentTime() - t0, 2.0);
        EXPECT_LT(CurrentTime() - t0, 2.1);
        EXPECT_EQ(DisplayCloseRequested(), c.closeRequested);
        if (!c.closeRequested) {
            const std::vector<double> ends = RunFor(1, 0.002);
            EXPECT_EQ(NullDisplayFramesPresented() - presented, static_cast<long>(ends.size()));
            EXPECT_NEAR(static_cast<double>(ends.size()), 60, 2);
        }
        DisplayClose();
    }
}

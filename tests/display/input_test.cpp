// Input state: fresh presses once per press, presses between polls, taps within one pump, focus
// loss, wheel steps.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/frame.h"
#include "display/input.h"
#include "display/null_display.h"
#include "display/runtime.h"

TEST(Input, StartsAtZero) {
    ResetInput();
    EXPECT_EQ(MouseX(), 0);
    EXPECT_EQ(MouseY(), 0);
    EXPECT_EQ(MouseLeft(), 0);
    EXPECT_EQ(MouseWheel(), 0);
}

TEST(Input, HeldKeyIsFreshOnceThenOnlyDown) {
    ResetInput();
    InputKey(kKeyF1, true);
    EXPECT_TRUE(KeyFreshlyPressed(kKeyF1));
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_FALSE(KeyFreshlyPressed(kKeyF1));
        EXPECT_TRUE(KeyDown(kKeyF1));
    }
    InputKey(kKeyF1, false);
    EXPECT_FALSE(KeyDown(kKeyF1));
}

TEST(Input, PressBetweenPollsIsSeenOnceByKeyDownOnly) {
    ResetInput();
    InputKey(kKeyEscape, true);
    InputKey(kKeyEscape, false);
    EXPECT_FALSE(KeyFreshlyPressed(kKeyEscape));  // not down any more
    InputKey(kKeyEscape, true);
    InputKey(kKeyEscape, false);
    EXPECT_TRUE(KeyDown(kKeyEscape));   // pressed since the last query
    EXPECT_FALSE(KeyDown(kKeyEscape));  // that query cleared the latch
}

TEST(Input, EachQueryClearsOnlyItsOwnKey) {
    ResetInput();
    InputKey(kKeyF1, true);
    InputKey(kKeyF1 + 1, true);
    EXPECT_TRUE(KeyFreshlyPressed(kKeyF1));
    EXPECT_TRUE(KeyFreshlyPressed(kKeyF1 + 1));
    EXPECT_FALSE(KeyFreshlyPressed(kKeyF1));
}

TEST(Input, WheelCountsOneStepPerEventAndSumsAFrame) {
    ResetInput();
    InputWheelStep(1);
    InputWheelStep(1);
    EXPECT_EQ(MouseWheel(), 2);
    InputWheelStep(0);  // a zero delta counts as forward
    EXPECT_EQ(MouseWheel(), 3);
    InputWheelStep(-120);
    EXPECT_EQ(MouseWheel(), 2);
}

TEST(Input, MouseKeepsTheLastPositionAndButton) {
    ResetInput();
    InputMouseMove(412, 333);
    InputMouseButton(true);
    EXPECT_EQ(MouseX(), 412);
    EXPECT_EQ(MouseY(), 333);
    EXPECT_EQ(MouseLeft(), 1);
    InputMouseButton(false);
    EXPECT_EQ(MouseLeft(), 0);
}

// One pump of events, as a backend delivers them between two frames.
namespace {
void Pump(std::initializer_list<std::pair<int, bool>> keys) {
    InputPumpBegin();
    for (const auto& [k, down] : keys) InputKey(k, down);
    InputPumpEnd();
}
}  // namespace

TEST(InputPump, ATapWithinOnePumpIsOneFreshPressAtTheNextPoll) {
    ResetInput();
    Pump({{kKeyEscape, true}, {kKeyEscape, false}});
    EXPECT_TRUE(KeyFreshlyPressed(kKeyEscape));
    EXPECT_FALSE(KeyFreshlyPressed(kKeyEscape));
    Pump({});
    EXPECT_FALSE(KeyDown(kKeyEscape));  // the held-over release has landed

    // Two taps in one pump are one press; a tap per pump is a press per frame.
    Pump({{kKeyF1, true}, {kKeyF1, false}, {kKeyF1, true}, {kKeyF1, false}});
    EXPECT_TRUE(KeyFreshlyPressed(kKeyF1));
    for (int i = 0; i < 3; ++i) {
        Pump({{kKeyF1, true}, {kKeyF1, false}});
        EXPECT_TRUE(KeyFreshlyPressed(kKeyF1)) << i;
    }
}

TEST(InputPump, PressAndReleaseInTwoPumpsBetweenPollsIsSeenOnlyByKeyDown) {
    ResetInput();
    Pump({{kKeyHome, true}});
    Pump({{kKeyHome, false}});
    EXPECT_FALSE(KeyFreshlyPressed(kKeyHome));
    Pump({{kKeyHome, true}});
    Pump({{kKeyHome, false}});
    EXPECT_TRUE(KeyDown(kKeyHome));
    EXPECT_FALSE(KeyDown(kKeyHome));
}

TEST(InputPump, AKeyHeldAcrossPumpsIsReleasedAtOnce) {
    ResetInput();
    Pump({{kKeyDown, true}});
    EXPECT_TRUE(KeyDown(kKeyDown));
    Pump({});
    EXPECT_TRUE(KeyDown(kKeyDown));
    Pump({{kKeyDown, false}, {kKeyDown, true}, {kKeyDown, false}});  // released, tapped again
    EXPECT_TRUE(KeyFreshlyPressed(kKeyDown));
    Pump({});
    EXPECT_FALSE(KeyDown(kKeyDown));
}

TEST(InputPump, AButtonTapReadsAsDownForOneFrame) {
    ResetInput();
    InputPumpBegin();
    InputMouseButton(true);
    InputMouseButton(false);
    InputPumpEnd();
    EXPECT_EQ(MouseLeft(), 1);
    InputPumpBegin();
    EXPECT_EQ(MouseLeft(), 0);
    InputMouseButton(true);
    InputPumpEnd();
    InputPumpBegin();
    InputMouseButton(false);  // pressed in an earlier pump: up at once
    EXPECT_EQ(MouseLeft(), 0);
    InputPumpEnd();
}

TEST(InputPump, ReleaseAllLiftsTheButtonAndEveryKeyButKeepsThisPumpsTaps) {
    ResetInput();
    Pump({{kKeyUp, true}, {kKeyF1 + 4, true}});
    InputPumpBegin();
    InputMouseButton(true);
    InputPumpEnd();
    EXPECT_TRUE(KeyFreshlyPressed(kKeyUp));

    InputPumpBegin();
    InputKey(kKeyEscape, true);
    InputReleaseAll();  // focus lost
    InputPumpEnd();
    EXPECT_FALSE(KeyDown(kKeyUp));
    EXPECT_EQ(MouseLeft(), 0);
    EXPECT_TRUE(KeyDown(kKeyF1 + 4));            // pressed in an earlier pump, never polled: seen once
    EXPECT_TRUE(KeyFreshlyPressed(kKeyEscape));  // pressed in the pump that lost focus
    Pump({});
    for (int k : {kKeyUp, kKeyF1 + 4, kKeyEscape}) EXPECT_FALSE(KeyDown(k)) << k;
}

// Through the display's own pump: a tool that presses and releases at one instant still gets one
// press per tap, at the next poll.
TEST(InputPump, InstantTapsThroughTheDisplayPumpEachCount) {
    UseVirtualClock(true);
    ResetInput();
    SelectDisplayBackend(&NullDisplayBackend());
    std::vector<ScriptEvent> taps;
    for (int n = 0; n < 12; ++n) {
        const double t = 0.1 + n * 0.05;  // three frames apart
        taps.push_back({t, ScriptEvent::Type::KeyDown, kKeyF1 + n, 0, {}});
        taps.push_back({t, ScriptEvent::Type::KeyUp, kKeyF1 + n, 0, {}});
    }
    ConfigureNullDisplay(taps, NullDisplayOptions{});
    ASSERT_EQ(DisplayOpen("test", 800, 600), 1);
    int pressed = 0;
    for (int frame = 0; frame < 60; ++frame) {
        DisplayUpdate(frameBuffer);
        for (int n = 0; n < 12; ++n) pressed += KeyFreshlyPressed(kKeyF1 + n);
    }
    EXPECT_EQ(pressed, 12);
    DisplayClose();
    UseVirtualClock(false);
}

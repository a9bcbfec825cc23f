// Input state: fresh presses once per press, presses between polls, wheel steps.
#include <gtest/gtest.h>

#include "display/input.h"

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

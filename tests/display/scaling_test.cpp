// Planning the frame's way onto screens of today's sizes, and the size of the window.
#include <gtest/gtest.h>

#include "display/scaling.h"

// Checks how an 800 by 600 frame is fitted onto a screen and how large its window should be.
// PlanScaling returns a centred rectangle, a filter and a whole-number prescale, and it is tested
// both on listed screens and on a sweep of sizes against general rules. PlanWindowSize is tested
// on its own table.
TEST(Scaling, PlansForCommonScreens) {
    // At 1920x1080 the smaller ratio is 1080 / 600 = 1.8, so the picture is 1440 wide with (1920 -
    // 1440) / 2 = 240 to its left, and the prescale rounds up to 2. Whole ratios need no prescale
    // and use Nearest.
    const struct {
        int sw, sh;
        int prescale;
        ScaleFilter filter;
        int x, y, w, h;
    } cases[] = {
        {800, 600, 1, ScaleFilter::Nearest, 0, 0, 800, 600},
        {1600, 1200, 1, ScaleFilter::Nearest, 0, 0, 1600, 1200},
        {1920, 1080, 2, ScaleFilter::Linear, 240, 0, 1440, 1080},  // 1.8×
        {1366, 768, 2, ScaleFilter::Linear, 171, 0, 1024, 768},    // 1.28×
        {2560, 1440, 3, ScaleFilter::Linear, 320, 0, 1920, 1440},  // 2.4×
        {3840, 2160, 4, ScaleFilter::Linear, 480, 0, 2880, 2160},  // 3.6×
        {640, 480, 1, ScaleFilter::Linear, 0, 0, 640, 480},        // smaller than the frame
        {1080, 1920, 2, ScaleFilter::Linear, 0, 555, 1080, 810},   // portrait: 1.35×
        {2400, 1900, 1, ScaleFilter::Nearest, 0, 50, 2400, 1800},  // 3× exactly, with a border
        {1601, 1201, 3, ScaleFilter::Linear, 0, 0, 1601, 1200},    // just above 2×
    };
    for (const auto& c : cases) {
        const ScalePlan p = PlanScaling(c.sw, c.sh, 800, 600);
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh);
        EXPECT_EQ(p.prescale, c.prescale);
        EXPECT_EQ(p.filter, c.filter);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.w, c.w);
        EXPECT_EQ(p.h, c.h);
    }
}

TEST(Scaling, NeverPlansACopyWithoutScalingOrAnEmptyRectangle) {
    // The sweep starts at one pixel, where the height would be 600 / 800 and round down to nothing
    // without a lower limit.
    for (int sw = 1; sw <= 4000; sw += 37) {
        for (int sh = 1; sh <= 2400; sh += 41) {
            const ScalePlan p = PlanScaling(sw, sh, 800, 600);
            ASSERT_GE(p.w, 1);
            ASSERT_GE(p.h, 1);
            ASSERT_LE(p.x + p.w, sw);
            ASSERT_LE(p.y + p.h, sh);
            if (p.prescale > 1) {
                // The enlargement is at or above the final size, and by the least whole factor.
                ASSERT_GE(p.prescale * 800, p.w) << sw << "x" << sh;
                ASSERT_LT((p.prescale - 1) * 800, p.w) << sw << "x" << sh;
                ASSERT_EQ(p.filter, ScaleFilter::Linear);
            }
            if (p.filter == ScaleFilter::Nearest) {
                ASSERT_TRUE(p.w % 800 == 0 && p.h == p.w / 800 * 600) << sw << "x" << sh;
            }
        }
    }
}

TEST(Scaling, TheWindowIsTheLargestWholeMultipleThatFits) {
    // 2560x1400 has room for 2.33 frames in height, so the window is twice the frame. Below one
    // frame it shrinks in proportion: 1024x500 gives 800 * 500 / 600, cut to 666.
    const struct {
        int uw, uh, w, h;
    } cases[] = {
        {1920, 1080, 800, 600},   {1920, 1040, 800, 600}, {1600, 1200, 1600, 1200}, {2560, 1400, 1600, 1200},
        {3840, 2160, 2400, 1800}, {1366, 768, 800, 600},  {640, 480, 640, 480},     {1024, 500, 666, 500},
    };
    for (const auto& c : cases) {
        const WindowSize s = PlanWindowSize(c.uw, c.uh, 800, 600);
        EXPECT_EQ(s.w, c.w) << c.uw << "x" << c.uh;
        EXPECT_EQ(s.h, c.h) << c.uw << "x" << c.uh;
    }
}

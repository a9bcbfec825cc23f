// Raster bars and the starfield.
#include <cmath>

#include "intro_fixture.h"

using Backdrop = IntroTest;

// Checks the intro's raster bars and starfield by setting the clock or frame step by hand, running
// one draw or update call, and reading the frame buffer and star arrays back. The fixture fills
// the frame with a sentinel colour, so a pixel that still holds it was not touched. Star tests
// first park every other star where it is not drawn, then place the ones they need. Tests that
// draw more than once refill the sentinel before each frame they read.
TEST_F(Backdrop, FirstBarsStartAtTheirPhaseForTimeZero) {
    tickClock = 0;
    EXPECT_EQ(RasterBarTop(1, true), 389);
    EXPECT_EQ(RasterBarTop(1, false), 584);
}

TEST_F(Backdrop, BarRowsRiseAndFallInBlueAcrossTheWidth) {
    // The last upper bar is never covered by a lower one, so its whole profile shows.
    for (double t : {0.0, 37.5, 90.0, 133.0}) {
        tickClock = t;
        FillSentinel();
        DrawRasterBars();
        const int top = RasterBarTop(7, true);
        for (int r = 0; r < 32; ++r) {
            // The peak is 14 * 16 = 224 at row 15, which still fits the blue byte; row 16 drops to
            // 210 and row 31 is 0. That last row is written as black, so it must differ from the
            // sentinel.
            const std::uint32_t level = r <= 15 ? 14u * (r + 1) : 14u * (31 - r);
            for (int x : {0, 400, 799}) ASSERT_EQ(Pixel(x, top + r), level) << "t " << t << " row " << r;
        }
    }
}

TEST_F(Backdrop, LowerBarsStopAtTheBottomRow) {
    // At time 0 the first lower bar spans rows 584..615: row 599 is written, nothing beyond it.
    tickClock = 0;
    DrawRasterBars();
    // Proves that the bar really crosses the bottom edge (584 + 31 = 615); without that the guard
    // check below would prove nothing.
    EXPECT_GT(RasterBarTop(1, false) + 31, 599);
    EXPECT_NE(Pixel(0, 599), kSentinel);
    // The fixture fills one element beyond the last pixel, so a write just past the frame shows
    // here.
    EXPECT_EQ(frameBuffer[kFramePixels], kSentinel);
}

namespace {
// Puts every star off screen (floor X = 0 is never drawn) except star `index`.
void OnlyStar(int index, double x, double y) {
    for (int i = 0; i < kStarCount; ++i) {
        starX[i] = 0;
        starY[i] = 100;
    }
    starX[index] = x;
    starY[index] = y;
}

int ChangedPixels() {
    int n = 0;
    for (int i = 0; i < kFramePixels; ++i) n += frameBuffer[i] != kSentinel;
    return n;
}
}  // namespace

TEST_F(Backdrop, StarIsABlobWithoutCornersInItsLayerColours) {
    struct Case {
        int index;
        std::uint32_t core, rim;
    } cases[] = {{0, 0x222222, 0x111111}, {150, 0x444444, 0x222222}, {299, 0x999999, 0x444444}};
    for (const Case& c : cases) {
        FillSentinel();
        // The fractions are dropped when drawing: 100.9 and 200.5 put the core's top-left pixel at
        // 100, 200.
        OnlyStar(c.index, 100.9, 200.5);
        UpdateStars();
        for (int dy = -1; dy <= 2; ++dy)
            for (int dx = -1; dx <= 2; ++dx) {
                const bool corner = (dx == -1 || dx == 2) && (dy == -1 || dy == 2);
                const bool core = dx >= 0 && dx <= 1 && dy >= 0 && dy <= 1;
                const std::uint32_t want = corner ? kSentinel : core ? c.core : c.rim;
                EXPECT_EQ(Pixel(100 + dx, 200 + dy), want) << "star " << c.index + 1 << " at " << dx << "," << dy;
            }
        // A 4 by 4 block without its four corners leaves 12 pixels, so nothing was drawn outside
        // the block checked above.
        EXPECT_EQ(ChangedPixels(), 12);
    }
}

TEST_F(Backdrop, StarsNearTheEdgesAreNotDrawn) {
    struct Case {
        double x;
        bool drawn;
    } cases[] = {{0.0, false}, {4.99, false}, {5.0, true}, {795.9, true}, {796.0, false}, {800.0, false}};
    for (const Case& c : cases) {
        FillSentinel();
        // The limits apply to the floored X: 4.99 counts as 4 and is left out, 795.9 counts as 795
        // and is drawn. A drawn blob reaches from X - 1 to X + 2, so columns 4 to 797 are the
        // outermost it can touch.
        OnlyStar(42, c.x, 300);
        UpdateStars();
        EXPECT_EQ(ChangedPixels(), c.drawn ? 12 : 0) << "x " << c.x;
        for (int y = 0; y < kFrameHeight; ++y) {
            for (int x : {0, 1, 2, 3, 798, 799}) ASSERT_EQ(Pixel(x, y), kSentinel) << "x " << c.x;
        }
    }
}

TEST_F(Backdrop, StarsMoveByLayerSpeedAndWrapPastTheRightEdge) {
    frameStep = 0;
    OnlyStar(7, 800.0, 300);
    starX[8] = 800.3;
    UpdateStars();
    EXPECT_EQ(starX[7], 800.0);  // the wrap test is strictly greater
    EXPECT_NEAR(starX[8], 0.3, 1e-9);

    frameStep = 10;
    starX[0] = starX[100] = starX[200] = 100;
    starX[299] = 795.5;
    FillSentinel();
    UpdateStars();
    // With a frame step of 10 the three layers move 6, 12 and 18 pixels, which is 0.6, 1.2 and 1.8
    // per unit.
    EXPECT_DOUBLE_EQ(starX[0], 106);
    EXPECT_DOUBLE_EQ(starX[100], 112);
    EXPECT_DOUBLE_EQ(starX[200], 118);
    EXPECT_NEAR(starX[299], 13.5, 1e-9);  // 813.5 wraps, the fraction carried over
    // Drawn where it stood before the move.
    EXPECT_EQ(Pixel(795, 100), 0x999999u);
}

TEST_F(Backdrop, PlacementIsRepeatableAndInsideTheField) {
    ResetRandom();
    PlaceStars();
    std::vector<double> first(starX, starX + kStarCount);
    for (int i = 0; i < kStarCount; ++i) {
        EXPECT_GE(starX[i], 0);
        EXPECT_LT(starX[i], 800);
        EXPECT_GE(starY[i], 22);
        EXPECT_LT(starY[i], 492);
    }
    ResetRandom();
    PlaceStars();
    EXPECT_EQ(first, std::vector<double>(starX, starX + kStarCount));

    frameStep = 0;  // the first intro frame moves nothing
    UpdateStars();
    EXPECT_EQ(first, std::vector<double>(starX, starX + kStarCount));
}

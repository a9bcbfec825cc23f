// The wave scroller: its message, stepping and pauses, the wave tables and the six drawing passes.
#include <cmath>
#include <string>

#include "content/credits.h"
#include "intro_fixture.h"

namespace {
// Drives the wave scroller one step at a time on a virtual clock, so that pauses can be timed
// exactly without waiting. Tests set the scroller's position and offset directly, step or draw,
// then read the state, the wave and gradient tables or the frame. Position is the 1-based number
// of the leftmost character, and offset runs from 0 down to -32 before the next character takes
// its place. The set-up ends the opening pause after the clock switch, because the pause is an
// absolute time on that clock.
class Scroller : public IntroTest {
protected:
    void SetUp() override {
        IntroTest::SetUp();
        UseVirtualClock(true);
        scrollerPauseUntil = CurrentTime();
        AdvanceVirtualClock(0.001);  // the pause set at the start has run out
        ComputeWaveTables();
    }
    int Length() const { return static_cast<int>(scrollerMessage.size()); }
    // 1-based position of the n-th pause marker.
    int Marker(int n) const {
        // Adding 1 to npos wraps to 0, so the first search starts at the beginning of the message.
        // Asking for one marker more than there are gives 0, and going further starts over from
        // the first.
        std::size_t at = std::string::npos;
        for (int i = 0; i < n; ++i) at = scrollerMessage.find('a', at + 1);
        return static_cast<int>(at) + 1;
    }
};
}  // namespace

TEST_F(Scroller, MessageHoldsFiveMarkersTheComposerAndOnlyDrawableText) {
    const std::string& m = scrollerMessage;
    EXPECT_EQ(m.find_first_not_of(' '), 66u);
    EXPECT_EQ(m.substr(m.size() - 58), "   " + std::string(55, '*'));
    int markers = 0;
    for (char c : m) {
        if (c == 'a') ++markers;
        else EXPECT_GE(GlyphColumn(c), 0) << "undrawable '" << c << "'";
        // GlyphColumn accepts lower case and maps it to the capitals, so it would not catch these
        // letters; they need a check of their own.
        EXPECT_FALSE(c >= 'b' && c <= 'z') << "lower case '" << c << "'";
    }
    EXPECT_EQ(markers, 5);
    EXPECT_EQ(m.substr(Marker(1) - 1, 6), "a     ");
    EXPECT_NE(m.find("a     ** WELCOME **        " + std::string(46, '-') + " aTHE VARNHOLTQUILLMERE 40  ---"),
              std::string::npos);
    EXPECT_NE(m.find("12 CLASSIC SID TUNES BY ORLUMBRAE! ----- ANOTHER"), std::string::npos);
    EXPECT_NE(m.find("MUSIC BY: a     *ORLUMBRAE!*       PROGRAMMING BY: a      *HALVERGOST*       SID"),
              std::string::npos);
    EXPECT_NE(m.find("a     *QUENDARILLOX*       PLEASE PRESS"), std::string::npos);
    EXPECT_EQ(AssembleScrollerMessage("Ab c").find("BY AB C! "), AssembleScrollerMessage("AB C").find("BY AB C! "));
}

TEST_F(Scroller, StepIsFrameStepCappedAtFivePixels) {
    struct Case {
        double frameStep, offset;
    } cases[] = {{0, 0}, {2.5, -2.5}, {5, -5}, {10, -5}};  // 40 ms moves 5 pixels, not 10
    for (const Case& c : cases) {
        // Each case starts again from position 1 and offset 0, so the offset afterwards is just
        // the one step.
        ResetScroller();
        frameStep = c.frameStep;
        StepAndDrawScroller();
        EXPECT_EQ(scrollerState.position, 1);
        EXPECT_DOUBLE_EQ(scrollerState.offset, c.offset) << "frame step " << c.frameStep;
    }
}

TEST_F(Scroller, MarkerStopsTheTextForFourSeconds) {
    frameStep = 4;
    // One step of 4 takes the offset from -30 to -34, past the 32-pixel glyph width. The marker
    // becomes the leftmost character and the remaining -2 is kept, so the text stops slightly past
    // the edge.
    scrollerState = {Marker(3) - 1, -30};
    const double reached = CurrentTime();
    StepAndDrawScroller();
    EXPECT_EQ(scrollerState.position, Marker(3));
    EXPECT_DOUBLE_EQ(scrollerState.offset, -2);
    EXPECT_DOUBLE_EQ(scrollerPauseUntil, reached + 4);
    // 239 frames make about 3.983 s; the 0.02 s added after the loop brings the total to about
    // 4.003 s, just past the pause.
    for (int frame = 0; frame < 239; ++frame) {  // just under 4 s of 1/60 s frames
        AdvanceVirtualClock(1.0 / 60);
        StepAndDrawScroller();
        ASSERT_DOUBLE_EQ(scrollerState.offset, -2) << "frame " << frame;
    }
    AdvanceVirtualClock(0.02);
    StepAndDrawScroller();
    EXPECT_DOUBLE_EQ(scrollerState.offset, -6);
}

TEST_F(Scroller, CapitalAAndTheWrapDoNotPause) {
    frameStep = 4;
    const double before = scrollerPauseUntil;
    // find counts from 0 and position from 1, so this index names the character before the A, and
    // the step brings the A to the left edge.
    scrollerState = {static_cast<int>(scrollerMessage.find("ANOTHER")), -30};
    StepAndDrawScroller();
    EXPECT_EQ(scrollerMessage[scrollerState.position - 1], 'A');
    EXPECT_EQ(scrollerPauseUntil, before);

    scrollerState = {Length(), -30};
    StepAndDrawScroller();
    EXPECT_EQ(scrollerState.position, 1);
    EXPECT_DOUBLE_EQ(scrollerState.offset, -2);
    EXPECT_EQ(scrollerPauseUntil, before);
}

TEST_F(Scroller, MarkerDrawsAsABlank) {
    // Every glyph of the synthetic font is solid, the space included, so a blank shows as a block.
    UseSyntheticFont([](int g, int c, int r) { return g == 0 ? (c == 3 && r == 3) : true; });
    // Glyph 0, the space, has a single pixel at column 3, row 3. A marker that was skipped instead
    // of drawn as a space would therefore leave a different frame.
    DrawScrollText(" ", 100);
    std::vector<std::uint32_t> space(frameBuffer, frameBuffer + kFramePixels);
    FillSentinel();
    DrawScrollText("a", 100);
    EXPECT_TRUE(std::equal(space.begin(), space.end(), frameBuffer));
    FillSentinel();
    // GlyphColumn gives both cases of the letter the same glyph, so the scroller itself has to
    // tell the marker from a real A.
    DrawScrollText("A", 100);
    EXPECT_FALSE(std::equal(space.begin(), space.end(), frameBuffer));
}

TEST_F(Scroller, NearTheEndOnlyTheRemainingCharactersAreDrawn) {
    UseSolidFont();
    frameStep = 0;
    scrollerState = {Length() - 2, 0};
    StepAndDrawScroller();
    // Three glyphs cover columns 0..95 (plus their shadow); the rest of the text band stays empty.
    for (int x = 98; x < kFrameWidth; ++x) ASSERT_EQ(Pixel(x, waveTop[x] + 10), kSentinel) << x;
    // The face colour is looked up by screen row, not by row within the glyph, so the gradient
    // stays in place while the wave moves the text.
    EXPECT_EQ(Pixel(50, waveTop[50] + 10), scrollGradient[waveTop[50] + 10]);
}

TEST_F(Scroller, WaveTablesPairColumnsAndStayInTheirBands) {
    tickClock = 0;
    ComputeWaveTables();
    // At time 0 column 0 lies in the middle of each band: 310 is halfway between 137 and 483, and
    // 592 between 514 and 670. The lower band goes beyond the last frame row, 599, so drawing has
    // to cut there.
    EXPECT_EQ(waveTop[0], 310);
    EXPECT_EQ(waveBottom[0], 592);
    for (double t : {0.0, 13.7, 250.0, 4321.5}) {
        tickClock = t;
        ComputeWaveTables();
        for (int i = 0; i < kWaveColumns; ++i) {
            ASSERT_GE(waveTop[i], 137);
            ASSERT_LE(waveTop[i], 483);
            ASSERT_GE(waveBottom[i], 514);
            ASSERT_LE(waveBottom[i], 670);
            // Entry 0 stands alone and the pairs are 1 and 2, 3 and 4, and so on.
            if (i % 2 == 0 && i > 0) {
                ASSERT_EQ(waveTop[i], waveTop[i - 1]) << i;
                ASSERT_EQ(waveBottom[i], waveBottom[i - 1]) << i;
            }
        }
    }
}

TEST_F(Scroller, MirrorGradientFadesToBlack) {
    for (int i = 0; i < kGradientRows; ++i) {
        const std::uint32_t w = mirrorGradient[i];
        const std::uint32_t channels[3] = {w >> 16, (w >> 8) & 0xFF, w & 0xFF};
        // The top channel is shifted without a mask, so a stray bit above the 24 colour bits also
        // fails the range checks.
        for (std::uint32_t ch : channels) {
            if (i <= 521) {
                ASSERT_GE(ch, 50u) << i;
                ASSERT_LE(ch, 150u) << i;
            }
            // At row 588 the factor is 1 - 0.015 * 67 = -0.005, which has to be clamped to 0. Row
            // 587 still has 0.01 and can give a 1.
            if (i >= 588) {
                ASSERT_EQ(ch, 0u) << i;
            }
        }
        const std::uint32_t s = scrollGradient[i];
        for (std::uint32_t ch : {s >> 16, (s >> 8) & 0xFF, s & 0xFF}) {
            ASSERT_GE(ch, 50u);
            ASSERT_LE(ch, 250u);
        }
    }
    // Entry 521 + k has amplitude 1 - 0.015 k.
    const double q = 0.104766666666667 * 0.25;
    // Here k is 20, so the factor is 0.7: a red of about 52.15 becomes 36.5 and is floored to 36.
    EXPECT_EQ(mirrorGradient[541] >> 16,
              static_cast<std::uint32_t>(std::floor((50 * std::sin((-10 - 541) * q) + 100) * (1 - 0.3))));
}

TEST_F(Scroller, PassesKeepToTheirColumnsAndRows) {
    UseSolidFont();
    for (int i = 0; i < kWaveColumns; ++i) waveBottom[i] = 580;  // the cut at row 598 bites
    // The range starts and ends with glyphs wholly outside the frame, and the step of 7 makes
    // neighbours overlap, so both side edges meet glyphs cut at many columns.
    for (int x = -40; x <= 800; x += 7) DrawWaveGlyph(0, x);
    for (int y = 0; y < kFrameHeight; ++y) {
        const std::uint32_t left = Pixel(0, y), right = Pixel(799, y);
        if (left != kSentinel) {
            // Highlights only: the text's white or the mirror's gradient shifted by 20 rows.
            const bool mirror = y + 1 - 20 >= 0 && left == mirrorGradient[y + 1 - 20];
            ASSERT_TRUE(left == 0xFFFFFF || mirror) << "column 0 row " << y;
        }
        if (right != kSentinel) {
            const bool mirror = y - 1 + 20 < kGradientRows && right == mirrorGradient[y - 1 + 20];
            ASSERT_TRUE(right == 0x444444 || mirror) << "column 799 row " << y;
        }
    }
    for (int x = 0; x < kFrameWidth; ++x) ASSERT_EQ(Pixel(x, 599), kSentinel) << x;
    EXPECT_NE(Pixel(400, 598), kSentinel);  // the mirror's shadow reaches row 598
    // The gradient is black this far down, so this tells a written black pixel from an untouched
    // one.
    EXPECT_EQ(Pixel(400, 597), mirrorGradient[597]);
    EXPECT_EQ(frameBuffer[kFramePixels], kSentinel);
}

TEST_F(Scroller, FirstFrameShowsTheLeadingSpacesStandingStill) {
    frameStep = 0;
    tickClock = 0;
    // A pause ending 100 s ahead holds the text at its first character while the whole frame is
    // drawn.
    scrollerPauseUntil = CurrentTime() + 100;
    DrawIntroFrame();
    EXPECT_EQ(scrollerState.position, 1);
    EXPECT_DOUBLE_EQ(scrollerState.offset, 0);
}

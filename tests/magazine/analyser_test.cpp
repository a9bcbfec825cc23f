// The spectrum analyser, driven through its note seam instead of a playing module.
#include "magazine_fixture.h"

namespace magtest {
namespace {
// Checks how far note hits raise the bars and what the bars then paint. Each bar value is the
// screen row of the bar's top, so a smaller value means a taller bar. HitSpectrumNote lowers
// values and DrawSpectrumBars lets them sink by 2 towards 149 and paints them, so the tests hit
// first and draw afterwards. Both share spectrumBars.
class Spectrum : public MagazineTest {
protected:
    // Sets every bar to `v`.
    static void AllBars(double v) {
        for (double& b : spectrumBars) b = v;
    }
    static bool BandUntouched() {
        for (int y = 125; y < 155; ++y)
            for (int x = 150; x < 645; ++x)
                if (Pixel(x, y) != kBackground) return false;
        return true;
    }
};

TEST_F(Spectrum, NotesLiftTheirBarAndItsNeighbours) {
    // The low byte of the cell picks the bar, as that byte minus 45: 0x052E has low byte 46 and
    // moves bar 1. Notes 45 and 84 would land on the end bars 0 and 39, which lack a neighbour on
    // one side, and move nothing.
    struct Case {
        std::uint16_t cell;
        int bar;  // -1: no bar moves
    } cases[] = {{0, -1},  {1, -1},  {45, -1}, {46, 1},   {47, 2},     {83, 38},
                 {84, -1}, {96, -1}, {97, -1}, {255, -1}, {0x052E, 1}, {0x1F00, -1}};
    for (const Case& c : cases) {
        AllBars(140);
        HitSpectrumNote(c.cell);
        for (int i = 0; i < kSpectrumBarCount; ++i) {
            double want = 140;
            if (c.bar >= 0 && i == c.bar) want = 136;
            if (c.bar >= 0 && (i == c.bar - 1 || i == c.bar + 1)) want = 137;
            ASSERT_EQ(spectrumBars[i], want) << "cell " << c.cell << " bar " << i;
        }
    }
    AllBars(140);
    HitSpectrumNote(60);
    HitSpectrumNote(60);  // two channels on one note hit twice
    EXPECT_EQ(spectrumBars[15], 132);
    EXPECT_EQ(spectrumBars[14], 134);
}

TEST_F(Spectrum, BarsAtRestDrawNothing) {
    DrawSpectrumBars(1);
    DrawSpectrumBars(2);
    EXPECT_EQ(spectrumBars[0], 149);  // 147 + 2, then it stays
    EXPECT_EQ(spectrumBars[39], 149);
    EXPECT_TRUE(BandUntouched());

    // Without a module there are no channels: the bars only fall back.
    UpdateAndDrawSpectrum(1);
    EXPECT_TRUE(BandUntouched());
}

TEST_F(Spectrum, SingleHitShowsTheBaseRowForOneFrame) {
    // The hit takes bar 10 from 149 to 145 and the draw lets it sink to 147, so just the base row
    // shows. The second draw brings it back to 149, below that row.
    AllBars(149);
    HitSpectrumNote(55);  // bar 10
    DrawSpectrumBars(1);
    for (int x = 158 + 120; x <= 168 + 120; ++x) EXPECT_EQ(Pixel(x, 147), 0x221111u) << x;
    EXPECT_EQ(Pixel(157 + 120, 147), kBackground);  // the gaps between bars
    EXPECT_EQ(Pixel(169 + 120, 147), kBackground);
    EXPECT_EQ(Pixel(170, 146), kBackground);
    FillFrame(kBackground);
    DrawSpectrumBars(1);
    EXPECT_TRUE(BandUntouched());
}

TEST_F(Spectrum, HeldNoteTopsOutAtRow133OnEitherSkin) {
    struct Case {
        int skin, shift;
        std::uint32_t row135, row147;
    } cases[] = {{1, 0, 0xEEBB33, 0x221111}, {2, 2, 0x33BBEE, 0x111122}};
    for (const Case& c : cases) {
        SetUpSpectrum();
        // A hit of 4 against a fall of 2 gains 2 rows a frame, so 147 reaches 133 in 7 frames; the
        // other frames prove that it stops there. Clearing before each draw leaves the last
        // frame's pixels alone to be compared.
        for (int frame = 0; frame < 40; ++frame) {
            HitSpectrumNote(46);
            FillFrame(kBackground);
            DrawSpectrumBars(c.skin);
        }
        EXPECT_EQ(spectrumBars[1], 133);
        const int x = 158 + 12;
        EXPECT_EQ(Pixel(x, 132 + c.shift), kBackground) << "skin " << c.skin;
        EXPECT_EQ(Pixel(x, 133 + c.shift), 0x000000u);
        EXPECT_EQ(Pixel(x, 134 + c.shift), 0x000000u);
        EXPECT_EQ(Pixel(x, 135 + c.shift), c.row135);
        EXPECT_EQ(Pixel(x, 147 + c.shift), c.row147);
        EXPECT_EQ(Pixel(x, 148 + c.shift), kBackground);
    }
}

}  // namespace
}  // namespace magtest

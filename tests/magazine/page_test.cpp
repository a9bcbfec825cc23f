// The drawing primitives and the text page, pixel for pixel.
#include <cmath>

#include "magazine_fixture.h"

namespace magtest {
namespace {

class PageTest : public MagazineTest {
protected:
    // Pixels in the rectangle x0..x1, y0..y1 that no longer hold `background`.
    static int ChangedIn(int x0, int x1, int y0, int y1, std::uint32_t background = kBackground) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += Pixel(x, y) != background;
        return n;
    }
    static int ChangedAnywhere() { return ChangedIn(0, 799, 0, 599); }
    // One cell in column 1 of page row `row`, on a plain line (the opaque rows are 1..30), drawn
    // through the page with `offset`; the cell's top-left corner is (32, offset + 175 + 12 row).
    static void DrawPlainCell(std::uint8_t code, int face, int variant, int row = 4, int offset = 0) {
        ClearChapter(40);
        for (int l = 0; l < 40; ++l) SetLine(l, "", "0");
        chapterView.chars[row][1] = code;
        chapterView.font[row][1] = static_cast<std::uint8_t>(face);
        chapterView.colour[row][1] = static_cast<std::uint8_t>(variant);
        chapterView.scrollOffset = offset;
        DrawPageText(FrameCanvas(), chapterView, 0, TextAreaBottom());
    }
};

TEST_F(PageTest, BlendBoxChannelsAndCoverage) {
    struct Case {
        std::uint32_t under;
        int alpha, red, green, blue;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0x000000, 125, 200, 100, 100, 0x613030},  // (97, 48, 48)
        {0x123456, 0, 255, 255, 255, 0x123456},    // alpha 0 keeps the pixel
        {0xFFFFFF, 125, 0, 0, 0, 0x828282},        // 255 * 131 / 256 = 130
        {0xFF00FF, 100, 0, 255, 0, 0x9B639B},      // no channel carries into its neighbour
        {0xFFFFFF, 125, 255, 255, 255, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        FillFrame(c.under);
        BlendBox(FrameCanvas(), 300, 300, 0, 0, c.alpha, c.red, c.green, c.blue);
        EXPECT_EQ(Pixel(300, 300), c.expected) << "alpha " << c.alpha;
    }

    // The menu box (148, 60, 245, 10) covers 246 × 11 pixels, both corners inclusive.
    FillFrame(0);
    BlendBox(FrameCanvas(), 148, 60, 245, 10, 90, 200, 100, 100);
    EXPECT_EQ(ChangedIn(0, 799, 0, 599, 0), 246 * 11);
    EXPECT_EQ(ChangedIn(148, 393, 60, 70, 0), 246 * 11);
}

TEST_F(PageTest, BlendBoxMatchesTheChannelFormulaAcrossWideBoxes) {
    // Each channel becomes (source × alpha + destination × (256 − alpha)) div 256, for every
    // pixel of a wide box (the runs of four and the ragged ends alike).
    for (int alpha : {0, 1, 60, 95, 125, 127}) {
        for (int i = 0; i < kFramePixels; ++i) frameBuffer[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
        std::vector<std::uint32_t> before(frameBuffer, frameBuffer + kFramePixels);
        BlendBox(FrameCanvas(), 101, 50, 244, 3, alpha, 200, 17, 255);
        for (int y = 50; y <= 53; ++y) {
            for (int x = 101; x <= 345; ++x) {
                const std::uint32_t d = before[y * 800 + x];
                auto mix = [&](int s, int shift) {
                    return ((s * alpha + int((d >> shift) & 0xFF) * (256 - alpha)) / 256) << shift;
                };
                const std::uint32_t expected = static_cast<std::uint32_t>(mix(200, 16) | mix(17, 8) | mix(255, 0));
                ASSERT_EQ(Pixel(x, y), expected) << "alpha " << alpha << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(Pixel(100, 50), before[50 * 800 + 100]);
        EXPECT_EQ(Pixel(346, 50), before[50 * 800 + 346]);
        EXPECT_EQ(Pixel(200, 54), before[54 * 800 + 200]);
    }
}

TEST_F(PageTest, BlendBoxStaysInsideTheFrame) {
    FillFrame(0);
    BlendBox(FrameCanvas(), 790, 590, 50, 50, 125, 255, 255, 255);
    EXPECT_EQ(ChangedIn(0, 799, 0, 599, 0), 10 * 10);
    EXPECT_EQ(frameBuffer[kFramePixels], 0u);
}

TEST_F(PageTest, FlatRulesAreThreeRowsOfExactWidth) {
    struct Case {
        int kind;
        std::uint32_t middle, edge;
    };
    const Case cases[] = {
        {1, 0xFFFFFF, 0x888888}, {2, 0xFF0000, 0x880000}, {3, 0x00FF00, 0x008800}, {4, 0x0000FF, 0x000088},
        {5, 0xFFFF00, 0x888800}, {6, 0x00FFFF, 0x008888}, {7, 0xFF00FF, 0x880088},
    };
    for (const Case& c : cases) {
        FillFrame(kBackground);
        DrawRule(FrameCanvas(), 300, 20, 750, c.kind);
        EXPECT_EQ(ChangedAnywhere(), 3 * 750) << "kind " << c.kind;
        EXPECT_EQ(Pixel(20, 300), c.middle);
        EXPECT_EQ(Pixel(769, 300), c.middle);
        EXPECT_EQ(Pixel(770, 300), kBackground);
        EXPECT_EQ(Pixel(20, 299), c.edge);
        EXPECT_EQ(Pixel(769, 301), c.edge);
    }
    for (int kind : {0, 9, -1}) {
        FillFrame(kBackground);
        DrawRule(FrameCanvas(), 300, 20, 750, kind);
        EXPECT_EQ(ChangedAnywhere(), 0) << "kind " << kind;
    }
}

TEST_F(PageTest, RainbowRuleIsOnePixelWiderAndFlowsLeft) {
    animationClock = 0;
    FillFrame(kBackground);
    DrawRule(FrameCanvas(), 300, 20, 750, 8);
    EXPECT_EQ(ChangedAnywhere(), 3 * 751);
    EXPECT_EQ(Pixel(770, 300) != kBackground, true);
    EXPECT_EQ(Pixel(771, 300), kBackground);
    // t = 0: nearest(124 sin(0) + 125), nearest(124 sin(0.96) + 125), nearest(124 sin(2.47) + 125).
    EXPECT_EQ(Pixel(20, 300), 0x7DE3CAu);
    EXPECT_EQ(Pixel(20, 299), 0x417569u);
    EXPECT_EQ(Pixel(20, 301), 0x417569u);

    // Every pixel follows the three sines of t = animationClock + i, also late in a long session.
    for (double clock : {0.0, 123.25, 5000.0, 1e5, 3.6e6}) {
        animationClock = clock;
        DrawRule(FrameCanvas(), 300, 20, 750, 8);
        for (int i = 0; i <= 750; i += 1) {
            const double t = clock + i;
            const double s[3] = {std::sin(0.01 * t), std::sin(0.012 * t + 0.96), std::sin(0.013 * t + 2.47)};
            std::uint32_t mid = 0, edge = 0;
            for (double v : s) {
                mid = mid * 256 + static_cast<std::uint32_t>(std::nearbyint(124 * v + 125));
                edge = edge * 256 + static_cast<std::uint32_t>(std::nearbyint(64 * v + 65));
            }
            ASSERT_EQ(Pixel(20 + i, 300), mid) << "clock " << clock << " i " << i;
            ASSERT_EQ(Pixel(20 + i, 301), edge) << "clock " << clock << " i " << i;
        }
    }

    // Pixel i at clock c + 1 is pixel i + 1 at clock c: the colours move left as the clock runs.
    animationClock = 5000;
    DrawRule(FrameCanvas(), 300, 20, 750, 8);
    std::vector<std::uint32_t> before(frameBuffer + 300 * 800 + 20, frameBuffer + 300 * 800 + 771);
    animationClock = 5001;
    DrawRule(FrameCanvas(), 300, 20, 750, 8);
    for (int i = 0; i < 750; ++i) ASSERT_EQ(Pixel(20 + i, 300), before[i + 1]) << i;
}

TEST_F(PageTest, TransparentGlyphPaintsOnlyItsInkInsideTheClip) {
    DrawGlyph(FrameCanvas(), 'A', 100, 100, 0, 799, 0, 599, 1, 5);
    int ink = 0;
    for (int gy = 0; gy < 12; ++gy) {
        for (int gx = 0; gx < 9; ++gx) {
            const int p = FixtureGlyphPixel('A', gx, gy);
            ink += p != 0;
            ASSERT_EQ(Pixel(100 + gx, 100 + gy), p ? FixtureColour(p, 5) : kBackground) << gx << "," << gy;
        }
    }
    EXPECT_EQ(ChangedAnywhere(), ink);

    // Every clip bound is inclusive.
    FillFrame(kBackground);
    DrawGlyph(FrameCanvas(), 'A', 100, 100, 102, 104, 103, 105, 1, 5);
    EXPECT_EQ(ChangedIn(0, 799, 0, 599), ChangedIn(102, 104, 103, 105));
    EXPECT_GT(ChangedIn(102, 104, 103, 105), 0);
}

TEST_F(PageTest, GlyphsThatDrawNothing) {
    struct Case {
        std::uint8_t code;
        int face, variant;
    };
    // Below 32 there is no glyph; faces other than 1 and 2 and variants outside 1..31 are not drawn.
    const Case cases[] = {{4, 1, 1}, {0, 1, 1}, {31, 1, 1}, {'A', 0, 1}, {'A', 3, 1}, {'A', 1, 0}, {'A', 1, 32}};
    for (const Case& c : cases) {
        FillFrame(kBackground);
        DrawGlyph(FrameCanvas(), c.code, 100, 300, 0, 799, 0, 599, c.face, c.variant);
        DrawPlainCell(c.code, c.face, c.variant);
        EXPECT_EQ(ChangedAnywhere(), 0) << int(c.code) << " face " << c.face << " variant " << c.variant;
    }
    // Variant 31 draws, in black.
    DrawPlainCell('A', 1, 31);
    EXPECT_EQ(ChangedIn(32, 40, 223, 234), 9 * 12);
    EXPECT_EQ(Pixel(36, 228), 0u);
}

TEST_F(PageTest, OpaqueGlyphCoversItsCellAndSpaceLeavesTheBackground) {
    DrawPlainCell(' ', 1, 2);
    EXPECT_EQ(ChangedAnywhere(), 0);

    DrawPlainCell('g', 2, 2);
    EXPECT_EQ(ChangedAnywhere(), 9 * 12);
    for (int gy = 0; gy < 12; ++gy)
        for (int gx = 0; gx < 9; ++gx)
            ASSERT_EQ(Pixel(32 + gx, 223 + gy), FixtureColour(FixtureGlyphPixel('g', gx, gy), 2));

    // Only rows 193..569 are drawn: row 1 from y 188, row 30 from y 565.
    FillFrame(kBackground);
    DrawPlainCell('g', 1, 2, 1, 1);
    DrawPlainCell('g', 1, 2, 30, 30);
    EXPECT_EQ(ChangedAnywhere(), 9 * 7 + 9 * 5);
    EXPECT_EQ(ChangedIn(32, 40, 193, 199), 9 * 7);
    EXPECT_EQ(ChangedIn(32, 40, 565, 569), 9 * 5);
}

TEST_F(PageTest, Code255UsesTheLastGlyphColumns) {
    std::memset(glyphSourceImage, 0, sizeof glyphSourceImage);
    for (int x = 2008; x <= 2016; ++x) glyphSourceImage[x] = 6;
    glyphSourceImage[2007] = 3;  // the neighbours must not show
    glyphSourceImage[2017] = 3;
    DrawGlyph(FrameCanvas(), 255, 100, 300, 0, 799, 0, 599, 1, 1);
    EXPECT_EQ(ChangedAnywhere(), 9);
    for (int gx = 0; gx < 9; ++gx) EXPECT_EQ(Pixel(100 + gx, 300), FixtureColour(6, 1));
}

TEST_F(PageTest, DrawTextSpacesCharactersNinePixelsApart) {
    DrawText(FrameCanvas(), "AB", 100, 300, 0, 799, 0, 599, 2, 3);
    for (int gx = 0; gx < 9; ++gx) {
        const int a = FixtureGlyphPixel('A', gx, 4), b = FixtureGlyphPixel('B', gx, 4);
        EXPECT_EQ(Pixel(100 + gx, 304), a ? FixtureColour(a, 3) : kBackground);
        EXPECT_EQ(Pixel(109 + gx, 304), b ? FixtureColour(b, 3) : kBackground);
    }
    EXPECT_EQ(ChangedIn(118, 799, 0, 599), 0);
}

TEST_F(PageTest, PlainRowsTakeTheOpaquePathOthersStayTransparent) {
    ClearChapter(40);
    for (int l = 0; l < 40; ++l) SetLine(l, "A A", "0");
    SetLine(5, "A A", "3");  // a rule line: the rule shows between the glyph pixels
    DrawPageDecorations(FrameCanvas(), chapterView, 0);
    DrawPageText(FrameCanvas(), chapterView, 0, TextAreaBottom());
    auto cellChanged = [&](int row, int column) {
        const int x = 23 + 9 * column, y = 175 + 12 * row;
        return ChangedIn(x, x + 8, y, y + 11);
    };
    // Row 4 is plain: the letter covers its whole cell, the space between leaves the background.
    EXPECT_EQ(cellChanged(4, 1), 9 * 12);
    EXPECT_EQ(cellChanged(4, 2), 0);
    EXPECT_EQ(FixtureGlyphPixel('A', 1, 0), 0);
    EXPECT_EQ(Pixel(23 + 9 + 1, 175 + 48), 0u) << "glyph background painted black";
    // Row 5 has rule kind 3 on rows 240..242; the text is transparent over it.
    EXPECT_EQ(Pixel(23 + 9 * 2 + 4, 241), 0x00FF00u);
    const int x = 23 + 9, y = 175 + 60;
    for (int gy = 0; gy < 12; ++gy)
        for (int gx = 0; gx < 9; ++gx)
            if (FixtureGlyphPixel('A', gx, gy) == 0 && (y + gy < 240 || y + gy > 242)) {
                ASSERT_EQ(Pixel(x + gx, y + gy), kBackground);
            }
    // Rows 31 and 32 of a plain line are transparent too (row 0 is wholly above the text area here).
    for (int row : {31, 32}) {
        const int ry = 175 + 12 * row;
        int gaps = 0;
        for (int gy = 0; gy < 12; ++gy)
            for (int gx = 0; gx < 9; ++gx)
                if (ry + gy >= 193 && ry + gy <= 569 && FixtureGlyphPixel('A', gx, gy) == 0)
                    gaps += Pixel(x + gx, ry + gy) == kBackground;
        EXPECT_GT(gaps, 0) << "row " << row;
    }
}

TEST_F(PageTest, RowsPastTheChapterEndDrawNoTextButKeepTheirRule) {
    ClearChapter(3);
    for (int l = 0; l < 6; ++l) SetLine(l, "ABC", "1");
    DrawPageText(FrameCanvas(), chapterView, 0, TextAreaBottom());
    EXPECT_GT(ChangedIn(0, 799, 193, 210), 0);
    EXPECT_EQ(ChangedIn(0, 799, 211, 599), 0);  // lines 3..5 are past the end
    DrawPageDecorations(FrameCanvas(), chapterView, 0);
    EXPECT_EQ(Pixel(400, 181 + 12 * 4), 0xFFFFFFu);
}

TEST_F(PageTest, OffsetFiveClipsRowZeroAndItsRule) {
    ClearChapter(40);
    for (int l = 0; l < 40; ++l) SetLine(l, std::string(80, 'M'), "1");
    chapterView.scrollOffset = 5;
    DrawPageDecorations(FrameCanvas(), chapterView, 0);
    DrawPageText(FrameCanvas(), chapterView, 0, TextAreaBottom());
    // Row 0's rule would be at 186 and its glyphs on 180..191: none of it shows.
    EXPECT_EQ(ChangedIn(0, 799, 0, 192), 0);
    // Row 1's rule is at 198; the transparent text ends at 569 on Grunge.
    EXPECT_EQ(Pixel(20, 198), 0xFFFFFFu);
    EXPECT_EQ(ChangedIn(0, 799, 570, 599), 0);

    FillFrame(kBackground);
    activeSkin = 2;
    DrawPageText(FrameCanvas(), chapterView, 0, TextAreaBottom());
    EXPECT_GT(ChangedIn(0, 799, 570, 570), 0);  // Carbon shows one row more
    EXPECT_EQ(ChangedIn(0, 799, 571, 599), 0);
}

TEST_F(PageTest, DecorationsFollowTheLineKinds) {
    ClearChapter(40);
    const char* kinds[] = {"", "1", "2", "7", "8", "x", "0"};
    for (int i = 0; i < 7; ++i) SetLine(i + 1, "", kinds[i]);
    animationClock = 0;
    DrawPageDecorations(FrameCanvas(), chapterView, 0);
    const std::uint32_t expected[] = {kBackground, 0xFFFFFF, 0xFF0000, 0xFF00FF, 0x7DE3CA, kBackground, kBackground};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Pixel(20, 181 + 12 * (i + 1)), expected[i]) << "kind '" << kinds[i] << "'";
}

}  // namespace
}  // namespace magtest

// The big font, glyph selection, the title gradient and the title lines.
#include "content/assets.h"
#include "intro_fixture.h"

using BigFont = IntroTest;

TEST_F(BigFont, GlyphSelectionCoversSpaceToZInCapitals) {
    struct Case {
        char c;
        int column;
    } cases[] = {{' ', 0},  {'!', 32}, {'0', 16 * 32}, {'A', 33 * 32}, {'a', 33 * 32}, {'z', 58 * 32}, {'Z', 58 * 32},
                 {'[', -1}, {'~', -1}, {'`', -1},      {'\x1f', -1},   {'\0', -1},     {'\xC4', -1},   {'\x7f', -1}};
    for (const Case& c : cases) EXPECT_EQ(GlyphColumn(c.c), c.column) << int(static_cast<unsigned char>(c.c));
}

TEST_F(BigFont, TitleGradientAtTimeZeroAndItsDrift) {
    tickClock = 0;
    ComputeTitleGradient();
    EXPECT_EQ(titleGradient[0], 0x7DAACBu);
    EXPECT_EQ(titleGradient[100], 0xAA7D50u);
    const std::uint32_t at150 = titleGradient[150];
    // One second later the pattern has moved up 50 rows.
    tickClock = 50;
    ComputeTitleGradient();
    EXPECT_EQ(titleGradient[100], at150);
    for (std::uint32_t w : titleGradient)
        for (int shift : {16, 8, 0}) {
            const std::uint32_t ch = (w >> shift) & 0xFF;
            ASSERT_GE(ch, 35u);
            ASSERT_LE(ch, 215u);
        }
}

namespace {
// First column of `row` that differs from the sentinel, or -1.
int FirstDrawn(int row) {
    for (int x = 0; x < kFrameWidth; ++x)
        if (Pixel(x, row) != kSentinel) return x;
    return -1;
}
}  // namespace

TEST_F(BigFont, TitleLinesAreCentredOnTheirLength) {
    // One pixel in the top-left corner of every glyph marks where it landed.
    UseSyntheticFont([](int, int c, int r) { return c == 0 && r == 0; });
    ComputeTitleGradient();
    DrawTitleLines();
    EXPECT_EQ(FirstDrawn(93), 32);    // line 1, 23 characters
    EXPECT_EQ(FirstDrawn(357), 128);  // line 9, 17 characters
    EXPECT_EQ(Pixel(32, 93), titleGradient[93]);
    EXPECT_EQ(Pixel(31, 92), 0xFFFFFFu);
    EXPECT_EQ(Pixel(33, 94), 0x444444u);
    // Lines 4 and 8 are empty.
    for (int row : {191, 192, 193, 323, 324, 325}) EXPECT_EQ(FirstDrawn(row), -1) << row;
}

TEST_F(BigFont, SkippedCharacterShiftsTheRestOfItsLine) {
    UseSyntheticFont([](int, int c, int r) { return c == 0 && r == 0; });
    for (auto& line : titleLines) line.clear();
    titleLines[0] = "A[B~";  // placed as four characters, drawn as two
    ComputeTitleGradient();
    DrawTitleLines();
    const int x0 = 400 - 16 * 4;
    EXPECT_NE(Pixel(x0, 93), kSentinel);
    EXPECT_NE(Pixel(x0 + 32, 93), kSentinel);
    EXPECT_EQ(Pixel(x0 + 64, 93), kSentinel);
    EXPECT_EQ(Pixel(x0 + 96, 93), kSentinel);
}

TEST_F(BigFont, TitleGlyphLayersAndClipsAtTheSides) {
    UseSolidFont();
    ComputeTitleGradient();
    const int y = 200;
    DrawTitleGlyph(0, 300, y);
    EXPECT_EQ(Pixel(299, y - 1), 0xFFFFFFu);               // highlight up and left
    EXPECT_EQ(Pixel(332, y + 32), 0x444444u);              // shadow down and right
    EXPECT_EQ(Pixel(315, y + 10), titleGradient[y + 10]);  // the face over both
    EXPECT_EQ(Pixel(331, y + 31), titleGradient[y + 31]);

    // At the right edge the shadow must not spill into column 0 of the next row.
    FillSentinel();
    DrawTitleGlyph(0, 780, y);
    for (int r = 0; r <= 33; ++r) ASSERT_EQ(Pixel(0, y + r), kSentinel) << r;
    EXPECT_EQ(Pixel(799, y + 5), titleGradient[y + 5]);

    // At the left edge column 0 gets no face, only the highlight of column 1.
    FillSentinel();
    DrawTitleGlyph(0, -10, y);
    for (int r = 0; r < 31; ++r) ASSERT_EQ(Pixel(0, y + r - 1), 0xFFFFFFu) << r;
    EXPECT_EQ(Pixel(1, y + 5), titleGradient[y + 5]);

    // A start column without a whole glyph behind it draws nothing.
    FillSentinel();
    DrawTitleGlyph(kBigFontWidth - 16, 300, y);
    DrawTitleGlyph(-32, 300, y);
    EXPECT_EQ(FirstDrawn(y + 5), -1);
}

TEST_F(BigFont, BuiltInFontIsATwoLevelStripWithEveryGlyph) {
    const Blob mask = EmbeddedAsset(AssetId::ScrollerFontMask);
    const Blob pal = EmbeddedAsset(AssetId::ScrollerFontPalette);
    ASSERT_EQ(mask.size, 60416u);
    ASSERT_EQ(pal.size, 768u);
    for (std::size_t i = 0; i < mask.size; ++i) ASSERT_TRUE(mask.data[i] == 0 || mask.data[i] == 255) << i;
    EXPECT_EQ(bigFontPalette[0], 0x000000u);
    EXPECT_EQ(bigFontPalette[255], 0xFFFFFFu);
    for (int g = 0; g < 59; ++g) {
        int set = 0;
        for (int c = 0; c < 32; ++c)
            for (int r = 0; r < 32; ++r) set += BigFontPixelSet(g * 32 + c, r);
        if (g == 0) EXPECT_EQ(set, 0) << "the space is blank";
        else EXPECT_GT(set, 20) << "glyph of code " << 32 + g;
    }
}

// The start-up colour and skin tables against hand-worked values.
#include <gtest/gtest.h>

#include <cstdint>

#include "content/assets.h"
#include "magazine/colour_tables.h"

namespace {
// Compares the built colour tables with worked values or with the embedded assets they come from.
// BuildTextColours must run before colourVariantTable is read, which the fixture sees to, and
// BuildSkinTables before the skin arrays. The variant table holds one run of kColourVariants
// colours per palette entry, and variants count from 1, hence the v - 1. VariantColour is also
// tested directly, without any asset.
std::uint32_t Table(int p, int v) { return colourVariantTable[p * kColourVariants + (v - 1)]; }

class TextColours : public ::testing::Test {
protected:
    void SetUp() override {
        // 768 bytes are 256 entries of 3 bytes. A fatal failure here makes GoogleTest skip the
        // test body, so a missing palette is reported once and not as a wrong colour in every
        // test.
        ASSERT_EQ(EmbeddedAsset(AssetId::TextFontPalette).size, 768u) << "text font palette not embedded";
        BuildTextColours();
    }
};

TEST_F(TextColours, BrightestEntryAcrossAllThirtyVariants) {
    // Variants come in groups of three: full, two thirds and half brightness. Green 0xFE is 254
    // and gives 254, 169 and 127, with fractions dropped.
    const std::uint32_t expected[30] = {0xFCFEFC, 0xA8A9A8, 0x7E7F7E, 0xFC0000, 0xA80000, 0x7E0000, 0x00FE00, 0x00A900,
                                        0x007F00, 0x0000FC, 0x0000A8, 0x00007E, 0xFCFE00, 0xA8A900, 0x7E7F00, 0x00FEFC,
                                        0x00A9A8, 0x007F7E, 0xFC00FC, 0xA800A8, 0x7E007E, 0xFCB24C, 0xA87632, 0x7E5926,
                                        0x4CB2FC, 0x3276A8, 0x26597E, 0xB0FEB0, 0x76A976, 0x587F58};
    for (int v = 1; v <= 30; ++v) EXPECT_EQ(Table(6, v), expected[v - 1]) << "variant " << v;
}

TEST_F(TextColours, MidGreyInTheTintedVariants) {
    // Dimming comes first and drops fractions, then the tint rounds to nearest. In variant 24
    // green 130 is halved to 65, and 65 times 0.7 is 45.5, which goes down to 45 (0x2D).
    const std::uint32_t expected[9] = {0x845B28, 0x583C1A, 0x422D14, 0x285B84, 0x1A3C58,
                                       0x142D42, 0x5C825C, 0x3E563E, 0x2E412E};
    for (int v = 22; v <= 30; ++v) EXPECT_EQ(Table(1, v), expected[v - 22]) << "variant " << v;
}

TEST_F(TextColours, MagentaEntryKeepsOnlyItsOwnChannels) {
    // The entry's green is 2 rather than 0, so the pure green variant is almost black but not
    // quite.
    EXPECT_EQ(Table(2, 7), 0x000200u);
    EXPECT_EQ(Table(2, 28), 0xB002B0u);
}

TEST_F(TextColours, BackgroundAndBlackVariantStayBlack) {
    for (int v = 1; v <= kColourVariants; ++v) EXPECT_EQ(Table(0, v), 0u) << "variant " << v;
    for (int p = 0; p < 256; ++p) EXPECT_EQ(Table(p, 31), 0u) << "entry " << p;
}

TEST_F(TextColours, RebuildGivesTheSameTable) {
    const std::uint32_t before = Table(6, 22);
    // SetUp has already built the table once, so this second build would expose any result that
    // depended on the earlier contents.
    BuildTextColours();
    EXPECT_EQ(Table(6, 22), before);
    EXPECT_EQ(Table(6, 31), 0u);
}

TEST_F(TextColours, GlyphSourceIsTheStripWidened) {
    const Blob strip = EmbeddedAsset(AssetId::TextFontStrip);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kGlyphStripWidth * kGlyphStripHeight); ++i) {
        // Entries past the end of the strip, or all of them if there is no strip, must be zero.
        const std::int32_t want = (strip.data != nullptr && i < strip.size) ? strip.data[i] : 0;
        ASSERT_EQ(glyphSourceImage[i], want) << "byte " << i;
    }
}

TEST(VariantColour, ChannelRounding) {
    struct Case {
        std::uint32_t entry;
        int variant;
        std::uint32_t expected;
    };
    const Case cases[] = {
        // 255 in the three brightness steps.
        {0xFFFFFF, 1, 0xFFFFFF},
        {0xFFFFFF, 2, 0xAAAAAA},
        {0xFFFFFF, 3, 0x7F7F7F},
        // 5 times 0.7 is 3 and times 0.3 is 1 (halves go down); 15 gives 10 and 4.
        {0x050505, 22, 0x050301},
        {0x050505, 25, 0x010305},
        {0x0F0F0F, 22, 0x0F0A04},
        // 190 times 0.7 is 133, after dimming in the third step as well.
        {0xBEBEBE, 28, 0x85BE85},
        {0xBEBEBE, 30, 0x425F42},
        // Each primary group keeps its own channels only.
        {0x102030, 4, 0x100000},
        {0x102030, 8, 0x001500},
        {0x102030, 12, 0x000018},
        {0x102030, 13, 0x102000},
        {0x102030, 16, 0x002030},
        {0x102030, 19, 0x100030},
        // Outside 1..30 nothing is drawn in colour.
        {0xFFFFFF, 31, 0},
        {0xFFFFFF, 0, 0},
        {0xFFFFFF, 32, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VariantColour(c.entry, c.variant), c.expected)
            << std::hex << "entry 0x" << c.entry << std::dec << " variant " << c.variant;
    }
}

TEST(SkinTables, PalettesAndImagesFollowTheirAssets) {
    BuildSkinTables();
    const AssetId palettes[2] = {AssetId::GrungeSkinPalette, AssetId::CarbonSkinPalette};
    const AssetId images[2] = {AssetId::GrungeSkinImage, AssetId::CarbonSkinImage};
    for (int s = 0; s < 2; ++s) {
        const Blob pal = EmbeddedAsset(palettes[s]);
        for (int i = 0; i < 256; ++i) {
            std::uint32_t want = 0;
            // An entry counts only if all three of its bytes are present: with 8 bytes, entry 1
            // ends at byte 6 and is read, while entry 2 would need 9 and must be 0.
            if (pal.data != nullptr && 3u * i + 3 <= pal.size) {
                // Packs the bytes with the first one highest, so 0x12, 0x34, 0x56 becomes
                // 0x123456.
                want = pal.data[3 * i] * 65536u + pal.data[3 * i + 1] * 256u + pal.data[3 * i + 2];
            }
            ASSERT_EQ(skinPalette[s][i], want) << "skin " << s + 1 << " entry " << i;
        }
        const Blob img = EmbeddedAsset(images[s]);
        for (std::size_t i = 0; i < kFramePixels; ++i) {
            // The image keeps palette indices, one byte per pixel widened to 32 bits; pixels
            // beyond a short image are index 0.
            const std::int32_t want = (img.data != nullptr && i < img.size) ? img.data[i] : 0;
            ASSERT_EQ(skinIndexImage[s][i], want) << "skin " << s + 1 << " pixel " << i;
        }
    }
}
}  // namespace

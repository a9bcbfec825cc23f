// The text font strip and palette: form, layout, joins, and that the generator re-creates them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/assets.h"

namespace {
// Measures the embedded font strip cell by cell, one palette index per byte. The fixture loads the
// strip before each of its tests, and At() turns face, code and cell position into a byte. On()
// reduces that byte to inked or empty and Ink() counts a cell, so the glyph checks rest on one
// layout formula. The palette has its own test outside the fixture, and the last test runs the
// generator and compares its files byte for byte with those in the source tree.
constexpr int kW = 2048, kH = 28;
// Each face takes 14 rows, 12 of glyph and 2 empty, so the second starts at row 14 and both fill
// the 28.
constexpr int kFaceTop[2] = {0, 14};

std::vector<unsigned char> ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TextFont : public ::testing::Test {
protected:
    void SetUp() override {
        strip = EmbeddedAsset(AssetId::TextFontStrip);
        // 2048 * 28 bytes. A fatal failure here keeps the test body from running, so At() can
        // index without a bounds check.
        ASSERT_EQ(strip.size, 57344u);
    }
    // Pixel (x, y) of code k's cell in face 0 (bold) or 1 (light).
    int At(int face, int code, int x, int y) const {
        // Cells are 9 wide, start at code 32 and follow one empty column. For 'A' (65) in the
        // light face, pixel (0, 0) is byte 14 * 2048 + 1 + 9 * 33 = 28970.
        return strip.data[(kFaceTop[face] + y) * kW + 1 + 9 * (code - 32) + x];
    }
    bool On(int face, int code, int x, int y) const { return At(face, code, x, y) != 0; }
    int Ink(int face, int code) const {
        int sum = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 9; ++x) sum += On(face, code, x, y);
        return sum;
    }
    Blob strip{};
};

TEST(TextFontPalette, FirstTwelveEntriesAreTheFontGreys) {
    const Blob pal = EmbeddedAsset(AssetId::TextFontPalette);
    ASSERT_EQ(pal.size, 768u);
    const std::uint32_t expected[12] = {0x000000, 0x848284, 0xFC02FC, 0xC4C2C4, 0x444244, 0xBCBEBC,
                                        0xFCFEFC, 0x646244, 0x1C1E1C, 0x848684, 0xD4D2D4, 0x545254};
    for (int i = 0; i < 12; ++i) {
        // Joins three bytes into 0xRRGGBB: 132, 130, 132 gives 0x848284, entry 1.
        const std::uint32_t got = pal.data[3 * i] * 65536u + pal.data[3 * i + 1] * 256u + pal.data[3 * i + 2];
        EXPECT_EQ(got, expected[i]) << "entry " << i;
    }
}

TEST_F(TextFont, ValuesAreFontGreysAndNeverMagenta) {
    for (std::size_t i = 0; i < strip.size; ++i) {
        ASSERT_LE(strip.data[i], 11) << "byte " << i;
        // Entry 2 is the magenta 0xFC02FC in the palette test's table, the one colour among the
        // twelve that no pixel may use.
        ASSERT_NE(strip.data[i], 2) << "byte " << i;
    }
}

TEST_F(TextFont, SpacerRowsAndColumnsStayEmpty) {
    for (int x = 0; x < kW; ++x) {
        for (int y : {12, 13, 26, 27}) ASSERT_EQ(strip.data[y * kW + x], 0) << "row " << y << " column " << x;
    }
    for (int y = 0; y < kH; ++y) {
        ASSERT_EQ(strip.data[y * kW], 0) << "column 0, row " << y;
        // The cell of code 255 starts at 1 + 9 * 223 = 2008 and ends at 2016, so 2017 is the first
        // column past the glyphs.
        for (int x = 2017; x < kW; ++x) ASSERT_EQ(strip.data[y * kW + x], 0) << "column " << x << ", row " << y;
    }
}

TEST_F(TextFont, EveryPrintableCodeHasAGlyphInBothFaces) {
    for (int face = 0; face < 2; ++face) {
        EXPECT_EQ(Ink(face, 32), 0) << "space, face " << face + 1;
        EXPECT_EQ(Ink(face, 255), 0) << "no-break space, face " << face + 1;
        // Leaves out 32 and 255, the two codes that must be blank.
        for (int code = 33; code < 255; ++code)
            EXPECT_GT(Ink(face, code), 0) << "code " << code << ", face " << face + 1;
    }
}

TEST_F(TextFont, BoldLettersCarryMoreInkThanLightOnes) {
    for (int code = 'A'; code <= 'z'; ++code) {
        // Skips the six punctuation codes between 'Z' and 'a'.
        if (code > 'Z' && code < 'a') continue;
        EXPECT_GT(Ink(0, code), Ink(1, code)) << static_cast<char>(code);
    }
}

// Arm weights (up, down, left, right; 0 none, 1 single, 2 double) of the line characters.
struct Arms {
    int code, up, down, left, right;
};
// The weights index the edge patterns in the test below. 0xB5, for instance, has single arms up
// and down, a double arm left and nothing on the right.
const Arms kBoxArms[] = {
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0}, {0xB7, 0, 2, 1, 0},
    {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0},
    {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1},
    {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
    {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2}, {0xCB, 0, 2, 2, 2},
    {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2}, {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1},
    {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1}, {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2},
    {0xD6, 0, 2, 0, 1}, {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
};

// Lines meet their neighbours when every edge shows the same pixels as the straight line of its
// weight: a right arm ends exactly where the next cell's left arm begins, in both faces.
TEST_F(TextFont, LineCharactersMeetAtEveryCellEdge) {
    for (int face = 0; face < 2; ++face) {
        // Writes a column as twelve characters of ink or no ink, so a failure prints the shape;
        // differences of grey do not count.
        auto column = [&](int code, int x) {
            std::string s;
            for (int y = 0; y < 12; ++y) s += On(face, code, x, y) ? '#' : '.';
            return s;
        };
        auto row = [&](int code, int y) {
            std::string s;
            for (int x = 0; x < 9; ++x) s += On(face, code, x, y) ? '#' : '.';
            return s;
        };
        // Indexed by arm weight. The patterns come from the font's own straight lines, 0xC4 and
        // 0xCD across, 0xB3 and 0xBA down, so the test holds no fixed pixel positions.
        const std::string hEdge[3] = {std::string(12, '.'), column(0xC4, 0), column(0xCD, 0)};
        const std::string vEdge[3] = {std::string(9, '.'), row(0xB3, 0), row(0xBA, 0)};
        // If two weights looked the same, the comparisons below could not tell a wrong arm from a
        // right one.
        ASSERT_NE(hEdge[1], hEdge[0]);
        ASSERT_NE(hEdge[2], hEdge[1]);
        ASSERT_NE(vEdge[2], vEdge[1]);
        // For 0xDA (0, 1, 0, 1) the top row and left column must be empty, the bottom row must
        // match 0xB3 and the right column must match 0xC4.
        for (const Arms& a : kBoxArms) {
            SCOPED_TRACE("code " + std::to_string(a.code) + ", face " + std::to_string(face + 1));
            EXPECT_EQ(column(a.code, 0), hEdge[a.left]);
            EXPECT_EQ(column(a.code, 8), hEdge[a.right]);
            EXPECT_EQ(row(a.code, 0), vEdge[a.up]);
            EXPECT_EQ(row(a.code, 11), vEdge[a.down]);
        }
    }
}

TEST_F(TextFont, BlocksTileTheCellExactly) {
    for (int face = 0; face < 2; ++face) {
        // 9 * 12 pixels, the whole cell.
        EXPECT_EQ(Ink(face, 0xDB), 108);
        // The two codes of a pair are complements: each pixel is inked in exactly one of them, so
        // the halves neither overlap nor leave a gap.
        for (const auto& [a, b] : {std::pair{0xDC, 0xDF}, std::pair{0xDD, 0xDE}}) {
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 9; ++x)
                    EXPECT_NE(On(face, a, x, y), On(face, b, x, y))
                        << "codes " << a << "/" << b << " at " << x << "," << y << ", face " << face + 1;
        }
    }
}

// A run of shade characters shows no seam: the pixel pairs across the cell's right and bottom
// edges also occur inside the cell.
TEST_F(TextFont, ShadesContinueAcrossCellEdges) {
    for (int face = 0; face < 2; ++face)
        for (int code : {0xB0, 0xB1, 0xB2}) {
            // Compares palette indexes instead of ink, because a shade inks its whole cell and its
            // pattern lies only in the greys.
            auto colPair = [&](int x0, int x1) {
                std::string s;
                for (int y = 0; y < 12; ++y)
                    s += std::to_string(At(face, code, x0, y)) + ":" + std::to_string(At(face, code, x1, y)) + " ";
                return s;
            };
            auto rowPair = [&](int y0, int y1) {
                std::string s;
                for (int x = 0; x < 9; ++x)
                    s += std::to_string(At(face, code, x, y0)) + ":" + std::to_string(At(face, code, x, y1)) + " ";
                return s;
            };
            bool colFound = false, rowFound = false;
            // Column 8 beside column 0 is what the eye sees where two equal cells touch; one of
            // the eight neighbouring pairs inside the cell must look the same.
            for (int x = 0; x < 8; ++x) colFound |= colPair(8, 0) == colPair(x, x + 1);
            // The same for cells stacked vertically: row 11 above row 0, against the eleven inner
            // pairs.
            for (int y = 0; y < 11; ++y) rowFound |= rowPair(11, 0) == rowPair(y, y + 1);
            EXPECT_TRUE(colFound) << "code " << code << ", face " << face + 1;
            EXPECT_TRUE(rowFound) << "code " << code << ", face " << face + 1;
            EXPECT_EQ(Ink(face, code), 108) << "code " << code;
        }
}

TEST(TextFontGenerator, RecreatesTheCommittedFiles) {
    const std::string fonts = "/usr/share/fonts/truetype/dejavu/";
    if (!std::filesystem::exists("/usr/include/freetype2/ft2build.h") ||
        !std::filesystem::exists(fonts + "DejaVuSansMono.ttf") ||
        !std::filesystem::exists(fonts + "DejaVuSansMono-Bold.ttf") ||
        std::system("command -v g++ >/dev/null 2>&1 && command -v pkg-config >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the font generator needs g++, pkg-config, libfreetype-dev and fonts-dejavu-core";
    }
    const std::string out = std::string(VQM_BINARY_DIR) + "/textfont-check";
    // Clears the output of an earlier run, which could otherwise pass for freshly made files.
    std::filesystem::remove_all(out);
    const std::string cmd = std::string("bash ") + VQM_SOURCE_DIR + "/tools/art/font/make.sh " + out;
    // Fatal, since without a successful run there is nothing to compare.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char* name : {"textfont.img", "textfont.pal"}) {
        const auto made = ReadFile(out + "/" + name);
        // Two unreadable files would both come back empty and compare equal, so the committed one
        // must have content.
        const auto committed = ReadFile(std::string(VQM_SOURCE_DIR) + "/content/data/art/" + name);
        EXPECT_FALSE(committed.empty()) << name;
        EXPECT_TRUE(made == committed) << name << " differs from what the generator makes";
    }
}
}  // namespace

#pragma once
// Shared set-up for the magazine screen tests: the program's start-up state, fixture glyphs and
// colours written into the colour tables, fixture chapters written into the ChapterView, and the
// program's own magazine frame, presented on the null display.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "content/assets.h"
#include "content/chapter_view.h"
#include "content/program_state.h"
#include "display/display.h"
#include "display/frame.h"
#include "display/input.h"
#include "display/null_display.h"
#include "display/runtime.h"
#include "magazine/magazine.h"

namespace magtest {

inline constexpr std::uint32_t kBackground = 0x123456;

// Fixture colour: distinct for every (index, variant); index 0 and variant 31 black as in the real table.
inline std::uint32_t FixtureColour(int p, int v) {
    if (p == 0 || v == 31) return 0;
    return static_cast<std::uint32_t>((p << 16) | (v << 8) | 0x01);
}

// Fixture glyph of `code` in `face`: index at (gx, gy), 0 where the glyph has a gap.
inline int FixtureGlyphPixel(int code, int gx, int gy) {
    if (code == ' ') return 0;
    return ((gx + gy + code) % 3 == 0) ? 0 : 1 + (gx + 2 * gy + code) % 11;
}

class MagazineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(savedGlyphs_.data(), glyphSourceImage, sizeof glyphSourceImage);
        std::memcpy(savedColours_.data(), colourVariantTable, sizeof colourVariantTable);
        UseVirtualClock(true);
        ResetInput();
        BuildStartUpState();
        WriteFixtureFont();
        ClearChapter(0);
        FillFrame(kBackground);
        // Frames and wipes present: count them on the null display.
        SelectDisplayBackend(&NullDisplayBackend());
        ConfigureNullDisplay({}, NullDisplayOptions{});
        ASSERT_EQ(DisplayOpen("test", 800, 600), 1);
        magazineFrames = 0;
    }
    void TearDown() override {
        DisplayClose();
        std::memcpy(glyphSourceImage, savedGlyphs_.data(), sizeof glyphSourceImage);
        std::memcpy(colourVariantTable, savedColours_.data(), sizeof colourVariantTable);
        UseVirtualClock(false);
    }

    static void WriteFixtureFont() {
        std::memset(glyphSourceImage, 0, sizeof glyphSourceImage);
        for (int code = 32; code <= 255; ++code) {
            const int col = 9 * (code - 32) + 1;
            for (int face = 0; face < 2; ++face)
                for (int gy = 0; gy < 12; ++gy)
                    for (int gx = 0; gx < 9; ++gx)
                        glyphSourceImage[(face * 14 + gy) * kGlyphStripWidth + col + gx] =
                            FixtureGlyphPixel(code, gx, gy);
        }
        for (int p = 0; p < 256; ++p)
            for (int v = 1; v <= 31; ++v) colourVariantTable[p * 31 + v - 1] = FixtureColour(p, v);
    }

    static void FillFrame(std::uint32_t colour) {
        for (int i = 0; i <= kFramePixels; ++i) frameBuffer[i] = colour;
    }
    static std::uint32_t Pixel(int x, int y) { return frameBuffer[y * kFrameWidth + x]; }

    // An empty chapter of `lines` lines, scrolled to the top.
    static void ClearChapter(int lines) {
        for (int l = 0; l < kViewLines; ++l) {
            std::memset(chapterView.chars[l], kEmptyCell, kViewColumns);
            std::memset(chapterView.colour[l], 1, kViewColumns);
            std::memset(chapterView.font[l], 0, kViewColumns);
            chapterView.kind[l].clear();
        }
        chapterView.lineCount = lines;
        chapterView.topLine = 0;
        chapterView.scrollOffset = 0;
    }
    // Line `line` shows `text` from column 1 on, in one face and variant.
    static void SetLine(int line, const std::string& text, const std::string& kind, int face = 1, int variant = 1) {
        for (std::size_t i = 0; i < text.size() && i + 1 < kViewColumns; ++i) {
            chapterView.chars[line][i + 1] = static_cast<std::uint8_t>(text[i]);
            chapterView.font[line][i + 1] = static_cast<std::uint8_t>(face);
            chapterView.colour[line][i + 1] = static_cast<std::uint8_t>(variant);
        }
        chapterView.kind[line] = kind;
    }

    // The pointer moves (and the button changes) between frames, as the event pump would.
    static void Mouse(int x, int y, bool down) {
        InputMouseMove(x, y);
        InputMouseButton(down);
    }

    // One magazine frame, as the program's loop runs it.
    static void Frame() {
        RunMagazineFrame();
        ++magazineFrames;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames presented besides the magazine frames themselves: the wipes'.
    static long WipeFramesPresented() { return NullDisplayFramesPresented() - magazineFrames; }

    static inline long magazineFrames = 0;

private:
    std::vector<std::int32_t> savedGlyphs_ = std::vector<std::int32_t>(kGlyphStripWidth * kGlyphStripHeight);
    std::vector<std::uint32_t> savedColours_ = std::vector<std::uint32_t>(256 * kColourVariants);
};

}  // namespace magtest

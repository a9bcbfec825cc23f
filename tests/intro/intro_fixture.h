#pragma once
// Shared set-up for the intro tests: a frame filled with a sentinel colour, the intro state put back
// to start-up values, and, where a test needs exact geometry, a synthetic font in place of the real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "content/program_state.h"
#include "display/frame.h"
#include "display/runtime.h"
#include "intro/intro.h"

inline constexpr std::uint32_t kSentinel = 0x123456;

inline void FillSentinel() { std::fill(frameBuffer, frameBuffer + kFramePixels + 1, kSentinel); }
inline std::uint32_t Pixel(int x, int y) { return frameBuffer[y * kFrameWidth + x]; }

class IntroTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        BuildIntroTexts();
        PrepareIntro();
        FillSentinel();
    }
    void TearDown() override {
        UseVirtualClock(false);
        PrepareBigFont();  // the real font again for whoever runs next
    }

    // Every glyph g gets the pixels where set(g, column, row) holds; palette entry 255 white.
    template <typename F>
    void UseSyntheticFont(F set) {
        std::fill(std::begin(bigFontMask), std::end(bigFontMask), 0);
        std::fill(std::begin(bigFontPalette), std::end(bigFontPalette), 0u);
        bigFontPalette[255] = 0xFFFFFF;
        for (int g = 0; g < 59; ++g)
            for (int r = 0; r < 32; ++r)
                for (int c = 0; c < 32; ++c)
                    if (set(g, c, r)) bigFontMask[r * kBigFontWidth + g * 32 + c] = 255;
        RebuildBigFontBits();
    }
    void UseSolidFont() {
        UseSyntheticFont([](int, int, int) { return true; });
    }
};

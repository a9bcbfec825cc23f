#pragma once
// The sine-wave scroller across the intro and its fading mirror image near the bottom edge.
#include <cstdint>
#include <string>

#include "intro/big_font.h"

inline constexpr int kWaveColumns = 801;
inline constexpr int kScrollerWindow = 28;  // characters drawn per frame

struct ScrollerState {
    int position;   // 1-based index of the first character on screen
    double offset;  // x of that character's glyph
};
extern ScrollerState scrollerState;
extern std::string scrollerMessage;
extern int waveTop[kWaveColumns];
extern int waveBottom[kWaveColumns];
extern std::uint32_t scrollGradient[kGradientRows];
extern std::uint32_t mirrorGradient[kGradientRows];

std::string AssembleScrollerMessage(const char* composer);
void ResetScroller();
void ComputeWaveTables();
void StepAndDrawScroller();
void DrawScrollText(const std::string& text, int x);
void DrawWaveGlyph(int u, int x);

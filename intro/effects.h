#pragma once
// The intro's effects, one level below intro.h: their tables and the
// single steps the frame is made of, open so that tests and benchmarks can drive them one by one.
#include <cstdint>
#include <string>

// --- Raster bars and starfield ---
inline constexpr int kStarCount = 300;
extern double starX[kStarCount];  // index i is star number i + 1
extern double starY[kStarCount];

void ClearStarTables();
int RasterBarTop(int k, bool upper);  // top row of bar pair k (1..7) at the current tickClock
void DrawRasterBars();
void UpdateStars();  // draws every star where it was, then moves it

// --- Big font and title lines ---
inline constexpr int kBigFontWidth = 1888;
inline constexpr int kBigFontHeight = 32;
inline constexpr int kBigFontPixels = kBigFontWidth * kBigFontHeight;
inline constexpr int kGradientRows = 631;
// Angle step per screen row of the title and scroller gradients.
inline constexpr double kGradientStep = 0.104766666666667 * 0.25;
inline constexpr int kTitleLineCount = 9;

extern std::int32_t bigFontMask[kBigFontPixels];
extern std::uint32_t bigFontPalette[256];
extern std::uint32_t titleGradient[kGradientRows];
extern std::string titleLines[kTitleLineCount];  // index k is line k + 1

void PrepareBigFont();
bool BigFontPixelSet(int u, int r);  // column u of the strip, row r
// The font as bits, rebuilt from the mask and the palette by PrepareBigFont (call RebuildBigFontBits
// again after changing either): per strip column, bit r for row r; per row, bit u % 32 of word u / 32
// for column u (one spare word at the end).
extern std::uint32_t bigFontColumnBits[kBigFontWidth];
extern std::uint32_t bigFontRowBits[kBigFontHeight][kBigFontWidth / 32 + 1];
void RebuildBigFontBits();
// Bit i set where start + i lies within lo..hi, for i = 0..31.
inline std::uint32_t BitsWithin(int start, int lo, int hi) {
    const int first = lo - start > 0 ? lo - start : 0;
    const int last = hi - start < 31 ? hi - start : 31;
    if (first > last) return 0;
    const std::uint32_t upTo = last == 31 ? 0xFFFFFFFFu : (1u << (last + 1)) - 1;
    return upTo & ~((1u << first) - 1);
}
int GlyphColumn(char c);             // the glyph's start column in the strip, or -1 when it has none
void ComputeTitleGradient();
void DrawTitleLines();
void DrawTitleGlyph(int u, int x, int y);

// --- Wave scroller ---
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

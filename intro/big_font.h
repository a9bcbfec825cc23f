#pragma once
// The 32x32 big font of the intro, its glyph selection, and the nine shaded title lines.
#include <cstdint>
#include <string>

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
int GlyphColumn(char c);  // the glyph's start column in the strip, or -1 when it has none
void ComputeTitleGradient();
void DrawTitleLines();
void DrawTitleGlyph(int u, int x, int y);

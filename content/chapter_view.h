#pragma once
// The chapter on screen, decoded per character, and the loader that fills it.
#include <cstdint>
#include <string>

inline constexpr int kViewLines = 5000;        // lines 0..4999
inline constexpr int kViewColumns = 81;        // columns 0..80; column 0 is always empty
inline constexpr std::uint8_t kEmptyCell = 0;  // chars value of a cell with no character

struct ChapterView {
    // Code page 437 code of the character, or kEmptyCell. A NUL in the text is never drawn
    // either (no glyph below 32), so it may share the empty mark.
    std::uint8_t chars[kViewLines][kViewColumns];
    std::uint8_t colour[kViewLines][kViewColumns];  // ColourVariant 1..31
    std::uint8_t font[kViewLines][kViewColumns];    // 1 bold, 2 light, other digits as read, 0 non-digit
    std::string kind[kViewLines];                   // LineKind text, copied unchanged
    int lineCount;
    int topLine;
    int scrollOffset;
};

extern ChapterView chapterView;  // the one instance

// Numeric value of a kind text, rounded to an integer; empty or non-numeric gives 0.
int LineKindValue(const std::string& kind);

// Fills chapterView from the ContentTable column of chapter c (1..20).
void LoadChapter(int c);

// The lineCount LoadChapter(c) gives, without loading: the line of the last end marker, or
// kViewLines - 1 when there is none.
int ChapterLineCount(int c);

#pragma once
// The issue text: four parallel tables [line 0..5000][chapter 0..20] of code page 437 strings.
#include <string_view>

inline constexpr int kContentLines = 5001;
inline constexpr int kContentChapters = 21;

struct ContentCell {
    std::string_view text;
    std::string_view colourCode;  // 80 colour letters
    std::string_view fontCode;    // 80 face digits
    std::string_view lineKind;    // decimal number as text
};

// Fills the table from the compiled-in issue text. Called once at start-up.
void BuildContentTable();

// Cell (line, chapter); an empty cell outside the table or where the content sets nothing.
ContentCell ContentAt(int line, int chapter);
// Rows of chapter c that the content fills, from line 0; every line below them is empty.
int ContentRows(int chapter);

// Puts count cells (lines 0..count-1; every later line empty) in place of chapter c's issue text.
// The views must stay valid while the table is read. For tests and tools; BuildContentTable()
// restores the issue.
void ReplaceChapterContent(int chapter, const ContentCell* cells, int count);

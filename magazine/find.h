#pragma once
// Find across the issue: every place a text occurs in the chapters of the menu, in menu order,
// then by line and column, without regard to case.
#include <string>
#include <string_view>
#include <vector>

struct FindHit {
    int chapter;  // 1..20
    int line;     // 0-based line of the chapter
    int column;   // 1..80, as in the chapter view
    int length;   // characters matched
};

// Every hit of `query` (code page bytes), replacing `hits`. An empty query finds nothing.
void FindAll(std::string_view query, std::vector<FindHit>* hits);

// The hit to go to from a reader at (chapter, line) who asks for the next (or, with `backward`,
// the previous) one: the first after that place in menu order, or around from the start (end).
// `current` is the hit last gone to, or -1; stepping from it moves one on or back. -1 when `hits`
// is empty.
int StepHit(const std::vector<FindHit>& hits, int current, int chapter, int line, bool backward);

// The find line over the ticker strip. `/` or Ctrl+F opens it; typed text fills it; Backspace
// takes a character back; Enter or F3 goes to the next hit and Shift with either to the one
// before, opening its chapter through the wipes when it is another; Escape closes the line.
// F3 and Shift+F3 also work with the line closed, on the last text searched.
bool FindLineOpen();
void HandleFindKeys();  // this frame's key and text events
void DrawFindLine();    // in place of the ticker while the line is open
void DrawFindHits();    // the hits on the page, over the text
void ResetFind();       // closed and empty, as at start-up

// For tests: the text in the line, the hits of the last search and the one gone to (-1 none).
const std::string& FindQuery();
const std::vector<FindHit>& FindHits();
int FindCurrentHit();

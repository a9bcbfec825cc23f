#pragma once
// Moving the page over the chapter: arrows, wheel, paging keys and the scrollbar, with their
// state besides the ChapterView's topLine and scrollOffset.

extern double wheelPrevious;   // the wheel counter at the previous frame
extern double wheelCurrent;    // and at this one
extern int scrollbarGlow;      // alpha 0..125 of the thumb's glow layer
extern int scrollbarDragging;  // 1 while the left button is held after it reached the bar

// Greatest top line of the open chapter: the page counts as full with 33 rows.
int MaxTopLine();

// A chapter of this many lines or fewer has no scrollbar and sits kShortChapterOffset rows lower
// from its second frame on.
inline constexpr int kShortChapterLines = 32;
inline constexpr int kShortChapterOffset = 5;

void ResetWheelReadings();  // both wheel readings, the glow and the drag back to 0

// In the magazine frame's order: arrows and wheel first, the thumb and the drag after the page,
// the paging keys after presenting.
void ScrollByKeys();
void ScrollByWheel();
void DrawScrollbarThumb();
void HandleScrollbarDrag();
void ScrollByPagingKeys();

#pragma once
// The program's own 11 × 11 mouse pointer, in a normal and a highlighted colouring.
#include <cstdint>

inline constexpr int kPointerSize = 11;

// 1 normal (grey-blue), 2 highlighted (gold). Set anew every frame: the buttons put it back to
// normal, then the buttons, the menu and the scrollbar raise it over what can be clicked (and
// the scrollbar lowers it again while it is held).
std::uint8_t PointerHighlight();
void SetPointerHighlight(std::uint8_t highlight);
// [0] normal, [1] highlighted; 0 is transparent.
extern std::uint32_t pointerImages[2][kPointerSize * kPointerSize];

void BuildPointer();  // reads the 121 pointer codes from the integer block
// The arrow chosen by the highlight with its top-left cell at (x, y); nothing unless all of it fits.
void DrawPointer(int x, int y);

#pragma once
// The program's own 11 × 11 mouse pointer, in a normal and a highlighted colouring.
#include <cstdint>

inline constexpr int kPointerSize = 11;

// 1 normal (grey-blue), 2 highlighted (gold); set anew every frame by the buttons, menu and scrollbar.
extern std::uint8_t pointerHighlight;
// [0] normal, [1] highlighted; 0 is transparent.
extern std::uint32_t pointerImages[2][kPointerSize * kPointerSize];

void BuildPointer();  // reads the 121 pointer codes from the integer block
// The arrow chosen by pointerHighlight with its top-left cell at (x, y); nothing unless all of it fits.
void DrawPointer(int x, int y);

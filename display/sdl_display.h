#pragma once
#include "display/display.h"

// The SDL2 backend. Full screen is a borderless desktop-sized window (no mode switch); a window
// on request. The frame is scaled crisply with its aspect kept, presented at the retrace, and F11
// or Alt+Enter switch between the two at any time.
const DisplayBackend& SdlDisplayBackend();

// Open in a window instead of full screen (the command line's --window); before DisplayOpen.
void SetSdlStartInWindow(bool on);

// The window's icon, square RGBA bytes row by row, `size` pixels a side; before DisplayOpen. The
// bytes must outlive the window.
void SetSdlWindowIcon(const unsigned char* rgba, int size);

#pragma once
#include "display/display.h"

// The SDL2 backend: a borderless desktop-sized window in full screen (no mode switch), the frame
// scaled crisply with its aspect kept, presentation at the vertical retrace.
const DisplayBackend& SdlDisplayBackend();

#pragma once
// Whether a window manager answers on the window's display.
#include <SDL.h>

// True where one may be running, false only where the X display has none: no client of the
// window-manager hints names its check window on the root. Other video drivers answer true.
bool SdlWindowManagerRuns(SDL_Window* window);

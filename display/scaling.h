#pragma once
// How the frame is scaled onto a screen or window of any size: aspect kept, centred, black
// around it, and as crisp as the size allows.
#include <vector>

enum class ScaleFilter { Nearest, Linear };

struct ScalePlan {
    int prescale;        // whole factor of a nearest-neighbour enlargement first; 1: none
    ScaleFilter filter;  // of the one copy into the letterbox rectangle
    int x, y, w, h;      // the letterbox rectangle, in screen pixels
};

// An exact whole factor is one nearest-neighbour copy. Any other size is enlarged by
// nearest-neighbour to the smallest whole factor at or above it, then smoothed down in one
// linear step, so that each pixel edge blends at most one screen pixel. Below 1× there is
// nothing to enlarge: one linear step.
ScalePlan PlanScaling(int screenWidth, int screenHeight, int frameWidth, int frameHeight);

struct WindowSize {
    int w, h;
};
// The window for a desktop's usable area: the largest whole multiple of the frame that fits,
// or, on a desktop smaller than the frame, the largest size of the frame's aspect that does.
WindowSize PlanWindowSize(int usableWidth, int usableHeight, int frameWidth, int frameHeight);

// One screen column (or row) of the sharp scaling made while converting: the frame column it
// shows, and how much of the next one is mixed in, 0 to 255 of 256.
struct SharpTap {
    int source;
    int weight;
};
// The taps of a letterbox side of `screenSize` pixels showing `frameSize` frame pixels, as the
// linear step down from the nearest-neighbour enlargement by `prescale` samples them: every
// screen pixel whose sample stays inside one frame pixel is that pixel.
std::vector<SharpTap> PlanSharpTaps(int screenSize, int frameSize, int prescale);

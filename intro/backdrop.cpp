#include "intro/backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "content/program_state.h"
#include "display/frame.h"
#include "display/runtime.h"

double starX[kStarCount];
double starY[kStarCount];

namespace {
struct StarLayer {
    double speed;
    std::uint32_t core;
    std::uint32_t rim;
};
// Stars 1-100, 101-200, 201-300: the later, faster layers are brighter and drawn on top.
constexpr StarLayer kLayers[3] = {
    {0.6, 0x222222, 0x111111},
    {1.2, 0x444444, 0x222222},
    {1.8, 0x999999, 0x444444},
};

void FillRow(int y, std::uint32_t colour) {
    if (y < 0 || y >= kFrameHeight) return;
    std::fill_n(frameBuffer + y * kFrameWidth, kFrameWidth, colour);
}

// 32 rows rising by `step` per row to the middle and falling back to 0 on the last row.
void DrawBar(int top, int step) {
    for (int r = 0; r < 32; ++r) {
        const int level = r <= 15 ? step * (r + 1) : step * (31 - r);
        FillRow(top + r, static_cast<std::uint32_t>(level));
    }
}

void DrawStar(int x, int y, std::uint32_t core, std::uint32_t rim) {
    std::uint32_t* p = frameBuffer + y * kFrameWidth + x;
    p[0] = core;
    p[1] = core;
    p[kFrameWidth] = core;
    p[kFrameWidth + 1] = core;
    p[2] = rim;
    p[kFrameWidth + 2] = rim;
    p[-1] = rim;
    p[kFrameWidth - 1] = rim;
    p[-kFrameWidth] = rim;
    p[-kFrameWidth + 1] = rim;
    p[2 * kFrameWidth] = rim;
    p[2 * kFrameWidth + 1] = rim;
}
}  // namespace

void ClearStarTables() {
    std::fill(std::begin(starX), std::end(starX), 0.0);
    std::fill(std::begin(starY), std::end(starY), 0.0);
}

void PlaceStars() {
    for (int i = 0; i < kStarCount; ++i) {
        starX[i] = Random01() * 800;
        starY[i] = Random01() * 470 + 22;
    }
}

void UpdateStars() {
    for (int i = 0; i < kStarCount; ++i) {
        const StarLayer& layer = kLayers[i / 100];
        // Drawn where it stood before this frame's move.
        const double fx = std::floor(starX[i]);
        const double fy = std::floor(starY[i]);
        starX[i] = starX[i] + layer.speed * frameStep;
        // The blob reaches one row up and two down; placement keeps stars well inside that.
        if (fx > 4 && fx < 796 && fy >= 1 && fy <= kFrameHeight - 3)
            DrawStar(static_cast<int>(fx), static_cast<int>(fy), layer.core, layer.rim);
        if (starX[i] > 800) starX[i] = starX[i] - 800;
    }
}

int RasterBarTop(int k, bool upper) {
    // Each pair trails the one before by 4 ticks; the lower bars swing against the upper ones.
    const double s = std::sin((4 * k + tickClock) * 3.14 / 90);
    return Nearest(upper ? 100 * s + 375 : -80 * s + 595);
}

void DrawRasterBars() {
    for (int k = 1; k <= 7; ++k) {
        DrawBar(RasterBarTop(k, true), 2 * k);
        DrawBar(RasterBarTop(k, false), k);
    }
}

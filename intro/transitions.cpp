#include "intro/transitions.h"

#include <cmath>
#include <cstdint>

#include "display/display.h"
#include "display/frame.h"
#include "display/runtime.h"

namespace {
void FillRows(int first, int last, std::uint32_t colour) {
    if (first < 0) first = 0;
    if (last > kFrameHeight - 1) last = kFrameHeight - 1;
    for (int y = first; y <= last; ++y) {
        std::uint32_t* row = frameBuffer + y * kFrameWidth;
        for (int x = 0; x < kFrameWidth; ++x) row[x] = colour;
    }
}

std::uint32_t RandomChannel() { return static_cast<std::uint32_t>(Nearest(Random01() * 255.0)); }
}  // namespace

void NoiseBands(int h) {
    if (h < 1) h = 1;  // a zero height would never leave the band loop
    const double deadline = CurrentTime() + 0.5;
    // At least one picture, unless a close request came: then the program is on its way out.
    while (!DisplayCloseRequested()) {
        for (int y = 0; y <= 599; y += h) {
            const std::uint32_t r = RandomChannel();
            const std::uint32_t g = RandomChannel();
            const std::uint32_t b = RandomChannel();
            FillRows(y, y + h - 1, r * 65536 + g * 256 + b);
        }
        DisplayUpdate(frameBuffer);
        SleepMs(1);
        if (CurrentTime() >= deadline) break;
    }
}

void IntroAfterPresent() {
    FillRows(0, 0, 0);
    for (int y = 1; y <= 50; ++y) FillRows(y, y, static_cast<std::uint32_t>(153 - 3 * y));
    FillRows(51, 599, 0);
}

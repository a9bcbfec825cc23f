#include "display/scaling.h"

#include <algorithm>
#include <cmath>

namespace {
// The largest rectangle of the frame's aspect that fits, in whole pixels.
WindowSize Fit(int width, int height, int frameWidth, int frameHeight) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const long long wide = static_cast<long long>(width) * frameHeight;
    const long long tall = static_cast<long long>(height) * frameWidth;
    if (wide <= tall) return {width, std::max(1, static_cast<int>(wide / frameWidth))};
    return {std::max(1, static_cast<int>(tall / frameHeight)), height};
}
}  // namespace

ScalePlan PlanScaling(int screenWidth, int screenHeight, int frameWidth, int frameHeight) {
    const WindowSize fit = Fit(screenWidth, screenHeight, frameWidth, frameHeight);
    ScalePlan plan = {1,
                      ScaleFilter::Linear,
                      (std::max(screenWidth, 1) - fit.w) / 2,
                      (std::max(screenHeight, 1) - fit.h) / 2,
                      fit.w,
                      fit.h};
    const int k = fit.w / frameWidth;
    if (fit.w == k * frameWidth && fit.h == k * frameHeight && k >= 1) {
        plan.filter = ScaleFilter::Nearest;
    } else if (fit.w > frameWidth) {
        // Whichever side limits the fit, it is the one whose scale is exact; w / frameWidth is
        // never above it, so its ceiling is the smallest whole factor at or above the scale.
        plan.prescale = (fit.w + frameWidth - 1) / frameWidth;
    }
    return plan;
}

WindowSize PlanWindowSize(int usableWidth, int usableHeight, int frameWidth, int frameHeight) {
    const int k = std::min(usableWidth / frameWidth, usableHeight / frameHeight);
    if (k >= 1) return {k * frameWidth, k * frameHeight};
    return Fit(usableWidth, usableHeight, frameWidth, frameHeight);
}

std::vector<SharpTap> PlanSharpTaps(int screenSize, int frameSize, int prescale) {
    std::vector<SharpTap> taps(static_cast<std::size_t>(std::max(screenSize, 0)));
    const int k = std::max(prescale, 1);
    const long long enlarged = static_cast<long long>(frameSize) * k;
    for (int s = 0; s < screenSize; ++s) {
        // The sample point in the enlargement's texels, from the screen pixel's centre.
        const double u = (s + 0.5) * static_cast<double>(enlarged) / screenSize - 0.5;
        const long long i = static_cast<long long>(std::floor(u));
        const int a = static_cast<int>(std::clamp<long long>(i, 0, enlarged - 1) / k);
        const int b = static_cast<int>(std::clamp<long long>(i + 1, 0, enlarged - 1) / k);
        const int weight = a == b ? 0 : static_cast<int>(std::lround((u - static_cast<double>(i)) * 256));
        // A mix that rounds to all of the next pixel is that pixel.
        taps[static_cast<std::size_t>(s)] = weight >= 256 ? SharpTap{b, 0} : SharpTap{a, weight};
    }
    return taps;
}

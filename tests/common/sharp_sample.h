#pragma once
// What the sharp scaling should show: the frame enlarged by nearest neighbour to the whole factor
// k, then sampled bilinearly at the centre of screen pixel (sx, sy) of a sw × sh letterbox. `mixed`
// tells whether the sample reaches into more than one frame pixel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

inline std::uint32_t SharpSample(const std::vector<std::uint32_t>& frame, int fw, int fh, int sw, int sh, int k,
                                 int sx, int sy, bool* mixed) {
    auto taps = [k](int s, int size, int frameSize, int* a, int* b, double* t) {
        const double u = (s + 0.5) * frameSize * k / size - 0.5;
        const int i = static_cast<int>(std::floor(u));
        *t = u - i;
        *a = std::clamp(i, 0, frameSize * k - 1) / k;
        *b = std::clamp(i + 1, 0, frameSize * k - 1) / k;
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    double tx = 0, ty = 0;
    taps(sx, sw, fw, &x0, &x1, &tx);
    taps(sy, sh, fh, &y0, &y1, &ty);
    *mixed = x0 != x1 || y0 != y1;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        auto c = [&](int x, int y) { return static_cast<double>((frame[y * fw + x] >> shift) & 0xFF); };
        const double top = c(x0, y0) + (c(x1, y0) - c(x0, y0)) * tx;
        const double bottom = c(x0, y1) + (c(x1, y1) - c(x0, y1)) * tx;
        out |= static_cast<std::uint32_t>(std::lround(top + (bottom - top) * ty)) << shift;
    }
    return out;
}

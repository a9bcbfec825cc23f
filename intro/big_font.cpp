// The 32x32 big font of the intro, its glyph selection, and the nine shaded title lines.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "content/assets.h"
#include "content/program_state.h"
#include "display/frame.h"
#include "intro/effects.h"

std::int32_t bigFontMask[kBigFontPixels];
std::uint32_t bigFontPalette[256];
std::uint32_t titleGradient[kGradientRows];
std::string titleLines[kTitleLineCount];

std::uint32_t bigFontColumnBits[kBigFontWidth];

namespace {
constexpr double kGradientStep = 0.104766666666667 * 0.25;

std::uint32_t Channel(double v) { return static_cast<std::uint32_t>(std::nearbyint(v)); }
}  // namespace

void PrepareBigFont() {
    // A missing or short asset leaves the rest of the font blank rather than reading past it.
    const Blob mask = EmbeddedAsset(AssetId::ScrollerFontMask);
    const std::size_t maskBytes = mask.data ? std::min<std::size_t>(mask.size, kBigFontPixels) : 0;
    for (std::size_t i = 0; i < kBigFontPixels; ++i) bigFontMask[i] = i < maskBytes ? mask.data[i] : 0;

    const Blob pal = EmbeddedAsset(AssetId::ScrollerFontPalette);
    const std::size_t palBytes = pal.data ? std::min<std::size_t>(pal.size, 768) : 0;
    for (std::size_t i = 0; i < 256; ++i) {
        std::uint32_t rgb[3] = {0, 0, 0};
        for (std::size_t k = 0; k < 3; ++k)
            if (3 * i + k < palBytes) rgb[k] = pal.data[3 * i + k];
        bigFontPalette[i] = rgb[0] * 65536 + rgb[1] * 256 + rgb[2];
    }
    RebuildBigFontColumnBits();
}

void RebuildBigFontColumnBits() {
    for (int u = 0; u < kBigFontWidth; ++u) {
        std::uint32_t bits = 0;
        for (int r = 0; r < kBigFontHeight; ++r)
            if (BigFontPixelSet(u, r)) bits |= 1u << r;
        bigFontColumnBits[u] = bits;
    }
}

bool BigFontPixelSet(int u, int r) {
    if (u < 0 || u >= kBigFontWidth || r < 0 || r >= kBigFontHeight) return false;
    const std::int32_t v = bigFontMask[r * kBigFontWidth + u];
    return v >= 0 && v <= 255 && bigFontPalette[v] != 0;
}

int GlyphColumn(char c) {
    int code = static_cast<unsigned char>(c);
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    const int start = (code - 32) * 32;
    return (start >= 0 && start < kBigFontWidth) ? start : -1;
}

void ComputeTitleGradient() {
    // The three channels are one wave shifted by 20 and 40 rows: one sine per row serves all three.
    double wave[kGradientRows + 40];
    for (int k = 0; k < kGradientRows + 40; ++k) wave[k] = std::sin((k + tickClock) * kGradientStep);
    for (int i = 0; i < kGradientRows; ++i) {
        const std::uint32_t red = Channel(90 * wave[i] + 125);
        const std::uint32_t green = Channel(90 * wave[i + 20] + 125);
        const std::uint32_t blue = Channel(90 * wave[i + 40] + 125);
        titleGradient[i] = red * 65536 + green * 256 + blue;
    }
}

void DrawTitleLines() {
    for (int k = 1; k <= kTitleLineCount; ++k) {
        const std::string& s = titleLines[k - 1];
        const int n = static_cast<int>(s.size());
        if (n == 0) continue;
        // Centred on the full length, even when some characters are skipped.
        int x = 400 - 16 * n;
        const int y = 33 * k + 60;
        for (char c : s) {
            const int u = GlyphColumn(c);
            if (u < 0) continue;
            DrawTitleGlyph(u, x, y);
            x += 32;
        }
    }
}

void DrawTitleGlyph(int u, int x, int y) {
    if (u < 0 || u + 32 > kBigFontWidth) return;
    const std::uint32_t shadowRows = RowsWithin(y + 1, kFrameHeight - 1);
    const std::uint32_t highlightRows = RowsWithin(y - 1, kFrameHeight - 1);
    const std::uint32_t faceRows = RowsWithin(y, kFrameHeight - 1);
    // Three passes over the whole glyph, so each layer lies over the one before.
    for (int c = 0; c < 32; ++c) {
        const int sx = x + c;
        if (sx <= 0 || sx + 1 >= kFrameWidth) continue;
        for (std::uint32_t m = bigFontColumnBits[u + c] & shadowRows; m; m &= m - 1)
            frameBuffer[(y + std::countr_zero(m) + 1) * kFrameWidth + sx + 1] = 0x444444;
    }
    for (int c = 0; c < 32; ++c) {
        const int sx = x + c;
        if (sx <= 0 || sx >= kFrameWidth) continue;
        for (std::uint32_t m = bigFontColumnBits[u + c] & highlightRows; m; m &= m - 1)
            frameBuffer[(y + std::countr_zero(m) - 1) * kFrameWidth + sx - 1] = 0xFFFFFF;
    }
    for (int c = 0; c < 32; ++c) {
        const int sx = x + c;
        if (sx <= 0 || sx >= kFrameWidth) continue;
        for (std::uint32_t m = bigFontColumnBits[u + c] & faceRows; m; m &= m - 1) {
            const int row = y + std::countr_zero(m);
            frameBuffer[row * kFrameWidth + sx] = titleGradient[row];
        }
    }
}

#include "intro/big_font.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "content/assets.h"
#include "content/program_state.h"
#include "display/frame.h"
#include "display/runtime.h"

std::int32_t bigFontMask[kBigFontPixels];
std::uint32_t bigFontPalette[256];
std::uint32_t titleGradient[kGradientRows];
std::string titleLines[kTitleLineCount];

std::uint32_t bigFontColumnBits[kBigFontWidth];
std::uint32_t bigFontRowBits[kBigFontHeight][kBigFontWidth / 32 + 1];

namespace {
std::uint32_t Channel(double v) { return static_cast<std::uint32_t>(Nearest(v)); }

// Paints `colour` where `bits` and `allowed` have bit c set, into frame pixels base + c; in runs,
// since a bold glyph row is a few solid strokes.
void PaintRow(int base, std::uint32_t bits, std::uint32_t allowed, std::uint32_t colour) {
    std::uint32_t m = bits & allowed;
    while (m) {
        const int first = std::countr_zero(m);
        const int length = std::countr_one(m >> first);
        std::fill_n(frameBuffer + base + first, length, colour);
        m = first + length >= 32 ? 0 : m & (~0u << (first + length));
    }
}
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
    RebuildBigFontBits();
}

void RebuildBigFontBits() {
    std::memset(bigFontRowBits, 0, sizeof bigFontRowBits);
    for (int u = 0; u < kBigFontWidth; ++u) {
        std::uint32_t bits = 0;
        for (int r = 0; r < kBigFontHeight; ++r)
            if (BigFontPixelSet(u, r)) {
                bits |= 1u << r;
                bigFontRowBits[r][u / 32] |= 1u << (u % 32);
            }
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
    // Columns 1..799 are drawn; a shadow in column 800 would wrap into the next row.
    const std::uint32_t columns = BitsWithin(x, 1, kFrameWidth - 1);
    const std::uint32_t shadowColumns = BitsWithin(x, 1, kFrameWidth - 2);
    const int word = u / 32, shift = u % 32;
    std::uint32_t glyphRow[kBigFontHeight];
    for (int r = 0; r < kBigFontHeight; ++r) {
        const std::uint32_t* bits = bigFontRowBits[r];
        glyphRow[r] = shift ? (bits[word] >> shift) | (bits[word + 1] << (32 - shift)) : bits[word];
    }
    // Three passes over the whole glyph, so each layer lies over the one before. Within a pass
    // every pixel lands on its own spot, so rows may go in any order: row by row keeps writes close.
    for (int r = 0; r < kBigFontHeight; ++r) {
        const int row = y + r + 1;
        if (row < 0 || row >= kFrameHeight) continue;
        PaintRow(row * kFrameWidth + x + 1, glyphRow[r], shadowColumns, 0x444444);
    }
    for (int r = 0; r < kBigFontHeight; ++r) {
        const int row = y + r - 1;
        if (row < 0 || row >= kFrameHeight) continue;
        PaintRow(row * kFrameWidth + x - 1, glyphRow[r], columns, 0xFFFFFF);
    }
    for (int r = 0; r < kBigFontHeight; ++r) {
        const int row = y + r;
        if (row < 0 || row >= kFrameHeight) continue;
        PaintRow(row * kFrameWidth + x, glyphRow[r], columns, titleGradient[row]);
    }
}

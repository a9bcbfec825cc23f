#include "magazine/page.h"

#include <algorithm>
#include <cmath>

#include "content/chapter_view.h"
#include "content/program_state.h"
#include "display/frame.h"
#include "magazine/colour_tables.h"
#include "magazine/magazine.h"

namespace {
struct RuleColours {
    std::uint32_t middle;
    std::uint32_t edge;
};
// Kinds 1..7: white, red, green, blue, yellow, cyan, magenta.
constexpr RuleColours kRuleColours[8] = {
    {0, 0},
    {0xFFFFFF, 0x888888}, {0xFF0000, 0x880000}, {0x00FF00, 0x008800}, {0x0000FF, 0x000088},
    {0xFFFF00, 0x888800}, {0x00FFFF, 0x008888}, {0xFF00FF, 0x880088},
};

constexpr int kGlyphWidth = 9;
constexpr int kGlyphHeight = 12;

int FaceBaseRow(int face) { return face == 1 ? 0 : 14; }

// Nearest integer, an exact half to the even neighbour (the default rounding mode).
int Nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

// Colours of palette index p for one variant sit 31 words apart; the mask keeps a stray strip
// value inside the table.
inline std::uint32_t CellColour(const std::uint32_t* variantColumn, std::int32_t p) {
    return variantColumn[(p & 0xFF) * kColourVariants];
}
}  // namespace

void BlendBox(int x, int y, int w, int h, int alpha, int red, int green, int blue) {
    int x0 = std::max(x, 0);
    int x1 = std::min(x + w, kFrameWidth - 1);
    int y0 = std::max(y, 0);
    int y1 = std::min(y + h, kFrameHeight - 1);
    if (x0 > x1 || y0 > y1) return;
    // Callers pass at most 125; the packed arithmetic below is only exact for 0..127.
    const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 127));
    const std::uint32_t colour = (static_cast<std::uint32_t>(red & 0xFF) << 16) |
                                 (static_cast<std::uint32_t>(green & 0xFF) << 8) |
                                 static_cast<std::uint32_t>(blue & 0xFF);
    const std::uint32_t na = 256 - a;
    const std::uint32_t srcRb = (colour & 0xFF00FF) * a;
    const std::uint32_t srcG = (colour & 0xFF00) * a;
    for (int row = y0; row <= y1; ++row) {
        std::uint32_t* __restrict dst = frameBuffer + row * kFrameWidth;
        for (int col = x0; col <= x1; ++col) {
            const std::uint32_t p = dst[col];
            const std::uint32_t rb = (srcRb + (p & 0xFF00FF) * na) & 0xFF00FF00u;
            const std::uint32_t g = (srcG + (p & 0xFF00) * na) & 0xFF0000u;
            dst[col] = (rb | g) >> 8;
        }
    }
}

void DrawRule(int y, int x, int width, int kind) {
    if (kind >= 1 && kind <= 7) {
        const int x0 = std::max(x, 0);
        const int x1 = std::min(x + width - 1, kFrameWidth - 1);
        for (int row = y - 1; row <= y + 1; ++row) {
            if (row < 0 || row >= kFrameHeight) continue;
            const std::uint32_t colour = row == y ? kRuleColours[kind].middle : kRuleColours[kind].edge;
            std::uint32_t* dst = frameBuffer + row * kFrameWidth;
            for (int col = x0; col <= x1; ++col) dst[col] = colour;
        }
        return;
    }
    if (kind != 8) return;
    const bool above = y - 1 >= 0 && y - 1 < kFrameHeight;
    const bool middle = y >= 0 && y < kFrameHeight;
    const bool below = y + 1 >= 0 && y + 1 < kFrameHeight;
    const int i0 = std::max(0, -x);
    const int i1 = std::min(width, kFrameWidth - 1 - x);
    for (int i = i0; i <= i1; ++i) {
        const double t = animationClock + i;
        // Both rows use the same three sines, scaled differently.
        const double sr = std::sin(0.01 * t);
        const double sg = std::sin(0.012 * t + 0.96);
        const double sb = std::sin(0.013 * t + 2.47);
        const std::uint32_t mid = static_cast<std::uint32_t>(Nearest(124 * sr + 125) * 65536 +
                                                             Nearest(124 * sg + 125) * 256 + Nearest(124 * sb + 125));
        const std::uint32_t edge = static_cast<std::uint32_t>(Nearest(64 * sr + 65) * 65536 +
                                                              Nearest(64 * sg + 65) * 256 + Nearest(64 * sb + 65));
        const int px = x + i;
        if (above) frameBuffer[(y - 1) * kFrameWidth + px] = edge;
        if (middle) frameBuffer[y * kFrameWidth + px] = mid;
        if (below) frameBuffer[(y + 1) * kFrameWidth + px] = edge;
    }
}

void DrawGlyph(std::uint8_t code, int x, int y, int clipLeft, int clipRight, int clipTop, int clipBottom,
               int face, int variant) {
    if (face != 1 && face != 2) return;
    if (variant < 1 || variant > kColourVariants) return;
    const int col = kGlyphWidth * (code - 32) + 1;
    if (!(col > 0 && col < kGlyphStripWidth)) return;  // no glyph below 32
    // The clip rectangle never reaches outside the frame.
    const int gx0 = std::max({0, clipLeft - x, -x});
    const int gx1 = std::min({kGlyphWidth - 1, clipRight - x, kFrameWidth - 1 - x});
    const int gy0 = std::max({0, clipTop - y, -y});
    const int gy1 = std::min({kGlyphHeight - 1, clipBottom - y, kFrameHeight - 1 - y});
    if (gx0 > gx1 || gy0 > gy1) return;
    const std::uint32_t* __restrict colours = colourVariantTable + (variant - 1);
    const int base = FaceBaseRow(face);
    for (int gy = gy0; gy <= gy1; ++gy) {
        const std::int32_t* __restrict src = glyphSourceImage + (base + gy) * kGlyphStripWidth + col;
        std::uint32_t* __restrict dst = frameBuffer + (y + gy) * kFrameWidth + x;
        for (int gx = gx0; gx <= gx1; ++gx) {
            const std::int32_t p = src[gx];
            if (p != 0) dst[gx] = CellColour(colours, p);
        }
    }
}

void DrawGlyphOpaque(std::uint8_t code, int x, int y, int face, int variant) {
    if (face != 1 && face != 2) return;
    if (variant < 1 || variant > kColourVariants) return;
    const int d = code - 32;
    if (!(d > 0 && d < kGlyphStripWidth)) return;  // the space leaves the background alone
    const int col = kGlyphWidth * d + 1;
    const int gy0 = std::max(0, kOpaqueClipTop - y);
    const int gy1 = std::min(kGlyphHeight - 1, kOpaqueClipBottom - y);
    // Only rows are clipped; the columns merely stay inside the frame.
    const int gx0 = std::max(0, -x);
    const int gx1 = std::min(kGlyphWidth - 1, kFrameWidth - 1 - x);
    if (gy0 > gy1 || gx0 > gx1) return;
    const std::uint32_t* __restrict colours = colourVariantTable + (variant - 1);
    const int base = FaceBaseRow(face);
    for (int gy = gy0; gy <= gy1; ++gy) {
        const std::int32_t* __restrict src = glyphSourceImage + (base + gy) * kGlyphStripWidth + col;
        std::uint32_t* __restrict dst = frameBuffer + (y + gy) * kFrameWidth + x;
        for (int gx = gx0; gx <= gx1; ++gx) dst[gx] = CellColour(colours, src[gx]);
    }
}

void DrawText(std::string_view text, int x, int y, int clipLeft, int clipRight, int clipTop, int clipBottom,
              int face, int variant) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int gx = x + kGlyphWidth * static_cast<int>(i);
        if (gx > clipRight) break;  // nothing further right can show
        DrawGlyph(static_cast<std::uint8_t>(text[i]), gx, y, clipLeft, clipRight, clipTop, clipBottom, face,
                  variant);
    }
}

void DrawPageDecorations(int top) {
    for (int r = 0; r < kPageRows; ++r) {
        const int ym = chapterView.scrollOffset + 181 + 12 * r;
        if (!(192 < ym && ym < 569)) continue;
        const int line = top + r;
        if (line < 0 || line >= kViewLines) continue;
        DrawRule(ym, 20, 750, LineKindValue(chapterView.kind[line]));
    }
}

void DrawPageText(int top) {
    const int clipBottom = activeSkin == 2 ? 570 : 569;
    const int lastLine = std::min(chapterView.lineCount, kViewLines);
    for (int r = 0; r < kPageRows; ++r) {
        const int line = top + r;
        if (line < 0 || line >= lastLine) continue;
        const int y = chapterView.scrollOffset + 175 + 12 * r;
        if (y + kGlyphHeight - 1 < kOpaqueClipTop || y > clipBottom) continue;  // wholly clipped
        const std::uint8_t* chars = chapterView.chars[line];
        const std::uint8_t* faces = chapterView.font[line];
        const std::uint8_t* variants = chapterView.colour[line];
        if (r > 0 && r < 31 && chapterView.kind[line] == "0") {
            for (int c = 0; c < kPageColumns; ++c) {
                if (chars[c] <= ' ') continue;
                DrawGlyphOpaque(chars[c], 23 + kGlyphWidth * c, y, faces[c], variants[c]);
            }
        } else {
            for (int c = 0; c < kPageColumns; ++c) {
                if (chars[c] < ' ') continue;
                DrawGlyph(chars[c], 23 + kGlyphWidth * c, y, 0, 800, kOpaqueClipTop, clipBottom, faces[c], variants[c]);
            }
        }
    }
}

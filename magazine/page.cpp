#include "magazine/page.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "content/chapter_view.h"
#include "display/frame.h"
#include "display/runtime.h"
#include "magazine/clock.h"
#include "magazine/colour_tables.h"

namespace {
struct RuleColours {
    std::uint32_t middle;
    std::uint32_t edge;
};
// Kinds 1..7: white, red, green, blue, yellow, cyan, magenta.
constexpr RuleColours kRuleColours[8] = {
    {0, 0},
    {0xFFFFFF, 0x888888},
    {0xFF0000, 0x880000},
    {0x00FF00, 0x008800},
    {0x0000FF, 0x000088},
    {0xFFFF00, 0x888800},
    {0x00FFFF, 0x008888},
    {0xFF00FF, 0x880088},
};

int FaceBaseRow(int face) { return face == 1 ? 0 : 14; }

// Colours of palette index p for one variant sit 31 words apart; the mask keeps a stray strip
// value inside the table.
inline std::uint32_t CellColour(const std::uint32_t* variantColumn, std::int32_t p) {
    return variantColumn[(p & 0xFF) * kColourVariants];
}

// Ink mask of a glyph row: bit gx set where the strip value is not 0.
[[gnu::always_inline]] inline unsigned InkMask(const std::int32_t* src, int gx0, int gx1) {
    unsigned m = 0;
#if defined(__SSE2__)
    if (gx0 == 0 && gx1 == kGlyphWidth - 1) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), zero);
        const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4)), zero);
        m = ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(a)) | (_mm_movemask_ps(_mm_castsi128_ps(b)) << 4)) &
            0xFF;
        return m | (src[8] != 0 ? 0x100u : 0u);
    }
#endif
    for (int gx = gx0; gx <= gx1; ++gx) m |= (src[gx] != 0 ? 1u : 0u) << gx;
    return m;
}

// One row of a glyph, columns gx0..gx1, visiting only its ink pixels.
[[gnu::always_inline]] inline void GlyphRow(const std::int32_t* __restrict src, std::uint32_t* __restrict dst,
                                            const std::uint32_t* __restrict colours, int gx0, int gx1) {
    for (unsigned m = InkMask(src, gx0, gx1); m != 0; m &= m - 1) {
        const int gx = __builtin_ctz(m);
        dst[gx] = CellColour(colours, src[gx]);
    }
}

// The rainbow's colours depend only on animationClock + i, so every rainbow rule of one frame
// shares them: they are worked out once per clock value.
struct RainbowColours {
    double clock = std::nan("");
    int count = 0;  // entries 0..count - 1 are valid for `clock`
    std::uint32_t middle[1024];
    std::uint32_t edge[1024];
};
RainbowColours rainbow;

// Round to nearest, an exact half to even, without a library call (valid far beyond 0..255).
inline int NearestFast(double v) {
    const double magic = 6755399441055744.0;  // 1.5 × 2^52: the sum keeps no fraction bits
    return static_cast<int>((v + magic) - magic);
}

// sin(f × t + phase) for t = clock + i, by angle addition on sin and cos of f × i from a table:
// three table reads per channel instead of a sine per pixel.
struct RainbowSines {
    static constexpr double kFrequency[3] = {0.01, 0.012, 0.013};
    static constexpr double kPhase[3] = {0, 0.96, 2.47};
    double sinStep[3][1024];
    double cosStep[3][1024];
    RainbowSines() {
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 1024; ++i) {
                sinStep[ch][i] = std::sin(kFrequency[ch] * i);
                cosStep[ch][i] = std::cos(kFrequency[ch] * i);
            }
    }
};
const RainbowSines& Sines() {
    static const RainbowSines sines;
    return sines;
}

// The rainbow pixel at t straight from the sines; for pixels past the table (a rule that starts
// far left of the frame).
void RainbowAt(double t, std::uint32_t* middle, std::uint32_t* edge) {
    // Both rows use the same three sines, scaled differently.
    const double sr = std::sin(0.01 * t);
    const double sg = std::sin(0.012 * t + 0.96);
    const double sb = std::sin(0.013 * t + 2.47);
    *middle = static_cast<std::uint32_t>(Nearest(124 * sr + 125) * 65536 + Nearest(124 * sg + 125) * 256 +
                                         Nearest(124 * sb + 125));
    *edge =
        static_cast<std::uint32_t>(Nearest(64 * sr + 65) * 65536 + Nearest(64 * sg + 65) * 256 + Nearest(64 * sb + 65));
}

// Colours of rainbow pixels 0..last at the current clock (last < 1024).
const RainbowColours& RainbowUpTo(int last) {
    if (!(rainbow.clock == animationClock)) {
        rainbow.clock = animationClock;
        rainbow.count = 0;
    }
    if (rainbow.count > last) return rainbow;
    const RainbowSines& s = Sines();
    double sinBase[3], cosBase[3];
    for (int ch = 0; ch < 3; ++ch) {
        const double a = RainbowSines::kFrequency[ch] * animationClock + RainbowSines::kPhase[ch];
        sinBase[ch] = std::sin(a);
        cosBase[ch] = std::cos(a);
    }
    for (int i = rainbow.count; i <= last; ++i) {
        // Both rows use the same three sines, scaled differently.
        int mid = 0, edge = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const double v = sinBase[ch] * s.cosStep[ch][i] + cosBase[ch] * s.sinStep[ch][i];
            mid = mid * 256 + NearestFast(124 * v + 125);
            edge = edge * 256 + NearestFast(64 * v + 65);
        }
        rainbow.middle[i] = static_cast<std::uint32_t>(mid);
        rainbow.edge[i] = static_cast<std::uint32_t>(edge);
    }
    rainbow.count = last + 1;
    return rainbow;
}

// A page draws up to 33 × 81 cells a frame from a few hundred distinct (face, code, variant)
// combinations: each is coloured once per page draw, through the same two table reads per pixel,
// and then copied. Colouring afresh on every draw keeps the page true to the tables as they are.
struct CellImage {
    std::uint32_t colour[kGlyphHeight][kGlyphWidth];
    std::uint16_t ink[kGlyphHeight];  // bit gx set where the strip value is not 0
    bool anyInk;
};
constexpr int kGlyphCodes = 224;  // 32..255
constexpr int kCellKeys = 2 * kGlyphCodes * kColourVariants;

struct CellCache {
    std::unique_ptr<CellImage[]> images;     // by key, filled on first use in a draw
    std::unique_ptr<std::uint32_t[]> stamp;  // the draw that filled each image
    std::uint32_t generation = 0;
};
CellCache cellCache;

void BeginPageCells() {
    CellCache& c = cellCache;
    if (!c.images) {
        c.images.reset(new CellImage[kCellKeys]);
        c.stamp.reset(new std::uint32_t[kCellKeys]());
    }
    if (++c.generation == 0) {
        std::memset(c.stamp.get(), 0, sizeof(std::uint32_t) * kCellKeys);
        c.generation = 1;
    }
}

// code 32..255, face 1..2, variant 1..31.
const CellImage& PageCell(int code, int face, int variant) {
    CellCache& c = cellCache;
    const int key = ((face - 1) * kGlyphCodes + (code - 32)) * kColourVariants + (variant - 1);
    CellImage& image = c.images[key];
    if (c.stamp[key] == c.generation) return image;
    c.stamp[key] = c.generation;
    const std::uint32_t* colours = colourVariantTable + (variant - 1);
    const int col = kGlyphWidth * (code - 32) + 1;
    const int base = FaceBaseRow(face);
    unsigned anyInk = 0;
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
        const std::int32_t* src = glyphSourceImage + (base + gy) * kGlyphStripWidth + col;
        for (int gx = 0; gx < kGlyphWidth; ++gx) image.colour[gy][gx] = CellColour(colours, src[gx]);
        image.ink[gy] = static_cast<std::uint16_t>(InkMask(src, 0, kGlyphWidth - 1));
        anyInk |= image.ink[gy];
    }
    image.anyInk = anyInk != 0;
    return image;
}

bool DrawableCell(int code, int face, int variant) {
    return code >= 32 && (face == 1 || face == 2) && variant >= 1 && variant <= kColourVariants;
}
}  // namespace

Canvas FrameCanvas() { return {frameBuffer, kFrameWidth, kFrameHeight}; }

void BlendBox(const Canvas& target, int x, int y, int w, int h, int alpha, int red, int green, int blue) {
    int x0 = std::max(x, 0);
    int x1 = std::min(x + w, target.width - 1);
    int y0 = std::max(y, 0);
    int y1 = std::min(y + h, target.height - 1);
    if (x0 > x1 || y0 > y1) return;
    // Callers pass at most 125; the packed arithmetic below is only exact for 0..127.
    const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 127));
    const std::uint32_t colour = (static_cast<std::uint32_t>(red & 0xFF) << 16) |
                                 (static_cast<std::uint32_t>(green & 0xFF) << 8) |
                                 static_cast<std::uint32_t>(blue & 0xFF);
    const std::uint32_t na = 256 - a;
    const std::uint32_t srcRb = (colour & 0xFF00FF) * a;
    const std::uint32_t srcG = (colour & 0xFF00) * a;
#if defined(__SSE2__)
    // The same packed arithmetic four pixels at a time: red and blue, and green, sit in
    // 16-bit lanes where neither product nor sum can reach the next lane.
    const __m128i naLanes = _mm_set1_epi16(static_cast<short>(na));
    const __m128i srcRbLanes = _mm_set1_epi32(static_cast<int>(srcRb));
    const __m128i srcGLanes = _mm_set1_epi32(static_cast<int>(((colour >> 8) & 0xFF) * a));
    const __m128i rbMask = _mm_set1_epi32(0x00FF00FF);
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    const __m128i greenMask = _mm_set1_epi32(0xFF00);
#endif
    for (int row = y0; row <= y1; ++row) {
        std::uint32_t* __restrict dst = target.pixels + row * target.width;
        int col = x0;
#if defined(__SSE2__)
        for (; col + 3 <= x1; col += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + col));
            const __m128i rb = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(p, rbMask), naLanes), srcRbLanes);
            const __m128i g =
                _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(p, 8), lowByte), naLanes), srcGLanes);
            const __m128i out = _mm_or_si128(_mm_srli_epi16(rb, 8), _mm_and_si128(g, greenMask));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + col), out);
        }
#endif
        for (; col <= x1; ++col) {
            const std::uint32_t p = dst[col];
            const std::uint32_t rb = (srcRb + (p & 0xFF00FF) * na) & 0xFF00FF00u;
            const std::uint32_t g = (srcG + (p & 0xFF00) * na) & 0xFF0000u;
            dst[col] = (rb | g) >> 8;
        }
    }
}

void DrawRule(const Canvas& target, int y, int x, int width, int kind) {
    const int w = target.width;
    const int h = target.height;
    if (kind >= 1 && kind <= 7) {
        const int x0 = std::max(x, 0);
        const int x1 = std::min(x + width - 1, w - 1);
        for (int row = y - 1; row <= y + 1; ++row) {
            if (row < 0 || row >= h) continue;
            const std::uint32_t colour = row == y ? kRuleColours[kind].middle : kRuleColours[kind].edge;
            std::uint32_t* dst = target.pixels + row * w;
            for (int col = x0; col <= x1; ++col) dst[col] = colour;
        }
        return;
    }
    if (kind != 8) return;
    const bool above = y - 1 >= 0 && y - 1 < h;
    const bool middle = y >= 0 && y < h;
    const bool below = y + 1 >= 0 && y + 1 < h;
    const int i0 = std::max(0, -x);
    const int i1 = std::min(width, w - 1 - x);
    if (i0 > i1) return;
    const int cached = std::min(i1, 1023);
    const RainbowColours& colours = RainbowUpTo(cached);
    for (int i = i0; i <= i1; ++i) {
        std::uint32_t mid, edge;
        if (i <= cached) {
            mid = colours.middle[i];
            edge = colours.edge[i];
        } else {
            RainbowAt(animationClock + i, &mid, &edge);
        }
        const int px = x + i;
        if (above) target.pixels[(y - 1) * w + px] = edge;
        if (middle) target.pixels[y * w + px] = mid;
        if (below) target.pixels[(y + 1) * w + px] = edge;
    }
}

void DrawGlyph(const Canvas& target, std::uint8_t code, int x, int y, int clipLeft, int clipRight, int clipTop,
               int clipBottom, int face, int variant) {
    if (face != 1 && face != 2) return;
    if (variant < 1 || variant > kColourVariants) return;
    const int col = kGlyphWidth * (code - 32) + 1;
    if (!(col > 0 && col < kGlyphStripWidth)) return;  // no glyph below 32
    // The clip rectangle never reaches outside the canvas.
    const int gx0 = std::max({0, clipLeft - x, -x});
    const int gx1 = std::min({kGlyphWidth - 1, clipRight - x, target.width - 1 - x});
    const int gy0 = std::max({0, clipTop - y, -y});
    const int gy1 = std::min({kGlyphHeight - 1, clipBottom - y, target.height - 1 - y});
    if (gx0 > gx1 || gy0 > gy1) return;
    const std::uint32_t* __restrict colours = colourVariantTable + (variant - 1);
    const int base = FaceBaseRow(face);
    for (int gy = gy0; gy <= gy1; ++gy) {
        const std::int32_t* __restrict src = glyphSourceImage + (base + gy) * kGlyphStripWidth + col;
        std::uint32_t* __restrict dst = target.pixels + (y + gy) * target.width + x;
        GlyphRow(src, dst, colours, gx0, gx1);
    }
}

void DrawText(const Canvas& target, std::string_view text, int x, int y, int clipLeft, int clipRight, int clipTop,
              int clipBottom, int face, int variant) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int gx = x + kGlyphWidth * static_cast<int>(i);
        if (gx > clipRight) break;  // nothing further right can show
        DrawGlyph(target, static_cast<std::uint8_t>(text[i]), gx, y, clipLeft, clipRight, clipTop, clipBottom, face,
                  variant);
    }
}

void DrawPageDecorations(const Canvas& target, const ChapterView& view, int top) {
    for (int r = 0; r < kPageRows; ++r) {
        const int ym = view.scrollOffset + 181 + 12 * r;
        if (!(192 < ym && ym < 569)) continue;
        const int line = top + r;
        if (line < 0 || line >= kViewLines) continue;
        DrawRule(target, ym, 20, 750, LineKindValue(view.kind[line]));
    }
}

void DrawPageText(const Canvas& target, const ChapterView& view, int top, int textBottom) {
    // The rows below are written unclipped across the text area's columns.
    if (target.width < kFrameWidth || target.height < kFrameHeight) return;
    const int clipBottom = std::min(textBottom, kFrameHeight - 1);
    const int lastLine = std::min(view.lineCount, kViewLines);
    BeginPageCells();
    for (int r = 0; r < kPageRows; ++r) {
        const int line = top + r;
        if (line < 0 || line >= lastLine) continue;
        const int y = view.scrollOffset + 175 + 12 * r;
        if (y + kGlyphHeight - 1 < kOpaqueClipTop || y > clipBottom) continue;  // wholly clipped
        const std::uint8_t* chars = view.chars[line];
        const std::uint8_t* faces = view.font[line];
        const std::uint8_t* variants = view.colour[line];
        // Cells are looked up once per row, then drawn pixel row by pixel row, left to right,
        // so that the frame is written in long runs.
        const CellImage* cells[kPageColumns];
        const bool opaque = r > 0 && r < 31 && view.kind[line] == "0";
        int used = 0;
        for (int c = 0; c < kPageColumns; ++c) {
            cells[c] = nullptr;
            // Opaque cells leave the background under the space and anything below it.
            if (opaque ? chars[c] <= ' ' : chars[c] < ' ') continue;
            if (!DrawableCell(chars[c], faces[c], variants[c])) continue;
            const CellImage& cell = PageCell(chars[c], faces[c], variants[c]);
            if (!opaque && !cell.anyInk) continue;
            cells[c] = &cell;
            ++used;
        }
        if (used == 0) continue;
        const int gy0 = std::max(0, kOpaqueClipTop - y);
        const int gy1 = std::min(kGlyphHeight - 1, (opaque ? kOpaqueClipBottom : clipBottom) - y);
        for (int gy = gy0; gy <= gy1; ++gy) {
            std::uint32_t* rowStart = target.pixels + (y + gy) * target.width + 23;
            for (int c = 0; c < kPageColumns; ++c) {
                const CellImage* cell = cells[c];
                if (!cell) continue;
                std::uint32_t* __restrict dst = rowStart + kGlyphWidth * c;
                if (opaque) {
                    std::memcpy(dst, cell->colour[gy], sizeof cell->colour[gy]);
                } else {
                    // Transparent: the rule drawn before shows between the glyph pixels.
                    for (unsigned m = cell->ink[gy]; m != 0; m &= m - 1) {
                        const int gx = __builtin_ctz(m);
                        dst[gx] = cell->colour[gy][gx];
                    }
                }
            }
        }
    }
}

void DrawPage(const Canvas& target, const ChapterView& view, int top, int textBottom) {
    DrawPageDecorations(target, view, top);
    DrawPageText(target, view, top, textBottom);
}

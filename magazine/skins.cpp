/*
 * Expands the palette images of all skins into 32-bit backgrounds in advance, so that a frame only
 * copies one of them. BuildBackgrounds must therefore run before the first CopyBackground. The
 * skin keys change nothing but activeSkin, which the copy and TextAreaBottom look up on each call.
 */
#include "magazine/skins.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "display/input.h"
#include "magazine/colour_tables.h"

std::uint32_t skinBackground[kSkinCount][kFramePixels];
int activeSkin = 1;

int TextAreaBottom() { return SkinOf(activeSkin).textAreaBottom; }

void BuildBackgrounds(int sx, int sy, int w, int h, int dx, int dy) {
    for (int s = 0; s < kSkinCount; ++s) {
        for (int r = sy; r <= sy + h; ++r) {
            const int ty = dy + r - sy;
            // Source and target are checked row by row, and columns likewise below, so a rectangle
            // reaching over an edge still converts the part that fits. Both ends are inclusive: w
            // = 799 covers 800 columns.
            if (r < 0 || r >= kFrameHeight || ty < 0 || ty >= kFrameHeight) continue;
            for (int c = sx; c <= sx + w; ++c) {
                const int tx = dx + c - sx;
                if (c < 0 || c >= kFrameWidth || tx < 0 || tx >= kFrameWidth) continue;
                skinBackground[s][ty * kFrameWidth + tx] =
                    skinPalette[s][skinIndexImage[s][r * kFrameWidth + c] & 0xFF];
            }
        }
    }
}

void CopyBackground() {
    const std::uint32_t* src = skinBackground[SkinSlot(activeSkin)];
#if defined(__SSE2__)
    // Plain stores, not the streaming ones a library copy of this size uses: the rest of the
    // frame is drawn over the copy at once and should find it in the cache.
    for (int i = 0; i < kFramePixels; i += 16) {
        // Four loads of four pixels make up the step of 16, which divides the 480000 pixels
        // evenly, so no remainder loop is needed. Another frame size must keep that. The unaligned
        // forms put no alignment demand on either array.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frameBuffer + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frameBuffer + i + 4), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frameBuffer + i + 8), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frameBuffer + i + 12), d);
    }
#else
    std::memcpy(frameBuffer, src, sizeof skinBackground[0]);
#endif
}

void HandleSkinKeys() {
    for (const Skin& skin : kSkins)
        if (KeyFreshlyPressed(skin.key)) activeSkin = skin.number;
}

/*
 * Turns one list of cell codes into two ready-coloured arrow images, then copies the chosen image
 * into frameBuffer cell by cell. BuildPointer has to run first, since both images start as all
 * zeros and would draw nothing. The highlight is read only at drawing time, so the last value set
 * before DrawPointer decides.
 */
#include "magazine/pointer.h"

#include "content/assets.h"
#include "content/integer_block.h"
#include "display/frame.h"

std::uint32_t pointerImages[2][kPointerSize * kPointerSize];

namespace {
std::uint8_t pointerHighlight = 1;

// Codes 1..4: outline, body, light edge, shadow edge.
constexpr std::uint32_t kNormalColours[5] = {0, 0x111133, 0x8888AA, 0xCCCCEE, 0x555577};
constexpr std::uint32_t kHighlightColours[5] = {0, 0x221100, 0xDDBB77, 0xFFEEAA, 0x995522};
}  // namespace

std::uint8_t PointerHighlight() { return pointerHighlight; }
void SetPointerHighlight(std::uint8_t highlight) { pointerHighlight = highlight; }

void BuildPointer() {
    for (int i = 0; i < kPointerSize * kPointerSize; ++i) {
        // Read once per cell and used for both images, so the loop takes exactly 121 entries from
        // the block.
        const int code = ReadInteger();
        const bool known = code >= 1 && code <= 4;
        pointerImages[0][i] = known ? kNormalColours[code] : 0;
        pointerImages[1][i] = known ? kHighlightColours[code] : 0;
    }
    pointerHighlight = 1;
}

void DrawPointer(int x, int y) {
    // The whole arrow or nothing: every one of its 11 × 11 cells must lie inside the frame.
    if (!(0 < x && x + kPointerSize <= kFrameWidth && 0 < y && y + kPointerSize <= kFrameHeight)) return;
    // Any highlight other than 2 falls back to the normal image, which keeps the index at 0 or 1.
    const std::uint32_t* image = pointerImages[pointerHighlight == 2 ? 1 : 0];
    for (int r = 0; r < kPointerSize; ++r) {
        std::uint32_t* dst = frameBuffer + (y + r) * kFrameWidth + x;
        for (int c = 0; c < kPointerSize; ++c) {
            const std::uint32_t word = image[r * kPointerSize + c];
            if (word != 0) dst[c] = word;
        }
    }
}

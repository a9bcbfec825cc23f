#pragma once
// What a skin is: every value that differs between the skins, one row per skin. A row left
// short does not compile, and a skin number without a row stops the program where it is used.
#include <cstdint>

#include "content/assets.h"
#include "content/integer_block.h"
#include "display/input.h"
#include "magazine/pointer.h"

struct Rgb {
    int red, green, blue;
};

struct ScrollbarThumb {
    int x;
    int widthArgument;
    Rgb base;
    Rgb glow;
    int zoneShift;  // of the bar's mouse zone
};

inline constexpr int kSpectrumRampRows = 13;  // the analyser's rows 135..147

struct Skin {
    int number;  // the value of activeSkin, 1-based
    const char* name;
    int key;                 // the key that chooses it on the magazine screen
    AssetId palette, image;  // its 800 × 600 background
    int textAreaBottom;      // last row of the page's text and of the wipes
    int tickerY;
    int spectrumShift;                              // rows the analyser's bars sit lower
    std::uint32_t spectrumRamp[kSpectrumRampRows];  // brightest at the top
    ScrollbarThumb thumb;
    Rgb buttonGlow;  // an inactive button's glow under the pointer
    int activeAlpha;
    Rgb activeButton;
    // Integer-block entries per button: x, y, w, h, and for the skin that carries them the
    // buttons' start states (active, glow).
    int blockValuesPerButton;
};

// clang-format off
inline constexpr Skin kSkins[] = {
    {1, "Grunge", kKeyF1, AssetId::GrungeSkinPalette, AssetId::GrungeSkinImage, 569, 123, 0,
     {0xEEBB33, 0xDDAA33, 0xCC9933, 0xBB8833, 0xAA7733, 0x996622, 0x885522, 0x774422, 0x663322, 0x552211, 0x441111,
      0x331111, 0x221111},
     {779, 8, {100, 150, 250}, {100, 125, 200}, 0}, {30, 50, 125}, 125, {125, 70, 20}, 6},
    {2, "Carbon", kKeyF1 + 1, AssetId::CarbonSkinPalette, AssetId::CarbonSkinImage, 570, 124, 2,
     {0x33BBEE, 0x33AADD, 0x3399CC, 0x3388BB, 0x3377AA, 0x226699, 0x225588, 0x224477, 0x223366, 0x221155, 0x111144,
      0x111133, 0x111122},
     {783, 9, {50, 150, 250}, {100, 150, 250}, 5}, {50, 100, 250}, 95, {100, 150, 250}, 4},
};
// clang-format on
inline constexpr int kSkinCount = static_cast<int>(sizeof kSkins / sizeof kSkins[0]);

namespace skin_table_check {
constexpr bool Complete(const Skin& s, int slot) {
    if (s.number != slot + 1 || s.name == nullptr || s.key == 0) return false;
    if (s.textAreaBottom < 193 || s.textAreaBottom > 599 || s.tickerY <= 0 || s.thumb.x <= 0) return false;
    for (std::uint32_t c : s.spectrumRamp)
        if (c == 0) return false;
    // Only the first skin carries the buttons' start states.
    return s.blockValuesPerButton == (slot == 0 ? 6 : 4);
}
constexpr bool AllComplete() {
    int blockValues = kPointerSize * kPointerSize;  // the pointer's codes come first
    for (int slot = 0; slot < kSkinCount; ++slot) {
        if (!Complete(kSkins[slot], slot)) return false;
        blockValues += 10 * kSkins[slot].blockValuesPerButton;  // for each of the ten buttons
    }
    return blockValues == kIntegerBlockSize;
}
}  // namespace skin_table_check
static_assert(skin_table_check::AllComplete(),
              "every skin needs a full row, numbered in order, and its button values in the integer block");

// The row of skin 1..kSkinCount; any other number ends the program with a message.
const Skin& SkinOf(int skin);

#pragma once
// The tables the drawing loops read, built once at start-up from the built-in pictures.
#include <cstdint>

#include "content/assets.h"
#include "display/frame.h"
#include "magazine/skin_table.h"

inline constexpr int kGlyphStripWidth = 2048;
inline constexpr int kGlyphStripHeight = 28;
inline constexpr int kColourVariants = 31;

// The text font strip widened to integers: palette indices 0..11.
extern std::int32_t glyphSourceImage[kGlyphStripWidth * kGlyphStripHeight];
// Colour of palette index p in ColourVariant v (1..31) at colourVariantTable[p * 31 + (v - 1)].
extern std::uint32_t colourVariantTable[256 * kColourVariants];
// By skin slot: skin 1 (Grunge) at index 0, skin 2 (Carbon) at index 1.
extern std::uint32_t skinPalette[kSkinCount][256];
extern std::int32_t skinIndexImage[kSkinCount][kFramePixels];

// Palette entry 0x00RRGGBB as drawn in ColourVariant 1..30; 0 for any other variant.
std::uint32_t VariantColour(std::uint32_t entry, int variant);

// Start-up: both skins' palettes and index images; then the glyph strip and the colour variants.
void BuildSkinTables();
void BuildTextColours();
// The same from a strip and a palette of one's own (a font not yet built in).
void BuildTextColoursFrom(const Blob& strip, const Blob& palette);

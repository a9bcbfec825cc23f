// Placeholder operations until the colour tables land; the program flow links against them.
#include "magazine/colour_tables.h"

std::int32_t glyphSourceImage[kGlyphStripWidth * kGlyphStripHeight];
std::uint32_t colourVariantTable[256 * kColourVariants];
std::uint32_t skinPalette[2][256];
std::int32_t skinIndexImage[2][800 * 600];
void BuildSkinTables() {}
void BuildTextColours() {}

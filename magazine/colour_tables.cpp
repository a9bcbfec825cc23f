// Start-up conversions of the built-in pictures into the tables the drawing loops read.
#include "magazine/colour_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "content/assets.h"

std::int32_t glyphSourceImage[kGlyphStripWidth * kGlyphStripHeight];
std::uint32_t colourVariantTable[256 * kColourVariants];
std::uint32_t skinPalette[kSkinCount][256];
std::int32_t skinIndexImage[kSkinCount][kFramePixels];

namespace {
constexpr std::size_t kStripPixels = static_cast<std::size_t>(kGlyphStripWidth) * kGlyphStripHeight;

// Palette entry i as 0x00RRGGBB; entries past the end of a short palette stay black, so a
// missing or truncated asset is never read beyond its length.
std::uint32_t PaletteWord(const Blob& pal, int i) {
    const std::size_t at = static_cast<std::size_t>(i) * 3;
    if (pal.data == nullptr || at + 3 > pal.size) return 0;
    return static_cast<std::uint32_t>(pal.data[at]) << 16 | static_cast<std::uint32_t>(pal.data[at + 1]) << 8 |
           pal.data[at + 2];
}

// Widens bytes into integers; what the image lacks is left 0.
void WidenImage(const Blob& img, std::int32_t* out, std::size_t count) {
    std::fill(out, out + count, 0);
    if (img.data == nullptr) return;
    const std::size_t n = std::min(count, img.size);
    for (std::size_t i = 0; i < n; ++i) out[i] = img.data[i];
}

// Brightness step 0 keeps the channel, step 1 is two thirds, step 2 one half, both rounded down.
constexpr int Dim(int c, int step) { return step == 0 ? c : step == 1 ? (2 * c) / 3 : c / 2; }
// x * 0.7 and x * 0.3 to the nearest integer, an exact half rounded down.
constexpr int Times07(int x) { return (7 * x + 4) / 10; }
constexpr int Times03(int x) { return (3 * x + 4) / 10; }

}  // namespace

std::uint32_t VariantColour(std::uint32_t entry, int variant) {
    if (variant < 1 || variant > 30) return 0;
    const int group = (variant - 1) / 3;
    const int step = (variant - 1) % 3;
    int r = Dim(static_cast<int>(entry >> 16 & 0xFF), step);
    int g = Dim(static_cast<int>(entry >> 8 & 0xFF), step);
    int b = Dim(static_cast<int>(entry & 0xFF), step);
    // clang-format off
    switch (group) {
        case 0: break;                          // greys
        case 1: g = 0; b = 0; break;            // red
        case 2: r = 0; b = 0; break;            // green
        case 3: r = 0; g = 0; break;            // blue
        case 4: b = 0; break;                   // yellow
        case 5: r = 0; break;                   // cyan
        case 6: g = 0; break;                   // magenta
        case 7: g = Times07(g); b = Times03(b); break;  // amber
        case 8: r = Times03(r); g = Times07(g); break;  // azure
        default: r = Times07(r); b = Times07(b); break;  // pale green
    }
    // clang-format on
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

void BuildSkinTables() {
    for (int s = 0; s < kSkinCount; ++s) {
        const Blob pal = EmbeddedAsset(kSkins[s].palette);
        for (int i = 0; i < 256; ++i) skinPalette[s][i] = PaletteWord(pal, i);
        WidenImage(EmbeddedAsset(kSkins[s].image), skinIndexImage[s], kFramePixels);
    }
}

void BuildTextColours() {
    BuildTextColoursFrom(EmbeddedAsset(AssetId::TextFontStrip), EmbeddedAsset(AssetId::TextFontPalette));
}

void BuildTextColoursFrom(const Blob& strip, const Blob& pal) {
    WidenImage(strip, glyphSourceImage, kStripPixels);
    // Variant 31 (black) is never written and keeps the zero of this fill.
    std::memset(colourVariantTable, 0, sizeof colourVariantTable);
    for (int p = 0; p < 256; ++p) {
        const std::uint32_t entry = PaletteWord(pal, p);
        for (int v = 1; v <= 30; ++v) colourVariantTable[p * kColourVariants + (v - 1)] = VariantColour(entry, v);
    }
}

#pragma once
// The built-in data files, each a constant byte array addressed by its first byte and exact length.
#include <cstddef>

struct Blob {
    const unsigned char* data;  // null when the asset is missing from the build
    std::size_t size;
};

// Order matches the asset list in content/CMakeLists.txt.
// clang-format off
enum class AssetId : int {
    SidTune1, SidTune2, SidTune3, SidTune4, SidTune5, SidTune6,
    SidTune7, SidTune8, SidTune9, SidTune10, SidTune11, SidTune12,
    Module1, Module2, Module3, Module4,
    ScrollerFontMask, ScrollerFontPalette,
    GrungeSkinPalette, GrungeSkinImage,
    CarbonSkinPalette, CarbonSkinImage,
    TextFontStrip, TextFontPalette,
    WindowIcon,  // 64 × 64 RGBA
    Count
};
// clang-format on

Blob EmbeddedAsset(AssetId id);

// Tune k (1..12) and module k (1..4); an empty blob outside those ranges.
inline Blob SidTuneImage(int k) {
    return (k >= 1 && k <= 12) ? EmbeddedAsset(static_cast<AssetId>(static_cast<int>(AssetId::SidTune1) + k - 1))
                               : Blob{nullptr, 0};
}
inline Blob ModuleImage(int k) {
    return (k >= 1 && k <= 4) ? EmbeddedAsset(static_cast<AssetId>(static_cast<int>(AssetId::Module1) + k - 1))
                              : Blob{nullptr, 0};
}

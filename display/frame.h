#pragma once
#include <cstdint>

inline constexpr int kFrameWidth = 800;
inline constexpr int kFrameHeight = 600;
inline constexpr int kFramePixels = kFrameWidth * kFrameHeight;

// The one FrameBuffer: 800 × 600 words 0x00RRGGBB, row-major, top row first, pixel (x, y) at
// y × 800 + x, plus one spare element after the presented ones.
extern std::uint32_t frameBuffer[kFramePixels + 1];

void ClearFrameBuffer();

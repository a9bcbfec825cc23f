#pragma once
// The skin choice and the two skin backgrounds.
#include <cstdint>

#include "display/frame.h"
#include "magazine/skin_table.h"

extern int activeSkin;  // 1 Grunge, 2 Carbon: a number of kSkins

// Index of a skin's entry in the tables kept per skin: 0 Grunge, 1 Carbon.
inline int SkinSlot(int skin) { return SkinOf(skin).number - 1; }

// By skin slot, built once when the magazine screen starts.
extern std::uint32_t skinBackground[kSkinCount][kFramePixels];

// Converts the source rectangle sx..sx + w, sy..sy + h of both skins to (dx, dy) of both backgrounds.
void BuildBackgrounds(int sx, int sy, int w, int h, int dx, int dy);
// The active skin's background over the whole FrameBuffer.
void CopyBackground();

// The skin keys in the table's order: F1 Grunge, then F2 Carbon (so both in one frame end with Carbon).
void HandleSkinKeys();

// Bottom row of the text area on the active skin (569 Grunge, 570 Carbon).
int TextAreaBottom();

#pragma once
// The text page and the drawing primitives the whole magazine screen uses. Each draws into the
// canvas it is given: the program passes the FrameBuffer, the tools an image of their own.
#include <cstdint>
#include <string_view>

#include "content/chapter_view.h"

// Page geometry: 33 rows of 81 cells, row r of the page shows chapter line top + r.
inline constexpr int kPageRows = 33;
inline constexpr int kPageColumns = 81;
inline constexpr int kGlyphWidth = 9;  // a page cell, 9 × 12 pixels
inline constexpr int kGlyphHeight = 12;
inline constexpr int kOpaqueClipTop = 193;
inline constexpr int kOpaqueClipBottom = 569;

// Pixels 0x00RRGGBB, row-major, `width` to a row; nothing is drawn outside width × height.
struct Canvas {
    std::uint32_t* pixels;
    int width;
    int height;
};
Canvas FrameCanvas();  // the FrameBuffer, 800 × 600

// Blends (red, green, blue) with alpha 0..127 over x..x + w, y..y + h (both corners inclusive).
void BlendBox(const Canvas& target, int x, int y, int w, int h, int alpha, int red, int green, int blue);

// A three-pixel rule on rows y - 1..y + 1. Kinds 1..7 are flat colours `width` pixels wide;
// kind 8 is the rainbow, width + 1 pixels, flowing with animationClock; other kinds draw nothing.
void DrawRule(const Canvas& target, int y, int x, int width, int kind);

// One character (code page 437 code; 0 is an empty cell) in face 1 (bold) or 2 (light) and
// ColourVariant 1..31. Transparent, clipped to the inclusive rectangle.
void DrawGlyph(const Canvas& target, std::uint8_t code, int x, int y, int clipLeft, int clipRight, int clipTop,
               int clipBottom, int face, int variant);
// Every character of text with DrawGlyph, 9 pixels apart.
void DrawText(const Canvas& target, std::string_view text, int x, int y, int clipLeft, int clipRight, int clipTop,
              int clipBottom, int face, int variant);

// The rules and the characters of the 33 page rows of `view` from chapter line `top`, with the
// view's scrollOffset, in frame coordinates. Rows 1..30 of plain lines (kind "0") are opaque: a
// letter paints its whole 9 × 12 cell, clipped to rows 193..569, and a space leaves the
// background; every other row is transparent, so a rule shows through. Text is clipped at row
// textBottom, the skin's text area bottom.
void DrawPageDecorations(const Canvas& target, const ChapterView& view, int top);
void DrawPageText(const Canvas& target, const ChapterView& view, int top, int textBottom);
// Both, rules first: the page as the reader sees it over whatever the canvas holds.
void DrawPage(const Canvas& target, const ChapterView& view, int top, int textBottom);

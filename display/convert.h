#pragma once
// Conversion of FrameBuffer rows (0x00RRGGBB) into the screen's pixel format. Every converter
// gives exactly the per-pixel result of its scalar form; the fast forms work in blocks (SSE2 on
// x86-64; the 24-bit ones SSSE3, where the processor has it) and finish the row one pixel at a time.
#include <cstdint>
#include <vector>

#include "display/scaling.h"

using RowConverter = void (*)(const std::uint32_t* source, void* destination, std::int32_t count);

// Exact match of bits per pixel and the three channel masks; null when no converter fits.
RowConverter SelectRowConverter(std::uint32_t bits, std::uint32_t redMask, std::uint32_t greenMask,
                                std::uint32_t blueMask);

void Copy32(const std::uint32_t* s, void* d, std::int32_t n);
void Swap32(const std::uint32_t* s, void* d, std::int32_t n);
void Pack24(const std::uint32_t* s, void* d, std::int32_t n);
void Pack24Swapped(const std::uint32_t* s, void* d, std::int32_t n);
void To565(const std::uint32_t* s, void* d, std::int32_t n);
void To565Swapped(const std::uint32_t* s, void* d, std::int32_t n);
void To555(const std::uint32_t* s, void* d, std::int32_t n);
void To555Swapped(const std::uint32_t* s, void* d, std::int32_t n);

// The plain one-pixel-at-a-time forms, the reference for the fast ones.
namespace scalar {
void Copy32(const std::uint32_t* s, void* d, std::int32_t n);
void Swap32(const std::uint32_t* s, void* d, std::int32_t n);
void Pack24(const std::uint32_t* s, void* d, std::int32_t n);
void Pack24Swapped(const std::uint32_t* s, void* d, std::int32_t n);
void To565(const std::uint32_t* s, void* d, std::int32_t n);
void To565Swapped(const std::uint32_t* s, void* d, std::int32_t n);
void To555(const std::uint32_t* s, void* d, std::int32_t n);
void To555Swapped(const std::uint32_t* s, void* d, std::int32_t n);
}  // namespace scalar

// Where converted rows go: the first row's first byte, the bytes from one row to the next, and
// the size of one pixel in the converter's format.
struct SurfaceRows {
    std::uint8_t* first;
    int pitch;
    int bytesPerPixel;
};

// Converts a width × height frame into the surface, row by row.
void ConvertFrame(const std::uint32_t* frame, int width, int height, RowConverter converter, SurfaceRows to);

// The sharp scaling made on the CPU for one letterbox: its column and row taps, and the rows it
// works in, made once per size so that a frame allocates nothing.
struct SharpScaling {
    std::vector<SharpTap> columns;
    std::vector<SharpTap> rows;
    std::vector<std::uint32_t> converted;   // one frame row in the surface's format
    std::vector<std::uint32_t> widened[2];  // two frame rows across the screen's columns
};
SharpScaling PlanSharpScaling(int screenWidth, int screenHeight, int frameWidth, int frameHeight, int prescale);

// Converts a width × height frame into a surface of the scaling's size in a 32-bit format, each
// screen pixel taken from the frame pixels its column and row taps name. The channels are mixed
// byte by byte, so any 32-bit converter serves.
void ConvertFrameSharp(const std::uint32_t* frame, int width, int height, RowConverter converter, SurfaceRows to,
                       SharpScaling& scaling);

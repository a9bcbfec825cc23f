/*
 * Holds the frame's pixels, starting as black, and zeroes them all on request.
 */
#include "display/frame.h"

#include <cstring>

alignas(64) std::uint32_t frameBuffer[kFramePixels + 1];

void ClearFrameBuffer() { std::memset(frameBuffer, 0, sizeof frameBuffer); }

#pragma once
// Between the module player and the device that plays it: a backend opens an output that pulls
// mixed blocks through MixModuleBlock on its own thread (or on the virtual clock's).
#include <cstdint>

#include "display/audio_output.h"

// Once it is closed, no MixModuleBlock runs.
using ModuleOutput = AudioOutput;
void SelectModuleOutput(const ModuleOutput* output);

// Fills `frames` stereo frames (interleaved 16-bit) of the playing module. `audibleLag` is how many
// frames before the first one of this block the sound now coming out of the device lies; the
// order and row of that frame become the audible position.
void MixModuleBlock(std::int16_t* out, int frames, int audibleLag);

// Counts a block the device asked for while no samples were ready (it plays silence).
void CountModuleUnderrun();

// Whether a device block reached the device too late to be heard without a gap: its mixing
// (asked at `askedAt`, done at `mixedAt`) took longer than its `frames` play, or it was asked for
// after `drainsAt`, when the sound handed over before it ran out. Seconds on one steady clock.
bool ModuleBlockLate(double askedAt, double mixedAt, int frames, double drainsAt);

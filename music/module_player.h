#pragma once
// The magazine screen's module music: the XM modules built into the program, played from memory.
#include <cstdint>

#include "display/audio_output.h"

bool ModuleLoad(const unsigned char* data, std::int32_t length);
void ModulePlay();              // from order 0, row 0, stopping first whatever plays
void ModuleStop();              // nothing if nothing plays
void ModuleFree();              // stop and release the module
std::int32_t ModuleChannels();  // of the loaded module; 0 after a failed load
// The pattern entry of a channel at the order and row now audible; 0 when nothing plays.
// Low byte note (0 none, 1..96, 255 key-off), high byte instrument.
std::uint16_t ModuleNoteAt(std::int32_t channel);
void PlayModule(int k);  // stop, free, load module k (1..4), play

// Device blocks a listener heard as a gap: no mixed samples were ready, the mixing took longer
// than the block plays, or the block was asked for after the device had run dry.
long ModuleUnderruns();

// Between the player and the device that plays it: a backend opens an output that pulls mixed
// blocks through MixModuleBlock on its own thread (or on the virtual clock's). Once it is closed,
// no MixModuleBlock runs.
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

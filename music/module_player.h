#pragma once
// The magazine screen's module music: the XM modules built into the program, played from memory.
#include <cstdint>

bool ModuleLoad(const unsigned char* data, std::int32_t length);
void ModulePlay();   // from order 0, row 0, stopping first whatever plays
void ModuleStop();   // nothing if nothing plays
void ModuleFree();   // stop and release the module
std::int32_t ModuleChannels();  // of the loaded module; 0 after a failed load
// The pattern entry of a channel at the order and row now audible; 0 when nothing plays.
// Low byte note (0 none, 1..96, 255 key-off), high byte instrument.
std::uint16_t ModuleNoteAt(std::int32_t channel);
void PlayModule(int k);      // stop, free, load module k (1..4), play

void UseSdlAudioForModules();     // defined in the SDL backend library (vqm_music_sdl)
void UseVirtualAudioForModules();

// Device blocks a listener heard as a gap: no mixed samples were ready, the mixing took longer
// than the block plays, or the block was asked for after the device had run dry.
long ModuleUnderruns();

#pragma once
// The magazine screen's module music: the XM modules built into the program, played from memory.
#include <cstdint>

bool ModuleLoad(const unsigned char* data, std::int32_t length);
void ModulePlay();   // from order 0, row 0, stopping first whatever plays
void ModuleStop();   // nothing if nothing plays
void ModuleFree();   // stop and release the module
std::int32_t ModuleChannels();
std::int32_t ModuleOrder();  // of the sound now audible; 0 when nothing plays
std::int32_t ModuleRow();
std::uint16_t ModuleNoteAt(std::int32_t channel);  // low byte note (0 none, 1..96, 255 key-off), high byte instrument
void PlayModule(int k);      // stop, free, load module k (1..4), play, update moduleChannelCount

extern std::int32_t moduleChannelCount;  // ModuleChannelCount: channels of the loaded module, 0 after a failed load

void InitModulePlayer();          // start-up: records the byte size of each of the four module images
void UseSdlAudioForModules();     // defined in the SDL backend library (vqm_music_sdl)
void UseVirtualAudioForModules();

// Blocks the output asked for while no mixed samples were ready (it played silence instead).
long ModuleUnderruns();

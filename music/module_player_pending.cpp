// Placeholder operations until the module player lands; the program flow links against them.
#include "music/module_player.h"

std::int32_t moduleChannelCount = 0;
bool ModuleLoad(const unsigned char*, std::int32_t) { return false; }
void ModulePlay() {}
void ModuleStop() {}
void ModuleFree() {}
std::int32_t ModuleChannels() { return 0; }
std::int32_t ModuleOrder() { return 0; }
std::int32_t ModuleRow() { return 0; }
std::uint16_t ModuleNoteAt(std::int32_t) { return 0; }
void PlayModule(int) {}
void InitModulePlayer() {}
void UseVirtualAudioForModules() {}

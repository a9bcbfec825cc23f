// Placeholder operations until the SID player lands; the program flow links against them.
#include "sid/sid_player.h"

void InitSidPlayer() {}
void SelectSidTune(int) {}
void StopSidTune() {}
void UseVirtualAudioForSid() {}

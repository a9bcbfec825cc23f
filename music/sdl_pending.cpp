/*
 * A UseSdlAudioForModules that does nothing and selects no output.
 */
#include "music/module_player.h"

void UseSdlAudioForModules() {}

/*
 * Makes UseSdlAudioForSid a no-op; linking sid/sdl_output.cpp as well would define it twice.
 */
#include "sid/sid_player.h"

void UseSdlAudioForSid() {}

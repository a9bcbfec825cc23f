#pragma once
// The module player's output on the default SDL2 audio device (library vqm_music_sdl).

void UseSdlAudioForModules();

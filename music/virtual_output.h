#pragma once
// The module player's output on the virtual clock, for tests and recorded sessions.

void UseVirtualAudioForModules();

#pragma once
// The SID stream's output on the virtual clock, for tests and recorded sessions.

// Call before the first SelectSidTune.
void UseVirtualAudioForSid();

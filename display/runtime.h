#pragma once
// Runtime services: the current time, sleeps and the random generator, on the real clock or on a
// virtual one that only moves when the program sleeps or presents a frame. On the virtual clock a
// scripted run is repeatable frame for frame, and the audio players are driven from it.
#include <cmath>
#include <cstdint>

// A value taken to the nearest integer, an exact half to the even neighbour (the default
// rounding mode), wherever the program rounds.
inline int Nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

double CurrentTime();  // seconds, arbitrary origin, sub-millisecond resolution
void SleepMs(int ms);
void SleepUntil(double time);  // until CurrentTime() reaches time, to a fraction of a millisecond
double Random01();             // k / 32768 with k uniform in 0..32767
void SeedRandom(double time);  // seeds from the time truncated to an integer
void ResetRandom();            // back to the unseeded sequence of program start

// --- Virtual clock ---
void UseVirtualClock(bool on);
void AdvanceVirtualClock(double seconds);  // sleeps and the null display call this

// Both players and every output play at one rate; a SID frame is one 50 Hz tick of it.
inline constexpr int kAudioRate = 44100;
inline constexpr int kSamplesPerFrame = kAudioRate / 50;  // 882

// Sound sources that play in virtual time (the SID stream, the module player). As the virtual clock
// advances they are asked, on the calling thread, for exactly the samples that fall into the
// elapsed time: `frames` stereo frames at kAudioRate to add into `mix` (interleaved left, right).
// A source must fill deterministically: if its data is not ready it waits for it.
enum VirtualAudioSlot { kSidAudioSlot = 0, kModuleAudioSlot = 1, kVirtualAudioSlots = 2 };
using VirtualAudioSource = void (*)(std::int32_t* mix, int frames);
void SetVirtualAudioSource(int slot, VirtualAudioSource source);  // null removes it

// When recording, the mixed virtual audio is kept (clipped to 16 bits) for the session's WAV.
void SetVirtualAudioRecording(bool on);
const std::int16_t* VirtualAudioRecording(std::int64_t* frames);
// Hands each mixed block, clipped as the recording is, to `sink` as it is made: a long run can
// write its sound out instead of holding it. Null removes it.
using VirtualAudioSink = void (*)(const std::int16_t* samples, int frames);
void SetVirtualAudioSink(VirtualAudioSink sink);

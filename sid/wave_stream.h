#pragma once
// The SID stream: two buffers of eight frames that take turns on the wave device. Each buffer the
// device finishes is refilled with the next eight frames on a worker thread (never inside the
// notification function) and queued again; stop is serialised with the refill.
#include <cstdint>

#include "sid/wave_out.h"

inline constexpr int kFramesPerBuffer = 8;
inline constexpr int kFrameSamples = 882;
inline constexpr int kBufferSamples = kFramesPerBuffer * kFrameSamples;  // 7056
inline constexpr std::uint32_t kBufferBytes = kBufferSamples * 2;        // 14112

using RefillFunction = void (*)(WaveDevice* device, WaveHeader* header, std::uintptr_t user);
struct RefillHook {
    RefillFunction function;  // null: the buffer is not refilled
    std::uintptr_t user;
};

struct StreamBuffer {
    std::int16_t samples[kBufferSamples];  // frame j at samples 882·j .. 882·j + 881
    WaveHeader header;
    RefillHook hook;
};

// Renders one frame of n samples: the tune's play call and its synthesis.
using FrameSource = void (*)(std::int16_t* buffer, int n);

// The wave format of the stream: 16-bit signed mono PCM at 44100 Hz.
WaveFormat SidStreamFormat();

// Opens the device, pauses it, fills A with frames 0..7 and B with 8..15 on the calling thread and
// queues both. Returns the device's result; on failure nothing is rendered and the stream stays closed.
WaveResult OpenAndQueueStream(FrameSource source);
void ResumeStream();  // the device starts playing the queued buffers
// Detaches the refills, waits out one that is running, resets and closes the device. Nothing
// happens (not even a device call) when no device is open.
void StopStream();
bool StreamOpen();
const StreamBuffer& StreamBufferA();
const StreamBuffer& StreamBufferB();
long StreamRefills();  // refills completed since program start

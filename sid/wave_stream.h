#pragma once
// The SID stream: two buffers of eight frames that take turns on the output. Each buffer the
// output finishes is refilled with the next eight frames on a worker thread (never on the thread
// that pulls the samples) and queued again; stop is serialised with the refill. A switch to
// another tune keeps the output open and fades from the sample it plays into the new tune.
#include <cstdint>

#include "display/audio_output.h"
#include "display/runtime.h"

inline constexpr int kFramesPerBuffer = 8;
inline constexpr int kBufferSamples = kFramesPerBuffer * kSamplesPerFrame;  // 7056
inline constexpr int kBufferBytes = kBufferSamples * 2;                     // 14112

struct StreamBuffer {
    std::int16_t samples[kBufferSamples];  // frame j at samples 882·j .. 882·j + 881
};

// Renders one frame of n samples: the tune's play call and its synthesis.
using FrameSource = void (*)(std::int16_t* buffer, int n);

// The output the next stream opens on (16-bit signed mono at kAudioRate). Stops a running stream.
void SelectStreamOutput(const AudioOutput* output);

// Opens the output and, with the stream paused, fills A with frames 0..7 and B with 8..15 on the
// calling thread and queues both. False when the output could not be opened: then nothing is
// rendered and the stream stays closed. After HandOverStream the output is already open and
// playing: the new buffers follow what it plays then, faded in over the old tune's next samples.
bool OpenAndQueueStream(FrameSource source);
// The first half of a switch to another tune: ends the refills (those already due still run) and
// keeps the output open, playing what was queued of the old tune, its end faded out, until the
// next OpenAndQueueStream takes over. Returns the sample heard last, 0 after silence. With no
// stream open, does nothing and returns 0.
std::int16_t HandOverStream();
inline constexpr int kSwitchFadeSamples = 256;  // 5.8 ms from the old tune into the new one
void ResumeStream();                            // the queued buffers start to play
// Stops the supply to the output, lets the refills of buffers that had already finished run to
// their end and closes the output; no refill runs when it returns. Nothing happens (not even an
// output call) when no stream is open.
void StopStream();
bool StreamOpen();
bool StreamPaused();
int StreamBuffersQueued();

// For the output's thread: takes up to n samples of the queued buffers into out, silence after
// them, and hands each finished buffer to the refill. With waitForRefill, a buffer that is out for
// refilling is waited for (a few seconds at most), so that what plays in virtual time does not
// depend on thread timing; without, running dry while one is out is an underrun. Returns the
// samples taken from buffers.
int PullStreamSamples(std::int16_t* out, int n, bool waitForRefill);

const StreamBuffer& StreamBufferA();
const StreamBuffer& StreamBufferB();
long StreamRefills();           // refills completed since program start
long StreamUnderruns();         // times the output ran dry while a buffer was out for refilling
long StreamSamplesPulled();     // samples the outputs have taken, silence included, since program start
long StreamLastSwitchSample();  // the StreamSamplesPulled() at which the last switch's new tune began

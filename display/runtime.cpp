/*
 * Time, sleeping, random numbers and audio mixing, switched between the steady clock and a
 * simulated one by a single flag. On the virtual clock a sleep moves the time on instead of
 * waiting. That step pulls the samples now due from the registered sources, sums them, and passes
 * the clipped mix to the recording and the sink, all before the sleep returns.
 */
#include "display/runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {
bool virtualClock = false;
double virtualNow = 1000.0;  // an arbitrary, non-zero origin like the real counter's
std::int64_t virtualSamplesDone = 0;
VirtualAudioSource audioSources[kVirtualAudioSlots] = {};
bool recording = false;
std::vector<std::int16_t> recorded;
VirtualAudioSink audioSink = nullptr;
std::vector<std::int32_t> mixScratch;
std::vector<std::int16_t> clipped;

// 15-bit linear congruential generator; its unseeded sequence is the same in every run.
std::uint32_t randomState = 0x50000u;

double RealTime() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void PullVirtualAudio(std::int64_t until) {
    while (virtualSamplesDone < until) {
        // Blocks hold at most 4096 frames, which bounds the scratch buffers: 10000 frames due are
        // made as 4096, 4096 and 1808.
        const int frames = static_cast<int>(std::min<std::int64_t>(until - virtualSamplesDone, 4096));
        mixScratch.assign(static_cast<std::size_t>(frames) * 2, 0);
        for (VirtualAudioSource source : audioSources)
            if (source) source(mixScratch.data(), frames);
        if (recording || audioSink) {
            clipped.resize(mixScratch.size());
            for (std::size_t i = 0; i < mixScratch.size(); ++i)
                clipped[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(mixScratch[i], -32768, 32767));
            if (recording) recorded.insert(recorded.end(), clipped.begin(), clipped.end());
            if (audioSink) audioSink(clipped.data(), frames);
        }
        virtualSamplesDone += frames;
    }
}
}  // namespace

double CurrentTime() { return virtualClock ? virtualNow : RealTime(); }

void SleepMs(int ms) {
    if (virtualClock) {
        AdvanceVirtualClock(ms * 0.001);
        return;
    }
#ifdef __EMSCRIPTEN__
    // The page's loops give the browser its turn here: it shows the frame, plays the sound and
    // delivers the input meanwhile.
    emscripten_sleep(static_cast<unsigned>(std::max(ms, 0)));
    return;
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SleepUntil(double time) {
    if (virtualClock) {
        // A time already past gives a negative step, which is ignored, so virtual time never runs
        // backwards here.
        AdvanceVirtualClock(time - virtualNow);
        return;
    }
#ifdef __EMSCRIPTEN__
    SleepMs(static_cast<int>(std::lround((time - RealTime()) * 1000)));  // a late frame still yields
    return;
#endif
    using Clock = std::chrono::steady_clock;
    std::this_thread::sleep_until(
        Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(time))));
}

double Random01() {
    randomState = randomState * 1103515245u + 12345u;
    // The state wraps at 32 bits; bits 16 to 30 make the result, so it stays below 1.
    const std::uint32_t k = (randomState >> 16) & 0x7FFFu;
    return k / 32768.0;
}

void SeedRandom(double time) { randomState = static_cast<std::uint32_t>(static_cast<std::int64_t>(time)); }

void ResetRandom() { randomState = 0x50000u; }

void UseVirtualClock(bool on) {
    virtualClock = on;
    virtualNow = 1000.0;
    // The count starts level with the clock's origin, at 44100000 samples; from zero, the first
    // advance would render 1000 seconds of sound.
    virtualSamplesDone = static_cast<std::int64_t>(std::floor(virtualNow * kAudioRate));
}

void AdvanceVirtualClock(double seconds) {
    if (!virtualClock || seconds <= 0) return;
    virtualNow += seconds;
    // Taken from the absolute time, so fractions of a sample carry over: 1 ms steps give 44
    // samples, and now and then 45.
    PullVirtualAudio(static_cast<std::int64_t>(std::floor(virtualNow * kAudioRate)));
}

void SetVirtualAudioSource(int slot, VirtualAudioSource source) {
    if (slot >= 0 && slot < kVirtualAudioSlots) audioSources[slot] = source;
}

void SetVirtualAudioRecording(bool on) {
    recording = on;
    // Stopping clears the samples too, so they must be read while recording is still on.
    recorded.clear();
}

void SetVirtualAudioSink(VirtualAudioSink sink) { audioSink = sink; }

const std::int16_t* VirtualAudioRecording(std::int64_t* frames) {
    if (frames) *frames = static_cast<std::int64_t>(recorded.size() / 2);
    return recorded.data();
}

#include "sid/wave_stream.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {
// How long a pull in virtual time waits for a refill before it gives up on it.
constexpr auto kRefillWait = std::chrono::seconds(5);

struct WaveStream {
    const AudioOutput* output = nullptr;  // main thread only
    StreamBuffer a{}, b{};
    FrameSource source = nullptr;
    std::thread worker;

    std::mutex mutex;                  // guards everything below
    std::condition_variable jobReady;  // a finished buffer for the worker, or stop
    std::condition_variable refilled;  // a buffer queued again, or the stream stopped
    bool open = false;                 // written by the main thread only
    bool playing = false;              // false while paused
    // The output's queue in playing order, and the samples of its first buffer already taken.
    StreamBuffer* queue[2] = {};
    int queued = 0;
    int taken = 0;
    // Finished buffers waiting for their refill, in the order the output finished them.
    StreamBuffer* jobs[2] = {};
    int jobCount = 0;
    int outForRefill = 0;  // finished and not queued again yet: running dry now is an underrun
    bool exit = false;
    // During a switch: the old tune's queued samples, played until the new tune is queued.
    bool handingOver = false;
    std::int16_t tail[2 * kBufferSamples] = {};
    int tailLength = 0;
    int tailPlayed = 0;
    std::int16_t lastHeard = 0;  // the output's last sample, 0 after silence
};

WaveStream stream;
std::atomic<long> refills{0};
std::atomic<long> underruns{0};
std::atomic<long> samplesPulled{0};
std::atomic<long> lastSwitchSample{0};
bool exitHandlerInstalled = false;

void FillBuffer(StreamBuffer& buffer) {
    for (int j = 0; j < kFramesPerBuffer; ++j) stream.source(buffer.samples + j * kSamplesPerFrame, kSamplesPerFrame);
}

// Refills run here, one at a time and in the order the buffers finished. A stop or a hand-over
// still completes the refills of the buffers that finished before it, so that a tune always ends
// after the same frames and a run in virtual time sounds the same every time; during a hand-over
// the refilled buffers are queued still, so the old tune plays on from them.
void RefillNext(std::unique_lock<std::mutex>& lock) {
    StreamBuffer* buffer = stream.jobs[0];
    stream.jobs[0] = stream.jobs[1];
    --stream.jobCount;
    lock.unlock();
    FillBuffer(*buffer);  // not queued: nothing else reads it meanwhile
    lock.lock();
    refills.fetch_add(1);
    if (!stream.open) return;  // stopped meanwhile: the buffer is not played
    stream.queue[stream.queued++] = buffer;
    --stream.outForRefill;
    stream.refilled.notify_all();
}

void RunWorker() {
    std::unique_lock<std::mutex> lock(stream.mutex);
    for (;;) {
        stream.jobReady.wait(lock, [] { return stream.exit || stream.jobCount > 0; });
        if (stream.jobCount == 0) return;  // stopped, nothing left to refill
        RefillNext(lock);
    }
}

#ifdef __EMSCRIPTEN__
// The page has no threads. Its device's callback runs on the main thread between frames, so
// the buffer it finishes is refilled there and then, before anything else can stop the stream.
constexpr bool kRefillInPull = true;
#else
constexpr bool kRefillInPull = false;
#endif

void StopAtExit() { StopStream(); }

// The old tune's weight at sample i of a switch's fade, 32768 down to 0: a raised cosine, so that
// the fade itself adds no corner.
std::int32_t FadeGain(int i) {
    static const auto table = [] {
        std::array<std::int32_t, kSwitchFadeSamples> g{};
        for (int k = 0; k < kSwitchFadeSamples; ++k)
            g[k] =
                static_cast<std::int32_t>(std::lround(16384 * (1 + std::cos(M_PI * (k + 0.5) / kSwitchFadeSamples))));
        return g;
    }();
    return table[i];
}

std::int16_t Blend(std::int32_t old, std::int32_t next, std::int32_t gain) {
    return static_cast<std::int16_t>((old * gain + next * (32768 - gain) + 16384) >> 15);
}

// Takes what the output has not played yet of the queued buffers as the tail, and fades out its
// last samples, so that a tail that runs out before the new tune comes ends in silence, not a
// step. A tail shorter than the fade is held at its last value for the rest of it.
void TakeTail() {
    stream.tailLength = 0;
    stream.tailPlayed = 0;
    if (stream.playing) {
        for (int q = 0; q < stream.queued; ++q) {
            const int from = q == 0 ? stream.taken : 0;
            std::memcpy(stream.tail + stream.tailLength, stream.queue[q]->samples + from,
                        static_cast<std::size_t>(kBufferSamples - from) * 2);
            stream.tailLength += kBufferSamples - from;
        }
    }
    const std::int16_t hold = stream.tailLength > 0 ? stream.tail[stream.tailLength - 1] : stream.lastHeard;
    while (stream.tailLength < kSwitchFadeSamples) stream.tail[stream.tailLength++] = hold;
    std::int16_t* end = stream.tail + stream.tailLength - kSwitchFadeSamples;
    for (int i = 0; i < kSwitchFadeSamples; ++i) end[i] = Blend(end[i], 0, FadeGain(i));
    stream.queued = stream.taken = stream.jobCount = stream.outForRefill = 0;
}

// The new tune's first buffer starts where the tail is being played: the old tune's next samples
// fade out as the new one fades in.
void FadeTailInto(StreamBuffer& first) {
    for (int i = 0; i < kSwitchFadeSamples; ++i) {
        const int at = stream.tailPlayed + i;
        const std::int32_t old = at < stream.tailLength ? stream.tail[at] : 0;
        first.samples[i] = Blend(old, first.samples[i], FadeGain(i));
    }
}
}  // namespace

void SelectStreamOutput(const AudioOutput* output) {
    StopStream();
    stream.output = output;
}

bool OpenAndQueueStream(FrameSource source) {
    const bool handOver = stream.open && stream.handingOver;
    if (!handOver) {
        StopStream();
        if (!stream.output || !stream.output->open()) return false;
        // Open but paused: the output pulls silence until resume.
        std::lock_guard<std::mutex> lock(stream.mutex);
        stream.open = true;
        stream.playing = false;
        stream.queued = stream.taken = stream.jobCount = stream.outForRefill = 0;
        stream.lastHeard = 0;
    }
    {
        std::lock_guard<std::mutex> lock(stream.mutex);
        stream.exit = false;
    }
    stream.source = source;
    if (!exitHandlerInstalled) {
        // A worker must never outlive the program's static objects.
        std::atexit(StopAtExit);
        exitHandlerInstalled = true;
    }
    if (!kRefillInPull) stream.worker = std::thread(RunWorker);

    // Neither buffer is queued here: during a hand-over the output plays the tail meanwhile.
    FillBuffer(stream.a);
    FillBuffer(stream.b);
    std::lock_guard<std::mutex> lock(stream.mutex);
    if (handOver) {
        FadeTailInto(stream.a);
        stream.handingOver = false;
        lastSwitchSample = samplesPulled.load();
    }
    stream.queue[0] = &stream.a;
    stream.queue[1] = &stream.b;
    stream.queued = 2;
    stream.taken = 0;
    return true;
}

std::int16_t HandOverStream() {
    if (!stream.open) return 0;
    {
        // The refills that are due still run and queue their buffers, as the output is still open.
        std::lock_guard<std::mutex> lock(stream.mutex);
        stream.exit = true;
        stream.jobReady.notify_all();
    }
    if (stream.worker.joinable()) stream.worker.join();
    std::lock_guard<std::mutex> lock(stream.mutex);
    if (!stream.handingOver) {
        TakeTail();
        stream.handingOver = true;
    }
    stream.refilled.notify_all();
    return stream.lastHeard;
}

void ResumeStream() {
    if (!stream.open) return;
    std::lock_guard<std::mutex> lock(stream.mutex);
    stream.playing = true;
}

void StopStream() {
    if (!stream.open) return;
    {
        // The output gets nothing more, so no buffer finishes from here on; the queued ones are
        // dropped.
        std::lock_guard<std::mutex> lock(stream.mutex);
        stream.open = false;
        stream.exit = true;
        stream.queued = stream.taken = stream.outForRefill = 0;
        stream.handingOver = false;
        stream.lastHeard = 0;
        stream.jobReady.notify_all();
        stream.refilled.notify_all();
    }
    // The refills that are due finish before the output goes; a play call's bound keeps them short.
    if (stream.worker.joinable()) stream.worker.join();
    stream.output->close();
}

bool StreamOpen() { return stream.open; }

bool StreamPaused() {
    std::lock_guard<std::mutex> lock(stream.mutex);
    return stream.open && !stream.playing;
}

int StreamBuffersQueued() {
    std::lock_guard<std::mutex> lock(stream.mutex);
    return stream.queued;
}

int PullStreamSamples(std::int16_t* out, int n, bool waitForRefill) {
    int pos = 0;
    std::unique_lock<std::mutex> lock(stream.mutex);
    while (pos < n && stream.open && stream.playing) {
        if (stream.handingOver) {
            // Between two tunes: the old one's tail, then silence if the new one is late.
            const int count = std::min(stream.tailLength - stream.tailPlayed, n - pos);
            if (count <= 0) break;
            std::memcpy(out + pos, stream.tail + stream.tailPlayed, static_cast<std::size_t>(count) * 2);
            stream.tailPlayed += count;
            pos += count;
            continue;
        }
        if (stream.queued == 0) {
            if (stream.outForRefill == 0) break;  // nothing to come: the stream is quiet
            if (waitForRefill) {
                stream.refilled.wait_for(lock, kRefillWait, [] {
                    return stream.queued > 0 || !stream.open || !stream.playing || stream.outForRefill == 0;
                });
                if (stream.queued > 0) continue;
                if (!stream.open || !stream.playing || stream.outForRefill == 0) break;
            }
            underruns.fetch_add(1);
            break;
        }
        StreamBuffer* buffer = stream.queue[0];
        const int count = std::min(kBufferSamples - stream.taken, n - pos);
        std::memcpy(out + pos, buffer->samples + stream.taken, static_cast<std::size_t>(count) * 2);
        stream.taken += count;
        pos += count;
        if (stream.taken == kBufferSamples) {
            stream.queue[0] = stream.queue[1];
            --stream.queued;
            stream.taken = 0;
            // Once the refills are told to stop, a finished buffer is not given back to them: the
            // worker ends after the jobs that were due, however fast the output pulls.
            if (!stream.exit) {
                stream.jobs[stream.jobCount++] = buffer;
                ++stream.outForRefill;
                stream.jobReady.notify_one();
                if (kRefillInPull) RefillNext(lock);
            }
        }
    }
    if (n > 0) {
        stream.lastHeard = pos < n ? 0 : out[n - 1];
        samplesPulled.fetch_add(n);
    }
    lock.unlock();
    if (pos < n) std::memset(out + pos, 0, static_cast<std::size_t>(n - pos) * 2);
    return pos;
}

const StreamBuffer& StreamBufferA() { return stream.a; }
const StreamBuffer& StreamBufferB() { return stream.b; }
long StreamRefills() { return refills.load(); }
long StreamUnderruns() { return underruns.load(); }
long StreamSamplesPulled() { return samplesPulled.load(); }
long StreamLastSwitchSample() { return lastSwitchSample.load(); }

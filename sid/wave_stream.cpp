#include "sid/wave_stream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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
};

WaveStream stream;
std::atomic<long> refills{0};
std::atomic<long> underruns{0};
bool exitHandlerInstalled = false;

void FillBuffer(StreamBuffer& buffer) {
    for (int j = 0; j < kFramesPerBuffer; ++j) stream.source(buffer.samples + j * kSamplesPerFrame, kSamplesPerFrame);
}

// Refills run here, one at a time and in the order the buffers finished. A stop still completes
// the refills of the buffers that finished before it, so that a tune always ends after the same
// frames: the output stage carries its last state into the next tune, and a run in virtual time
// then sounds the same every time.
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
}  // namespace

void SelectStreamOutput(const AudioOutput* output) {
    StopStream();
    stream.output = output;
}

bool OpenAndQueueStream(FrameSource source) {
    StopStream();
    if (!stream.output || !stream.output->open()) return false;
    {
        // Open but paused: the output pulls silence until resume.
        std::lock_guard<std::mutex> lock(stream.mutex);
        stream.open = true;
        stream.playing = false;
        stream.queued = stream.taken = stream.jobCount = stream.outForRefill = 0;
        stream.exit = false;
    }
    stream.source = source;
    if (!exitHandlerInstalled) {
        // A worker must never outlive the program's static objects.
        std::atexit(StopAtExit);
        exitHandlerInstalled = true;
    }
    if (!kRefillInPull) stream.worker = std::thread(RunWorker);

    FillBuffer(stream.a);
    FillBuffer(stream.b);
    std::lock_guard<std::mutex> lock(stream.mutex);
    stream.queue[0] = &stream.a;
    stream.queue[1] = &stream.b;
    stream.queued = 2;
    return true;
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
            stream.jobs[stream.jobCount++] = buffer;
            ++stream.outForRefill;
            stream.jobReady.notify_one();
            if (kRefillInPull) RefillNext(lock);
        }
    }
    lock.unlock();
    if (pos < n) std::memset(out + pos, 0, static_cast<std::size_t>(n - pos) * 2);
    return pos;
}

const StreamBuffer& StreamBufferA() { return stream.a; }
const StreamBuffer& StreamBufferB() { return stream.b; }
long StreamRefills() { return refills.load(); }
long StreamUnderruns() { return underruns.load(); }

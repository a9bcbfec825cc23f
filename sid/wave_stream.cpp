#include "sid/wave_stream.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {
struct WaveStream {
    WaveDevice* device = nullptr;  // main thread only
    StreamBuffer a{}, b{};
    FrameSource source = nullptr;

    // The refill worker and its job queue: the buffers in the order the device finished them.
    std::thread worker;
    std::mutex jobMutex;  // guards the hooks, the jobs and exit
    std::condition_variable jobReady;
    WaveHeader* jobs[4] = {};
    int jobHead = 0, jobCount = 0;
    bool exit = false;
    std::atomic<bool> stopping{false};
};

WaveStream stream;
std::atomic<long> refills{0};
bool exitHandlerInstalled = false;

StreamBuffer* BufferOf(WaveHeader* header) {
    if (header == &stream.a.header) return &stream.a;
    if (header == &stream.b.header) return &stream.b;
    return nullptr;
}

// Platform errors are shown, then the failed step is skipped; there is no retry.
void ReportError(WaveResult result) {
    char text[256];
    WaveOutGetErrorText(result, text, sizeof(text));
    WaveOutShowMessage("Error", text);
}

void SetHeader(StreamBuffer& buffer) {
    buffer.header.data = reinterpret_cast<char*>(buffer.samples);
    buffer.header.bufferLength = kBufferBytes;
    buffer.header.bytesRecorded = 0;
    buffer.header.flags = 0;
    buffer.header.loops = 0;
    buffer.header.user = reinterpret_cast<std::uintptr_t>(&buffer.hook);
}

// Returns false when a stop cut the fill short: the buffer will not be played.
bool FillBuffer(StreamBuffer& buffer) {
    for (int j = 0; j < kFramesPerBuffer; ++j) {
        if (stream.stopping.load(std::memory_order_relaxed)) return false;
        stream.source(buffer.samples + j * kFrameSamples, kFrameSamples);
    }
    return true;
}

void RefillBuffer(WaveDevice* device, WaveHeader* header, std::uintptr_t user) {
    StreamBuffer* buffer = BufferOf(header);
    if (!buffer) return;
    if (header->flags & kWaveHeaderPrepared) {
        const WaveResult r = WaveOutUnprepareHeader(device, header, sizeof(WaveHeader));
        if (r != kWaveNoError) ReportError(r);
    }
    if (!FillBuffer(*buffer)) return;
    const bool stillPrepared = header->flags & kWaveHeaderPrepared;  // after a failed unprepare
    SetHeader(*buffer);
    if (stillPrepared) header->flags |= kWaveHeaderPrepared;
    WaveResult r = WaveOutPrepareHeader(device, header, sizeof(WaveHeader));
    if (r != kWaveNoError) ReportError(r);
    {
        std::lock_guard<std::mutex> lock(stream.jobMutex);
        if (stream.exit) return;
        buffer->hook = {RefillBuffer, user};
    }
    r = WaveOutWrite(device, header, sizeof(WaveHeader));
    if (r != kWaveNoError) ReportError(r);
    refills.fetch_add(1);
}

// Runs on the thread that consumed the buffer: it only hands the buffer to the worker.
void OnWaveNotify(WaveDevice*, unsigned message, std::uintptr_t, std::uintptr_t param1, std::uintptr_t) {
    if (message != kWaveMessageDone) return;
    WaveHeader* header = reinterpret_cast<WaveHeader*>(param1);
    std::lock_guard<std::mutex> lock(stream.jobMutex);
    const RefillHook* hook = reinterpret_cast<const RefillHook*>(header->user);
    if (stream.exit || !hook || !hook->function || stream.jobCount == 4) return;
    stream.jobs[(stream.jobHead + stream.jobCount) % 4] = header;
    ++stream.jobCount;
    stream.jobReady.notify_one();
}

void RunWorker(WaveDevice* device) {
    std::unique_lock<std::mutex> lock(stream.jobMutex);
    for (;;) {
        stream.jobReady.wait(lock, [] { return stream.exit || stream.jobCount > 0; });
        if (stream.exit) return;
        WaveHeader* header = stream.jobs[stream.jobHead];
        stream.jobHead = (stream.jobHead + 1) % 4;
        --stream.jobCount;
        const RefillHook hook = *reinterpret_cast<const RefillHook*>(header->user);
        if (!hook.function) continue;
        lock.unlock();
        hook.function(device, header, hook.user);
        lock.lock();
    }
}

void StopAtExit() { StopStream(); }
}  // namespace

WaveFormat SidStreamFormat() { return WaveFormat{kWaveFormatPcm, 1, 44100, 88200, 2, 16, 0}; }

WaveResult OpenAndQueueStream(FrameSource source) {
    if (stream.device) StopStream();
    WaveDevice* device = nullptr;
    const WaveResult opened = WaveOutOpen(&device, SidStreamFormat(), OnWaveNotify, 0);
    if (opened != kWaveNoError) return opened;
    WaveOutPause(device);
    stream.device = device;
    stream.source = source;
    stream.a.hook = {};
    stream.b.hook = {};
    SetHeader(stream.a);
    SetHeader(stream.b);
    stream.jobHead = stream.jobCount = 0;
    stream.exit = false;
    stream.stopping.store(false);
    if (!exitHandlerInstalled) {
        // A worker must never outlive the program's static objects.
        std::atexit(StopAtExit);
        exitHandlerInstalled = true;
    }
    stream.worker = std::thread(RunWorker, device);

    FillBuffer(stream.a);
    FillBuffer(stream.b);
    WaveResult r = WaveOutPrepareHeader(device, &stream.a.header, sizeof(WaveHeader));
    if (r != kWaveNoError) ReportError(r);
    r = WaveOutPrepareHeader(device, &stream.b.header, sizeof(WaveHeader));
    if (r != kWaveNoError) ReportError(r);
    for (StreamBuffer* buffer : {&stream.a, &stream.b}) {
        {
            std::lock_guard<std::mutex> lock(stream.jobMutex);
            buffer->hook = {RefillBuffer, 0};
        }
        r = WaveOutWrite(device, &buffer->header, sizeof(WaveHeader));
        if (r != kWaveNoError) ReportError(r);
    }
    return kWaveNoError;
}

void ResumeStream() {
    if (stream.device) WaveOutRestart(stream.device);
}

void StopStream() {
    if (!stream.device) return;
    {
        std::lock_guard<std::mutex> lock(stream.jobMutex);
        stream.a.hook = {};
        stream.b.hook = {};
        stream.jobCount = 0;
        stream.exit = true;
        stream.stopping.store(true);
        stream.jobReady.notify_all();
    }
    // A refill that is running finishes (cut short) before the device goes; none starts after.
    if (stream.worker.joinable()) stream.worker.join();
    WaveOutReset(stream.device);
    WaveOutClose(stream.device);
    stream.device = nullptr;
    std::memset(&stream.a.header, 0, sizeof(WaveHeader));
    std::memset(&stream.b.header, 0, sizeof(WaveHeader));
}

bool StreamOpen() { return stream.device != nullptr; }
const StreamBuffer& StreamBufferA() { return stream.a; }
const StreamBuffer& StreamBufferB() { return stream.b; }
long StreamRefills() { return refills.load(); }

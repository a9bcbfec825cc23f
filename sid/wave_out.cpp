/*
 * Queues the client's 16-bit mono buffers and feeds their samples to the virtual clock or to an
 * SDL sink. WaveOutWrite links a prepared header at the tail, Consume copies from the head, and
 * each finished header goes back to the client with a done notification, ready to be written
 * again. A client opens, prepares and writes, and resets before it closes, since close refuses
 * while buffers are queued. Each device's mutex guards its queue, virtualMutex guards the test
 * records, and the code here never holds both at once.
 */
#include "sid/wave_out.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "display/runtime.h"

// The queue is a list threaded through the headers' own next fields. The client owns headers and
// sample data and must keep both alive until the done notification.
struct WaveDevice {
    std::mutex mutex;
    std::condition_variable changed;  // a write, a pause change, a reset or a close
    WaveBackend backend = WaveBackend::Virtual;
    bool open = false;
    bool paused = false;
    WaveFormat format{};
    WaveNotify notify = nullptr;
    std::uintptr_t instance = 0;
    // The buffer now playing; head and tail are both null when nothing is queued.
    WaveHeader* head = nullptr;
    WaveHeader* tail = nullptr;
    int queued = 0;
    // Buffers handed back as done and not written again yet: while there are any, running dry is
    // an underrun rather than the end of the stream.
    WaveHeader* awaiting[8] = {};
    int awaitingCount = 0;
    int notifying = 0;  // notifications in progress outside the lock
};

namespace {
// One device per backend: the program opens at most one stream at a time.
WaveDevice virtualDevice;
WaveDevice sdlDevice;
// Read when a stream opens. The device keeps its own copy in backend, so a later change does not
// move an open stream.
std::atomic<WaveBackend> selectedBackend{WaveBackend::Virtual};
WaveSinkOps sdlSink{};
std::atomic<bool> sdlSinkRegistered{false};
std::atomic<long> underruns{0};
std::atomic<long> calls{0};

// How long the virtual device waits for a refill before it gives up on it.
constexpr auto kVirtualRefillWait = std::chrono::seconds(5);

std::mutex virtualMutex;  // guards the records and injected failures below
bool virtualRecording = false;
std::vector<std::int16_t> virtualPlayed;
std::vector<WaveMessage> virtualMessages;
// One slot per WaveCall; kWaveNoError means that nothing is armed.
WaveResult injected[4] = {};

// Takes an armed failure once and clears it; result is left untouched when there is none. Open has
// no device yet and passes null, so the selected backend decides whether the virtual failures
// apply.
bool TakeInjectedFailure(WaveDevice* device, WaveCall call, WaveResult* result) {
    if (device && device->backend != WaveBackend::Virtual) return false;
    if (!device && selectedBackend.load() != WaveBackend::Virtual) return false;
    std::lock_guard<std::mutex> lock(virtualMutex);
    WaveResult& r = injected[static_cast<int>(call)];
    if (r == kWaveNoError) return false;
    *result = r;
    r = kWaveNoError;
    return true;
}

// Compares addresses only, so a null or foreign pointer is refused before anything reads through
// it.
bool Valid(WaveDevice* device) { return device == &virtualDevice || device == &sdlDevice; }

void Forget(WaveDevice* d, WaveHeader* h) {
    for (int i = 0; i < d->awaitingCount; ++i) {
        if (d->awaiting[i] == h) {
            // The last entry fills the gap, as order does not matter: removing A from A, B, C
            // leaves C, B.
            d->awaiting[i] = d->awaiting[--d->awaitingCount];
            return;
        }
    }
}

// Forgetting first keeps a header from being listed twice. With eight entries already waiting, a
// further one is not recorded.
void Await(WaveDevice* d, WaveHeader* h) {
    Forget(d, h);
    if (d->awaitingCount < 8) d->awaiting[d->awaitingCount++] = h;
}

// Calls the notification function without the device lock held; close waits for it.
void Notify(WaveDevice* d, std::unique_lock<std::mutex>& lock, unsigned message, std::uintptr_t param) {
    // Function and instance are copied while the lock is held. During the call other threads, or
    // the callback itself, can write, pause or reset, so callers must read the device state afresh
    // afterwards. A callback must not close the device: WaveOutClose waits for notifying to reach
    // 0, which that very callback prevents.
    const WaveNotify fn = d->notify;
    const std::uintptr_t instance = d->instance;
    if (!fn) return;
    ++d->notifying;
    lock.unlock();
    fn(d, message, instance, param, 0);
    lock.lock();
    if (--d->notifying == 0) d->changed.notify_all();
}

// Fills all of out, with silence where the queue has nothing, and returns the count of real
// samples. With 882-sample buffers a request for 1024 takes 882 from the first and 142 from the
// second.
int Consume(WaveDevice* d, std::int16_t* out, int frames, bool waitForRefill) {
    int pos = 0, taken = 0;
    std::unique_lock<std::mutex> lock(d->mutex);
    // Checked on every pass, because a pause or close can come in while a notification or a wait
    // has released the lock.
    while (pos < frames && d->open && !d->paused) {
        if (!d->head) {
            if (d->awaitingCount == 0) break;  // nothing to come: the stream is quiet
            if (waitForRefill) {
                // The predicate also ends the wait on a pause, close or reset, which would
                // otherwise hold the caller for the full five seconds.
                d->changed.wait_for(lock, kVirtualRefillWait, [d] {
                    return d->head || !d->open || d->paused || d->awaitingCount == 0;
                });
                // Going round the loop checks open and paused again before any sample is taken.
                if (d->head) continue;
                // Stopped on purpose, so this does not count as an underrun; only a wait that
                // timed out goes on to the counter.
                if (!d->open || d->paused || d->awaitingCount == 0) break;
            }
            underruns.fetch_add(1);
            break;
        }
        WaveHeader* h = d->head;
        // bufferLength and played count bytes, at two per sample. WaveOutPrepareHeader admits
        // whole samples only, so the division leaves no remainder.
        const std::uint32_t available = (h->bufferLength - h->played) / 2;
        const int n = static_cast<int>(std::min<std::uint32_t>(available, static_cast<std::uint32_t>(frames - pos)));
        std::memcpy(out + pos, h->data + h->played, static_cast<std::size_t>(n) * 2);
        h->played += static_cast<std::uint32_t>(n) * 2;
        pos += n;
        taken += n;
        if (h->played >= h->bufferLength) {
            // The header is unlinked and its flags settled before the notification, since the
            // client may write it again from inside the callback.
            d->head = h->next;
            if (!d->head) d->tail = nullptr;
            --d->queued;
            h->next = nullptr;
            h->flags = (h->flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
            // Must come before Notify: a write inside the callback takes the header off this list,
            // and adding it afterwards would leave a queued buffer marked as still due.
            Await(d, h);
            Notify(d, lock, kWaveMessageDone, reinterpret_cast<std::uintptr_t>(h));
        }
    }
    lock.unlock();
    if (pos < frames) std::memset(out + pos, 0, static_cast<std::size_t>(frames - pos) * 2);
    return taken;
}

// Adds the mono stream to both channels of the interleaved mix in pieces that fit the stack
// buffer: 2205 frames go as 1024, 1024 and 157. Consume pads a short piece with zeros, so all n
// samples can be added.
void VirtualSource(std::int32_t* mix, int frames) {
    std::int16_t chunk[1024];
    while (frames > 0) {
        const int n = std::min(frames, 1024);
        VirtualWaveConsume(chunk, n);
        for (int i = 0; i < n; ++i) {
            mix[2 * i] += chunk[i];
            mix[2 * i + 1] += chunk[i];
        }
        mix += 2 * n;
        frames -= n;
    }
}

const char* ErrorText(WaveResult r) {
    switch (r) {
    case kWaveNoError: return "The operation completed.";
    case kWaveErrorBadDevice: return "The audio device is out of range or not available.";
    case kWaveErrorAllocated: return "The audio device is already in use.";
    case kWaveErrorInvalidHandle: return "The audio device handle is not valid.";
    case kWaveErrorNoDriver: return "There is no audio driver to play through.";
    case kWaveErrorInvalidParameter: return "A parameter passed to the audio device is not valid.";
    case kWaveErrorBadFormat: return "The audio device cannot play this sample format.";
    case kWaveErrorStillPlaying: return "The audio buffer is still queued for playing.";
    case kWaveErrorUnprepared: return "The audio buffer has not been prepared.";
    default: return "The audio device reported an unknown error.";
    }
}
}  // namespace

void SelectWaveBackend(WaveBackend backend) { selectedBackend.store(backend); }
WaveBackend SelectedWaveBackend() { return selectedBackend.load(); }

void RegisterSdlWaveSink(const WaveSinkOps& ops) {
    // The operations are stored before the flag is raised, so a thread that sees the flag also
    // sees them.
    sdlSink = ops;
    sdlSinkRegistered.store(true);
}

// Sets *device to null first, so it stays null on every later error. The new stream starts
// unpaused with an empty queue, and notify may be null.
WaveResult WaveOutOpen(WaveDevice** device, const WaveFormat& format, WaveNotify notify, std::uintptr_t instance) {
    calls.fetch_add(1);
    if (!device) return kWaveErrorInvalidParameter;
    *device = nullptr;
    WaveResult failure;
    if (TakeInjectedFailure(nullptr, WaveCall::Open, &failure)) return failure;
    const WaveBackend backend = selectedBackend.load();
    if (backend == WaveBackend::Sdl && !sdlSinkRegistered.load()) return kWaveErrorNoDriver;
    // Consume relies on two-byte mono samples. The virtual device also demands its clock's own
    // rate, as nothing here resamples.
    if (format.formatTag != kWaveFormatPcm || format.channels != 1 || format.bitsPerSample != 16 ||
        format.blockAlign != 2 || format.samplesPerSec == 0 ||
        (backend == WaveBackend::Virtual && format.samplesPerSec != static_cast<std::uint32_t>(kVirtualAudioRate)))
        return kWaveErrorBadFormat;

    WaveDevice* d = backend == WaveBackend::Sdl ? &sdlDevice : &virtualDevice;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->open) return kWaveErrorAllocated;
        d->backend = backend;
        d->format = format;
        d->notify = notify;
        d->instance = instance;
        d->head = d->tail = nullptr;
        d->queued = 0;
        // With no buffer due back, a stream that has not been written to yet plays silence without
        // counting underruns.
        d->awaitingCount = 0;
        d->paused = false;
        d->open = true;
    }
    if (backend == WaveBackend::Sdl) {
        // Runs without the mutex and with open already true, so a sink that pulls samples at once
        // gets silence and does not block on this call.
        const WaveResult r = sdlSink.open(d, format);
        if (r != kWaveNoError) {
            std::lock_guard<std::mutex> lock(d->mutex);
            // Taken back so that the next attempt is not refused as already in use.
            d->open = false;
            return r;
        }
    } else {
        SetVirtualAudioSource(kSidAudioSlot, VirtualSource);
    }
    *device = d;
    std::unique_lock<std::mutex> lock(d->mutex);
    Notify(d, lock, kWaveMessageOpen, 0);
    return kWaveNoError;
}

// Queue and play position stay as they are, so WaveOutRestart goes on in the middle of a buffer;
// meanwhile Consume delivers silence.
WaveResult WaveOutPause(WaveDevice* device) {
    calls.fetch_add(1);
    if (!Valid(device)) return kWaveErrorInvalidHandle;
    std::lock_guard<std::mutex> lock(device->mutex);
    if (!device->open) return kWaveErrorInvalidHandle;
    device->paused = true;
    device->changed.notify_all();
    return kWaveNoError;
}

WaveResult WaveOutRestart(WaveDevice* device) {
    calls.fetch_add(1);
    if (!Valid(device)) return kWaveErrorInvalidHandle;
    std::lock_guard<std::mutex> lock(device->mutex);
    if (!device->open) return kWaveErrorInvalidHandle;
    device->paused = false;
    device->changed.notify_all();
    return kWaveNoError;
}

// Hands back every queued buffer as done, played or not. The pause state stays, and the buffers
// are not listed as awaiting, so the silence that follows is no underrun.
WaveResult WaveOutReset(WaveDevice* device) {
    calls.fetch_add(1);
    if (!Valid(device)) return kWaveErrorInvalidHandle;
    std::unique_lock<std::mutex> lock(device->mutex);
    if (!device->open) return kWaveErrorInvalidHandle;
    WaveHeader* h = device->head;
    // The list is detached before the first callback, so a buffer written from a callback starts a
    // new queue that this loop does not touch.
    device->head = device->tail = nullptr;
    device->queued = 0;
    device->awaitingCount = 0;
    device->changed.notify_all();
    while (h) {
        // Read before Notify, because the client may queue the header again and so overwrite its
        // next field.
        WaveHeader* next = h->next;
        h->next = nullptr;
        h->flags = (h->flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
        Notify(device, lock, kWaveMessageDone, reinterpret_cast<std::uintptr_t>(h));
        h = next;
    }
    return kWaveNoError;
}

WaveResult WaveOutClose(WaveDevice* device) {
    calls.fetch_add(1);
    if (!Valid(device)) return kWaveErrorInvalidHandle;
    {
        std::unique_lock<std::mutex> lock(device->mutex);
        if (!device->open) return kWaveErrorInvalidHandle;
        // The client must call WaveOutReset first to get its queued buffers back.
        if (device->head) return kWaveErrorStillPlaying;
        // Cleared before the wait, so a consumer returning from its callback finds the device
        // closed and leaves its loop.
        device->open = false;
        device->changed.notify_all();
        // A consumer may be inside a done notification; the client's records must outlive it.
        device->changed.wait(lock, [device] { return device->notifying == 0; });
    }
    if (device->backend == WaveBackend::Sdl) sdlSink.close(device);
    else SetVirtualAudioSource(kSidAudioSlot, nullptr);
    // Sent last, when no counted notification is running and the backend has been detached.
    const WaveNotify fn = device->notify;
    if (fn) fn(device, kWaveMessageClose, device->instance, 0, 0);
    return kWaveNoError;
}

// Marks a header as fit for writing. The mark survives playing, so one call serves any number of
// writes. Empty buffers and half samples are refused: a length of 3 bytes fails with a block of 2.
WaveResult WaveOutPrepareHeader(WaveDevice* device, WaveHeader* header, std::size_t headerSize) {
    calls.fetch_add(1);
    if (!Valid(device)) return kWaveErrorInvalidHandle;
    WaveResult failure;
    if (TakeInjectedFailure(device, WaveCall::Prepare, &failure)) return failure;
    std::lock_guard<std::mutex> lock(device->mutex);
    if (!device->open) return kWaveErrorInvalidHandle;
    if (!header || headerSize < sizeof(WaveHeader) || !header->data || header->bufferLength == 0 ||
        header->bufferLength % device->format.blockAlign != 0)
        return kWaveErrorInvalidParameter;
    if (header->flags & kWaveHeaderInQueue) return kWaveErrorStillPlaying;
    header->flags |= kWaveHeaderPrepared;
    return kWaveNoError;
}

// Succeeds on a header that was never prepared, but not on one still queued.
WaveResult WaveOutUnprepareHeader(WaveDevice* device, WaveHeader* header, std::size_t headerSize) {
    calls.fetch_add(1);
    if (!Valid(device)) return kWaveErrorInvalidHandle;
    WaveResult failure;
    if (TakeInjectedFailure(device, WaveCall::Unprepare, &failure)) return failure;
    std::lock_guard<std::mutex> lock(device->mutex);
    if (!device->open) return kWaveErrorInvalidHandle;
    if (!header || headerSize < sizeof(WaveHeader)) return kWaveErrorInvalidParameter;
    if (header->flags & kWaveHeaderInQueue) return kWaveErrorStillPlaying;
    header->flags &= ~kWaveHeaderPrepared;
    return kWaveNoError;
}

WaveResult WaveOutWrite(WaveDevice* device, WaveHeader* header, std::size_t headerSize) {
    calls.fetch_add(1);
    if (!Valid(device)) return kWaveErrorInvalidHandle;
    WaveResult result = kWaveNoError;
    // An armed failure is used up here even if the checks below refuse the call for another
    // reason.
    const bool injectedFailure = TakeInjectedFailure(device, WaveCall::Write, &result);
    std::lock_guard<std::mutex> lock(device->mutex);
    if (!device->open) return kWaveErrorInvalidHandle;
    if (!header || headerSize < sizeof(WaveHeader)) return kWaveErrorInvalidParameter;
    // An injected failure stands in for the header's own state checks.
    if (!injectedFailure) {
        if (!(header->flags & kWaveHeaderPrepared)) result = kWaveErrorUnprepared;
        else if (header->flags & kWaveHeaderInQueue) result = kWaveErrorStillPlaying;
    }
    // Written or not, this buffer is no longer on its way back.
    Forget(device, header);
    // A waiting consumer cannot go on until this function releases the mutex, so it finds the
    // header already linked. After a failed write it sees that one buffer fewer is due and need
    // not wait out the timeout.
    device->changed.notify_all();
    if (result != kWaveNoError) return result;
    header->flags = (header->flags & ~kWaveHeaderDone) | kWaveHeaderInQueue;
    header->next = nullptr;
    // Playing starts from the first byte again, so the same buffer can be refilled and reused.
    header->played = 0;
    if (device->tail) device->tail->next = header;
    else device->head = header;
    device->tail = header;
    ++device->queued;
    return kWaveNoError;
}

void WaveOutGetErrorText(WaveResult result, char* text, std::size_t size) {
    if (!text || size == 0) return;
    // snprintf cuts a long text to size and still ends it with a zero.
    std::snprintf(text, size, "%s", ErrorText(result));
}

// Without a registered SDL sink that can show messages, the message is recorded for
// VirtualWaveMessages instead, with null texts as empty strings.
void WaveOutShowMessage(const char* caption, const char* text) {
    if (selectedBackend.load() == WaveBackend::Sdl && sdlSinkRegistered.load() && sdlSink.showMessage) {
        sdlSink.showMessage(caption, text);
        return;
    }
    std::lock_guard<std::mutex> lock(virtualMutex);
    virtualMessages.push_back({caption ? caption : "", text ? text : ""});
}

// Both counters run on across streams and backends; nothing here sets them back. The call count
// includes calls that were refused.
long WaveOutUnderruns() { return underruns.load(); }
long WaveOutCallCount() { return calls.load(); }

int WaveDeviceConsume(WaveDevice* device, std::int16_t* out, int frames) {
    // Never waits for a refill: a dry queue with buffers due gives silence and one underrun for
    // this call.
    return Consume(device, out, frames, false);
}

int VirtualWaveConsume(std::int16_t* out, int frames) {
    const int taken = Consume(&virtualDevice, out, frames, true);
    std::lock_guard<std::mutex> lock(virtualMutex);
    // Only samples that came from buffers are recorded, not the silence that pads a short request.
    if (virtualRecording) virtualPlayed.insert(virtualPlayed.end(), out, out + taken);
    return taken;
}

bool VirtualWaveOpen() {
    std::lock_guard<std::mutex> lock(virtualDevice.mutex);
    return virtualDevice.open;
}

bool VirtualWavePaused() {
    std::lock_guard<std::mutex> lock(virtualDevice.mutex);
    return virtualDevice.paused;
}

// Includes the buffer now playing, until its last sample has been taken.
int VirtualWaveQueued() {
    std::lock_guard<std::mutex> lock(virtualDevice.mutex);
    return virtualDevice.queued;
}

std::vector<std::int16_t> VirtualWavePlayed() {
    std::lock_guard<std::mutex> lock(virtualMutex);
    return virtualPlayed;
}

// Clears the record when switching off as well as on, so read VirtualWavePlayed first.
void SetVirtualWaveRecording(bool on) {
    std::lock_guard<std::mutex> lock(virtualMutex);
    virtualRecording = on;
    virtualPlayed.clear();
}

// Arms one failure for the next such call on the virtual backend. A second one for the same call
// replaces the first, and kWaveNoError disarms it.
void FailNextVirtualWaveCall(WaveCall call, WaveResult result) {
    std::lock_guard<std::mutex> lock(virtualMutex);
    injected[static_cast<int>(call)] = result;
}

std::vector<WaveMessage> VirtualWaveMessages() {
    std::lock_guard<std::mutex> lock(virtualMutex);
    return virtualMessages;
}

void ClearVirtualWaveMessages() {
    std::lock_guard<std::mutex> lock(virtualMutex);
    virtualMessages.clear();
}

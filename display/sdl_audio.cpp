#include "display/sdl_audio.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "display/audio_output.h"
#include "display/display.h"
#include "display/runtime.h"

namespace {
enum class State { NotAsked, Opening, Open, Failed };

// Shared by the main thread and the opener thread. The opener never holds the mutex while it is
// inside SDL, so the main thread only ever waits for it as long as it chooses to.
struct Opener {
    std::mutex mutex;
    std::condition_variable answered;  // the device is Open or Failed
    State state = State::NotAsked;
    SDL_AudioDeviceID id = 0;
    int blockFrames = 0;
    bool late = false;     // the main thread gave up waiting for the attempt
    bool exiting = false;  // the process ends
};
// Never destroyed: a hung attempt may still hold the opener thread when the process ends.
Opener& opener = *new Opener;

// The client the device plays. Changed only while the device is paused, or under its lock.
std::atomic<const SdlAudioClient*> current{nullptr};

// One stereo device for both players, since some of SDL's drivers (the dummy one among them)
// open only one device at a time.
void FillDevice(void*, Uint8* stream, int bytes) {
    const SdlAudioClient* client = current.load(std::memory_order_relaxed);
    if (!client) {
        SDL_memset(stream, 0, static_cast<std::size_t>(bytes));
        return;
    }
    if (client->channels == 2) {
        client->callback(nullptr, stream, bytes);
        return;
    }
    // Mono into the first half, then spread to both sides from the end, where nothing is lost.
    const int frames = bytes / 4;
    client->callback(nullptr, stream, frames * 2);
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    for (int i = frames - 1; i >= 0; --i) samples[2 * i] = samples[2 * i + 1] = samples[i];
}

// ALSA prints its own errors on stderr while SDL probes for a device (eight lines and more where
// there is no card). The program says it once, in its own words, so they are silenced for the
// probe. libasound is looked up at run time: SDL loads it the same way, and it may be missing.
#ifdef __EMSCRIPTEN__
void QuietAudioLibrary(bool) {}  // a page has no ALSA
#else
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
void QuietAudioLibrary(bool quiet) {
    using SetHandler = int (*)(AlsaErrorHandler);
    static SetHandler set = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        return alsa ? reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")) : nullptr;
    }();
    if (set) set(quiet ? IgnoreAlsaError : nullptr);  // null restores ALSA's own
}
#endif

// On the opener thread: the one attempt of the run. It is not repeated when it fails, so that
// tune and module changes cost nothing on a machine without sound.
int RunOpener(void*) {
    QuietAudioLibrary(true);
    std::string why;
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec have{};
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else {
        SDL_AudioSpec want{};
        want.freq = kAudioRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
#ifdef __EMSCRIPTEN__
        // In a page the callback runs on the main thread, between frames and whatever else the
        // browser does there: 93 ms blocks keep up where 23 ms and 46 ms ones came late on a busy
        // machine.
        want.samples = 4096;
#else
        want.samples = 1024;
#endif
        want.callback = FillDevice;
        // No changes allowed: SDL converts to whatever the hardware takes. It opens paused.
        id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) why = SDL_GetError();
    }
    QuietAudioLibrary(false);
    {
        std::lock_guard<std::mutex> lock(opener.mutex);
        opener.id = id;
        opener.blockFrames = have.samples;
        opener.state = id ? State::Open : State::Failed;
        opener.late = false;
        opener.answered.notify_all();
    }
    if (!id) ReportNoAudioDevice(why.c_str());
    return 0;
}

// Closes the device at exit, so that its thread stops before the program's objects go; a hung
// attempt is left where it is, and so is everything SDL holds.
void CloseAtExit() {
    std::lock_guard<std::mutex> lock(opener.mutex);
    opener.exiting = true;
    if (opener.state != State::Open) return;
    SDL_CloseAudioDevice(opener.id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    opener.state = State::Failed;
}

// Waits for the attempt until the deadline or a close request.
void AwaitAnswer(std::unique_lock<std::mutex>& lock) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAudioOpenDeadlineMs);
    while (opener.state == State::Opening) {
        if (DisplayCloseRequested() || std::chrono::steady_clock::now() >= deadline) return;
        // A signal only sets a flag, so the wait looks at it a few times a frame.
        opener.answered.wait_for(lock, std::chrono::milliseconds(5));
    }
}
}  // namespace

bool ResumeSdlAudio(const SdlAudioClient* client, int* blockFrames) {
    std::unique_lock<std::mutex> lock(opener.mutex);
    if (opener.exiting) return false;
    if (opener.state == State::NotAsked) {
        opener.state = State::Opening;
        std::atexit(CloseAtExit);
#ifdef __EMSCRIPTEN__
        // A page has no threads, and the browser answers at once.
        lock.unlock();
        RunOpener(nullptr);
        lock.lock();
#else
        // An SDL thread, so that SDL frees what it keeps per thread (its error text) at the end.
        // Detached: it may hang in SDL past the program's end.
        SDL_Thread* thread = SDL_CreateThread(RunOpener, "vqm-audio-open", nullptr);
        if (!thread) {
            opener.state = State::Failed;
            lock.unlock();
            ReportNoAudioDevice(SDL_GetError());
            return false;
        }
        SDL_DetachThread(thread);
#endif
    }
    if (opener.state == State::Opening && !opener.late) {
        AwaitAnswer(lock);
        if (opener.state == State::Opening && !DisplayCloseRequested()) {
            // No more waits until the attempt ends: every one would be as long.
            opener.late = true;
            lock.unlock();
            ReportNoAudioDevice("no answer from the sound system within a second");
            return false;
        }
    }
    if (opener.state != State::Open) return false;
    const SDL_AudioDeviceID id = opener.id;
    *blockFrames = opener.blockFrames;
    lock.unlock();
    SDL_LockAudioDevice(id);  // the callback runs under this lock
    current.store(client, std::memory_order_relaxed);
    SDL_UnlockAudioDevice(id);
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void PauseSdlAudio(const SdlAudioClient* client) {
    std::unique_lock<std::mutex> lock(opener.mutex);
    if (opener.state != State::Open || current.load(std::memory_order_relaxed) != client) return;
    const SDL_AudioDeviceID id = opener.id;
    lock.unlock();
    SDL_PauseAudioDevice(id, 1);  // takes the device's lock, which the callback runs under
    current.store(nullptr, std::memory_order_relaxed);
}

#include "display/sdl_audio.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "display/audio_output.h"
#include "display/display.h"
#include "display/runtime.h"

namespace {
enum class State { NotAsked, Asked, Opening, Open, Failed };

struct Slot {
    const SdlAudioDevice* device = nullptr;
    State state = State::NotAsked;
    SDL_AudioDeviceID id = 0;
    int samples = 0;
};

// Shared by the main thread and the opener thread. The opener never holds the mutex while it is
// inside SDL, so the main thread only ever waits for it as long as it chooses to.
struct Opener {
    std::mutex mutex;
    std::condition_variable asked;     // a slot became Asked
    std::condition_variable answered;  // a slot became Open or Failed
    Slot slots[4];
    bool started = false;    // the thread runs
    bool audioUp = false;    // SDL's audio is initialised (once per run)
    bool audioDown = false;  // its initialisation failed: nothing opens this run
    bool busy = false;       // an attempt is inside SDL
    bool late = false;       // the main thread gave up waiting for the attempt in progress
    bool exiting = false;    // the process ends: no more attempts
};
// Never destroyed: a hung attempt may still hold the opener thread when the process ends.
Opener& opener = *new Opener;

// ALSA prints its own errors on stderr while SDL probes for a device (eight lines and more where
// there is no card). The program says it once, in its own words, so they are silenced for the
// probe. libasound is looked up at run time: SDL loads it the same way, and it may be missing.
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

Slot* SlotOf(const SdlAudioDevice* device) {
    for (Slot& s : opener.slots) {
        if (s.device == device) return &s;
        if (!s.device) {
            s.device = device;
            return &s;
        }
    }
    return nullptr;  // more players than slots: never in this program
}

Slot* NextAsked() {
    for (Slot& s : opener.slots)
        if (s.state == State::Asked) return &s;
    return nullptr;
}

// On the opener thread, without the lock. Returns the device, 0 with `why` set when none opened.
SDL_AudioDeviceID OpenDevice(const SdlAudioDevice& device, bool initialise, int* samples, std::string* why) {
    QuietAudioLibrary(true);
    SDL_AudioDeviceID id = 0;
    if (initialise && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *why = SDL_GetError();
    } else {
        SDL_AudioSpec want{}, have{};
        want.freq = kAudioRate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(device.channels);
        want.samples = 1024;
        want.callback = device.callback;
        // No changes allowed: SDL converts to whatever the hardware takes. It opens paused.
        id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) *why = SDL_GetError();
        *samples = have.samples;
    }
    QuietAudioLibrary(false);
    return id;
}

void RunOpener() {
    std::unique_lock<std::mutex> lock(opener.mutex);
    for (;;) {
        opener.asked.wait(lock, [] { return opener.exiting || NextAsked(); });
        if (opener.exiting) return;
        Slot* slot = NextAsked();
        slot->state = State::Opening;
        const SdlAudioDevice device = *slot->device;
        std::string why = "SDL's audio did not start";
        SDL_AudioDeviceID id = 0;
        int samples = 0;
        if (!opener.audioDown) {
            const bool initialise = !opener.audioUp;
            opener.busy = true;
            lock.unlock();
            id = OpenDevice(device, initialise, &samples, &why);
            lock.lock();
            opener.busy = false;
            if (initialise) {
                // A failed open after a good start leaves SDL's audio up for the other player.
                opener.audioUp = id != 0 || SDL_WasInit(SDL_INIT_AUDIO) != 0;
                opener.audioDown = !opener.audioUp;
            }
        }
        slot->id = id;
        slot->samples = samples;
        slot->state = id ? State::Open : State::Failed;
        opener.late = false;
        opener.answered.notify_all();
        if (!id) {
            lock.unlock();
            ReportNoAudioDevice(why.c_str());
            lock.lock();
        }
    }
}

// Closes the devices at exit when no attempt is inside SDL, so their threads stop before the
// program's objects go; a hung attempt is left where it is, and so is everything SDL holds.
void CloseAtExit() {
    std::lock_guard<std::mutex> lock(opener.mutex);
    opener.exiting = true;
    opener.asked.notify_all();
    if (opener.busy) return;
    for (Slot& s : opener.slots) {
        if (s.state != State::Open) continue;
        SDL_CloseAudioDevice(s.id);
        s.state = State::Failed;
    }
    if (opener.audioUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    opener.audioUp = false;
}

// Waits for the slot's answer until the deadline or a close request.
void AwaitAnswer(std::unique_lock<std::mutex>& lock, const Slot& slot) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAudioOpenDeadlineMs);
    while (slot.state == State::Asked || slot.state == State::Opening) {
        if (DisplayCloseRequested() || std::chrono::steady_clock::now() >= deadline) return;
        // A signal only sets a flag, so the wait looks at it a few times a frame.
        opener.answered.wait_for(lock, std::chrono::milliseconds(5));
    }
}
}  // namespace

bool ResumeSdlAudio(const SdlAudioDevice* device, int* samples) {
    std::unique_lock<std::mutex> lock(opener.mutex);
    Slot* slot = SlotOf(device);
    if (!slot || opener.exiting) return false;
    if (slot->state == State::NotAsked) {
        slot->state = State::Asked;
        if (!opener.started) {
            opener.started = true;
            std::atexit(CloseAtExit);
            std::thread(RunOpener).detach();  // it may hang in SDL past the program's end
        }
        opener.asked.notify_one();
    }
    const bool pending = slot->state == State::Asked || slot->state == State::Opening;
    if (pending && !opener.late) {
        AwaitAnswer(lock, *slot);
        if (slot->state != State::Open && slot->state != State::Failed && !DisplayCloseRequested()) {
            // No more waits until the attempt in progress ends: every one would be as long.
            opener.late = true;
            lock.unlock();
            ReportNoAudioDevice("no answer from the sound system within a second");
            return false;
        }
    }
    if (slot->state != State::Open) return false;
    const SDL_AudioDeviceID id = slot->id;
    *samples = slot->samples;
    lock.unlock();
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void PauseSdlAudio(const SdlAudioDevice* device) {
    std::unique_lock<std::mutex> lock(opener.mutex);
    Slot* slot = SlotOf(device);
    if (!slot || slot->state != State::Open) return;
    const SDL_AudioDeviceID id = slot->id;
    lock.unlock();
    SDL_PauseAudioDevice(id, 1);  // takes the device's lock, which the callback runs under
}

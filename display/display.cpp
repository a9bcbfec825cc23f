#include "display/display.h"

#include <atomic>
#include <cstring>

#include "display/input.h"
#include "display/pacing.h"
#include "display/runtime.h"

namespace {
DisplaySettings settings = {0, nullptr, 1, 0, 1};
const DisplayBackend* backend = nullptr;
int openWidth = 0;
int openHeight = 0;
bool isOpen = false;
char failure[256] = "";
std::atomic<bool> closeRequested{false};
FramePacer pacer;

// Long enough to cost nothing, short enough that a signal is noticed soon while hidden.
constexpr double kHiddenWait = 0.05;

// Only reached while open, and opening needs a backend.
const DisplayBackend& Backend() { return *backend; }

void PumpEvents() {
    InputPumpBegin();
    Backend().pump();
    InputPumpEnd();
}

// Nobody sees the frames: draw none and wake only for events. The clocks are read from the time,
// and the music plays on its own threads, so both are right when the window comes back.
void WaitWhileHidden() {
    while (!Backend().shown() && !DisplayCloseRequested()) {
        Backend().wait(kHiddenWait);
        PumpEvents();
    }
    pacer = FramePacer{};  // that frame was as long as the window was away
}
}  // namespace

void DisplaySetup(std::uint8_t ask, const char* text, std::int32_t windowed, std::uint8_t frameless) {
    settings.ask = ask;
    settings.questionText = (text && text[0] != 0) ? text : "Fullscreen Mode ?";
    if (ask == 0) settings.windowed = windowed;
    settings.frameless = frameless;
}

void DisplayAllowClose(std::uint8_t flag) { settings.closeAllowed = flag; }

std::int32_t DisplayOpen(const char* title, std::int32_t width, std::int32_t height) {
    openWidth = width;
    openHeight = height;
    failure[0] = 0;
    if (!backend) {
        std::strncpy(failure, "no display backend is selected", sizeof failure - 1);
        isOpen = false;
        return 0;
    }
    const std::int32_t ok = Backend().open(title, width, height, settings, failure, sizeof failure);
    isOpen = ok != 0;
    pacer = FramePacer{};
    if (!isOpen && failure[0] == 0) std::strncpy(failure, "the display could not be opened", sizeof failure - 1);
    return ok;
}

std::int32_t DisplayUpdate(const std::uint32_t* pixels) {
    if (!isOpen) return 0;
    PumpEvents();
    if (!Backend().shown()) {
        WaitWhileHidden();
        return 1;
    }
    std::int32_t presented = 1;
    if (PacerShouldPresent(&pacer, CurrentTime())) presented = Backend().present(pixels, openWidth, openHeight);
    SleepUntil(PacerEndFrame(&pacer, CurrentTime()));
    return presented;
}

void DisplayClose() {
    if (!isOpen) return;
    Backend().close();
    isOpen = false;
}

void HideSystemPointer() {
    if (isOpen) Backend().hidePointer();
}

bool DisplayCloseRequested() { return closeRequested.load(std::memory_order_relaxed); }

// Called from the event pump and from signal handlers, so it only sets a flag.
void RequestDisplayClose() { closeRequested.store(true, std::memory_order_relaxed); }

void SelectDisplayBackend(const DisplayBackend* b) {
    backend = b;
    closeRequested.store(false);
    settings = {0, nullptr, 1, 0, 1};
}

const char* DisplayOpenFailure() { return failure; }

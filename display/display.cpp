#include "display/display.h"

#include <atomic>
#include <cstring>

#include "display/null_display.h"

namespace {
DisplaySettings settings = {0, nullptr, 1, 0, 1};
const DisplayBackend* backend = nullptr;
int openWidth = 0;
int openHeight = 0;
bool isOpen = false;
char failure[256] = "";
std::atomic<bool> closeRequested{false};

const DisplayBackend& Backend() { return backend ? *backend : NullDisplayBackend(); }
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
    const std::int32_t ok = Backend().open(title, width, height, settings, failure, sizeof failure);
    isOpen = ok != 0;
    if (!isOpen && failure[0] == 0) std::strncpy(failure, "the display could not be opened", sizeof failure - 1);
    return ok;
}

std::int32_t DisplayUpdate(const std::uint32_t* pixels) {
    if (!isOpen) return 0;
    return Backend().update(pixels, openWidth, openHeight);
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

const DisplaySettings& CurrentDisplaySettings() { return settings; }

void SelectDisplayBackend(const DisplayBackend* b) {
    backend = b;
    closeRequested.store(false);
    settings = {0, nullptr, 1, 0, 1};
}

const char* DisplayOpenFailure() { return failure; }

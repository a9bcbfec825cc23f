#pragma once
// The display layer: one window, full screen or windowed, that shows the FrameBuffer each frame.
// The operations dispatch to a backend: SDL2 for the real program, the null backend for tests
// and scripted sessions.
#include <cstdint>

void DisplaySetup(std::uint8_t ask, const char* text, std::int32_t windowed, std::uint8_t frameless);
void DisplayAllowClose(std::uint8_t flag);
std::int32_t DisplayOpen(const char* title, std::int32_t width, std::int32_t height);  // 1 ok, 0 failed
// One program frame: pumps events, presents the frame, and returns when the frame's time is up, so
// that the program runs 60 frames per second of the clock whatever the display's refresh rate.
// A frame that is late is not presented (that catches up on a slower display); while the window
// is hidden or minimised it waits for events instead and returns when the window is back or a
// close was requested. Returns 0 when the frame could not be presented.
std::int32_t DisplayUpdate(const std::uint32_t* pixels);
void DisplayClose();
void HideSystemPointer();

// True once the window manager or a signal asked the program to end. The phase loops test it so
// that the program leaves through its own shutdown.
bool DisplayCloseRequested();
void RequestDisplayClose();

struct DisplaySettings {
    std::uint8_t ask;
    const char* questionText;
    std::int32_t windowed;
    std::uint8_t frameless;
    std::uint8_t closeAllowed;
};

// A backend: the platform half of the operations above.
struct DisplayBackend {
    // Opens the window; returns 1 or 0. On failure writes a one-line reason into `why`.
    std::int32_t (*open)(const char* title, int width, int height, const DisplaySettings& settings, char* why,
                         int whySize);
    void (*pump)();                // pending events into the input state
    bool (*shown)();               // false while the window is hidden or minimised
    void (*wait)(double seconds);  // until an event arrives or the time is up
    // Shows the frame; may wait for the display's retrace. 0 when the frame was dropped.
    std::int32_t (*present)(const std::uint32_t* pixels, int width, int height);
    void (*close)();
    void (*hidePointer)();
};
void SelectDisplayBackend(const DisplayBackend* backend);  // until one is selected, DisplayOpen fails
const char* DisplayOpenFailure();  // the reason of the last failed DisplayOpen, or ""

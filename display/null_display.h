#pragma once
// The null display backend: presents nothing, keeps the last presented frame and takes its input
// from a script of timed events on the virtual clock. Presenting waits on the virtual clock for
// the next retrace of a display of the given refresh period, as vsync would.
#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"

struct ScriptEvent {
    enum class Type { KeyDown, KeyUp, MouseMove, ButtonDown, ButtonUp, Wheel, Save, End, Text };
    double time;  // seconds since the session started
    Type type;
    int a;             // key code, x, or wheel direction
    int b;             // y, or the modifiers of a key (kModShift, kModCtrl, kModAlt)
    std::string name;  // frame name for Save, the UTF-8 text for Text
};

// Parses the session script format (see the README). On error returns false and sets `error`
// to "line N: reason".
bool ParseSessionScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error);
int KeyCodeFromName(const std::string& name);  // -1 when unknown

const DisplayBackend& NullDisplayBackend();

struct NullDisplayOptions {
    double refreshSeconds = 1.0 / 60.0;  // 0: no vsync, presenting takes no time
    bool failOpen = false;               // DisplayOpen returns 0, as with no screen
};
// Installs the script and options and rewinds the session clock to the time of the next open.
void ConfigureNullDisplay(const std::vector<ScriptEvent>& events, const NullDisplayOptions& options);

using FrameSaver = void (*)(const std::string& name, const std::uint32_t* pixels, int width, int height);
void SetNullDisplayFrameSaver(FrameSaver saver);
using PumpHook = void (*)(long frameIndex);  // called in every pump, before script events
void SetNullDisplayPumpHook(PumpHook hook);
void SetNullDisplayShown(bool shown);  // false: as if hidden or minimised; reset by each open

const std::uint32_t* NullDisplayLastFrame();  // 800 × 600, all zero before the first frame
long NullDisplayFramesPresented();
double NullDisplaySessionTime();  // seconds since open on the virtual clock

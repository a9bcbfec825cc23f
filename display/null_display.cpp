/*
 * Runs a display session without a screen: a time-sorted list of scripted events feeds the input
 * layer, and presented frames are copied to a buffer that callers can read. ParseSessionScript
 * makes the events from text and ConfigureNullDisplay installs them; this must come before the
 * open, which already applies the events due at time zero. Each pump then applies what has fallen
 * due, and each present stores the frame, serves the requested saves and moves the virtual clock
 * to the next retrace. All of this shares one set of variables, so there is one session at a time.
 */
#include "display/null_display.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>

#include "display/frame.h"
#include "display/input.h"
#include "display/runtime.h"

namespace {
std::vector<ScriptEvent> script;
// Index of the first event not yet applied; it only moves forward until an open or a new
// configuration resets it.
std::size_t nextEvent = 0;
NullDisplayOptions options;
FrameSaver frameSaver = nullptr;
PumpHook pumpHook = nullptr;
// Sized for a full frame from the start, so it can be read before anything is presented.
std::vector<std::uint32_t> lastFrame(kFramePixels, 0);
long framesPresented = 0;
double sessionStart = 0;
// Names from Save events that wait for the next presented frame.
std::vector<std::string> pendingSaves;
bool shown = true;

struct KeyName {
    const char* name;
    int code;
};
// clang-format off
const KeyName kKeyNames[] = {
    {"Escape", kKeyEscape}, {"PageUp", kKeyPageUp}, {"PageDown", kKeyPageDown}, {"End", kKeyEnd},
    {"Home", kKeyHome},     {"Up", kKeyUp},         {"Down", kKeyDown},         {"F1", 112},
    {"F2", 113},            {"F3", 114},            {"F4", 115},                {"F5", 116},
    {"F6", 117},            {"F7", 118},            {"F8", 119},                {"F9", 120},
    {"F10", 121},           {"F11", 122},           {"F12", 123},           {"Left", kKeyLeft},
    {"Right", kKeyRight},   {"Backspace", kKeyBackspace}, {"Tab", kKeyTab}, {"Return", kKeyReturn},
    {"Space", kKeySpace},   {"Delete", kKeyDelete},
};
// clang-format on

void ApplyDueEvents() {
    const double now = CurrentTime() - sessionStart;
    // Stops at the first event that is not due, so the script must be sorted. The small tolerance
    // lets an event count as due when rounding in the summed clock leaves it a hair short of the
    // scripted time.
    while (nextEvent < script.size() && script[nextEvent].time <= now + 1e-9) {
        const ScriptEvent& e = script[nextEvent++];
        switch (e.type) {
        case ScriptEvent::Type::KeyDown: InputKeyEvent(e.a, true, false, static_cast<std::uint8_t>(e.b)); break;
        case ScriptEvent::Type::KeyUp: InputKeyEvent(e.a, false, false, static_cast<std::uint8_t>(e.b)); break;
        case ScriptEvent::Type::Text: InputText(e.name.c_str()); break;
        case ScriptEvent::Type::MouseMove: InputMouseMove(e.a, e.b); break;
        case ScriptEvent::Type::ButtonDown: InputMouseButton(true); break;
        case ScriptEvent::Type::ButtonUp: InputMouseButton(false); break;
        case ScriptEvent::Type::Wheel: InputWheelStep(e.a); break;
        // Only notes the name. The pump comes before the present, and a late frame may be skipped,
        // so the picture saved is the next one really presented.
        case ScriptEvent::Type::Save: pendingSaves.push_back(e.name); break;
        case ScriptEvent::Type::End: RequestDisplayClose(); break;
        }
    }
}

std::int32_t NullOpen(const char*, int, int, const DisplaySettings&, char* why, int whySize) {
    if (options.failOpen) {
        std::snprintf(why, static_cast<std::size_t>(whySize), "no display is available");
        return 0;
    }
    // Must be set before the events are applied below, since their times count from it. A refused
    // open returns earlier and leaves the previous session's state alone.
    sessionStart = CurrentTime();
    nextEvent = 0;
    framesPresented = 0;
    shown = true;
    pendingSaves.clear();
    std::fill(lastFrame.begin(), lastFrame.end(), 0u);
    // Keys and buttons already held when the window opens count from the start.
    InputPumpBegin();
    // Being inside a pump matters: a press and release both due at time zero would otherwise
    // cancel out before the first poll.
    ApplyDueEvents();
    InputPumpEnd();
    return 1;
}

// The hook runs first, so input it injects precedes the script's, and a change it makes to the
// shown flag is seen by DisplayUpdate right after the pump. It gets the number of frames presented
// so far, 0 before the first.
void NullPump() {
    if (pumpHook) pumpHook(framesPresented);
    ApplyDueEvents();
}

bool NullShown() { return shown; }

// Takes the full time even if an event falls due within it; the pump that follows applies that
// event. The advance is what lets a hidden session reach its later events.
void NullWait(double seconds) { AdvanceVirtualClock(seconds); }

std::int32_t NullPresent(const std::uint32_t* pixels, int width, int height) {
    // The smaller count keeps the copy inside lastFrame when a larger window was opened.
    const int n = std::min(width * height, kFramePixels);
    std::memcpy(lastFrame.data(), pixels, static_cast<std::size_t>(n) * 4);
    ++framesPresented;
    // Every waiting name gets the same picture, this frame. The names are dropped afterwards even
    // if no saver is set.
    for (const std::string& name : pendingSaves)
        if (frameSaver) frameSaver(name, lastFrame.data(), kFrameWidth, kFrameHeight);
    pendingSaves.clear();
    if (options.refreshSeconds > 0) {
        // Waiting for the retrace: the next one strictly after now on the display's own grid.
        const double r = options.refreshSeconds;
        const double since = CurrentTime() - sessionStart;
        // With r = 1/60 and since = 0.020, since / r is 1.2, so the target is retrace 2 at 0.0333
        // and the clock moves 0.0133. The tolerance makes a time just under a retrace count as on
        // it, which gives a full period instead of a tiny wait.
        AdvanceVirtualClock((std::floor(since / r + 1e-9) + 1) * r - since);
    }
    return 1;
}

void NullClose() {}
void NullHidePointer() {}

const DisplayBackend kNullBackend = {NullOpen, NullPump, NullShown, NullWait, NullPresent, NullClose, NullHidePointer};
}  // namespace

const DisplayBackend& NullDisplayBackend() { return kNullBackend; }

void ConfigureNullDisplay(const std::vector<ScriptEvent>& events, const NullDisplayOptions& o) {
    script = events;
    // Taps and clicks put their release 0.05 s ahead, before later lines that may be due sooner,
    // so file order is not time order. A stable sort keeps events of equal time as they were
    // written.
    std::stable_sort(script.begin(), script.end(),
                     [](const ScriptEvent& x, const ScriptEvent& y) { return x.time < y.time; });
    options = o;
    nextEvent = 0;
    framesPresented = 0;
}

void SetNullDisplayFrameSaver(FrameSaver saver) { frameSaver = saver; }
void SetNullDisplayPumpHook(PumpHook hook) { pumpHook = hook; }
void SetNullDisplayShown(bool on) { shown = on; }
const std::uint32_t* NullDisplayLastFrame() { return lastFrame.data(); }
long NullDisplayFramesPresented() { return framesPresented; }
double NullDisplaySessionTime() { return CurrentTime() - sessionStart; }

// The match is exact, case included: "A" gives 65 and "7" gives 55, but "a" is unknown.
int KeyCodeFromName(const std::string& name) {
    for (const KeyName& k : kKeyNames)
        if (name == k.name) return k.code;
    // A letter or a digit names its own key.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return kKeyLetterA + (name[0] - 'A');
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return kKeyDigit0 + (name[0] - '0');
    return -1;
}

// Appends to *events in file order, unsorted, and does not clear it first. After an error the
// events of earlier lines, and perhaps the first half of the failing one, are still there.
// `events` must not be null; `error` may be.
bool ParseSessionScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    const double kTap = 0.05;  // how long a tap or click holds its key or button
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        const auto hash = line.find('#');
        // Comments are cut before anything else is read, so a type event cannot contain '#'.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        double t;
        std::string verb;
        // Reading the number fails on a blank line and on a wrong word alike; a second stream over
        // the line tells them apart.
        if (!(words >> t)) {
            std::string rest;
            if (std::istringstream(line) >> rest) return fail("expected a time in seconds");
            continue;  // blank line
        }
        if (t < 0) return fail("time must not be negative");
        if (!(words >> verb)) return fail("expected an event after the time");
        ScriptEvent e{t, ScriptEvent::Type::End, 0, 0, {}};
        if (verb == "key") {
            std::string how, name;
            if (!(words >> how >> name)) return fail("expected: key down|up|tap NAME");
            // Shift+, Ctrl+ and Alt+ before the name hold those modifiers for this key.
            int modifiers = 0;
            // Repeats until a pass strips nothing, so the order of prefixes is free.
            // "Alt+Shift+F1" loses Alt+ in the first pass and Shift+ in the second, leaving F1
            // with modifiers 4 | 1 = 5.
            for (bool more = true; more;) {
                more = false;
                for (const auto& [prefix, bit] :
                     {std::pair<std::string, int>{"Shift+", kModShift}, {"Ctrl+", kModCtrl}, {"Alt+", kModAlt}}) {
                    // The name must be longer than the prefix, so a bare "Shift+" stays whole and
                    // is reported as an unknown key.
                    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
                        modifiers |= bit;
                        name.erase(0, prefix.size());
                        more = true;
                    }
                }
            }
            const int code = KeyCodeFromName(name);
            if (code < 0) return fail("unknown key '" + name + "'");
            e.a = code;
            e.b = modifiers;
            if (how == "down") e.type = ScriptEvent::Type::KeyDown;
            else if (how == "up") e.type = ScriptEvent::Type::KeyUp;
            else if (how == "tap") {
                // The press is queued here; e then becomes the release, which the push at the end
                // of the loop adds.
                e.type = ScriptEvent::Type::KeyDown;
                events->push_back(e);
                e.type = ScriptEvent::Type::KeyUp;
                e.time = t + kTap;
            } else return fail("expected down, up or tap after key");
        } else if (verb == "mouse") {
            if (!(words >> e.a >> e.b)) return fail("expected: mouse X Y");
            e.type = ScriptEvent::Type::MouseMove;
        } else if (verb == "button") {
            std::string how;
            words >> how;
            if (how == "down") e.type = ScriptEvent::Type::ButtonDown;
            else if (how == "up") e.type = ScriptEvent::Type::ButtonUp;
            else return fail("expected: button down|up");
        } else if (verb == "click") {
            e.type = ScriptEvent::Type::ButtonDown;
            events->push_back(e);
            e.type = ScriptEvent::Type::ButtonUp;
            e.time = t + kTap;
        } else if (verb == "wheel") {
            int steps;
            if (!(words >> steps) || steps == 0) return fail("expected: wheel N (N > 0 forward, N < 0 backward)");
            e.type = ScriptEvent::Type::Wheel;
            e.a = steps < 0 ? -1 : 1;
            // Queues all steps but the last, which the common push adds: "wheel -3" gives two here
            // and one there, each with direction −1.
            for (int i = 1; i < (steps < 0 ? -steps : steps); ++i) events->push_back(e);
        } else if (verb == "save") {
            if (!(words >> e.name)) return fail("expected: save NAME");
            for (char c : e.name)
                if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
                    return fail("frame names use letters, digits, '_' and '-' only");
            e.type = ScriptEvent::Type::Save;
        } else if (verb == "end") {
            e.type = ScriptEvent::Type::End;
        } else if (verb == "type") {
            // The rest of the line, after one blank, is typed as it stands.
            std::getline(words, e.name);
            // Only one blank goes, so further leading blanks are typed. The line is used up by
            // now, and the check for extra words finds nothing.
            if (!e.name.empty() && e.name[0] == ' ') e.name.erase(0, 1);
            while (!e.name.empty() && (e.name.back() == ' ' || e.name.back() == '\r')) e.name.pop_back();
            if (e.name.empty()) return fail("expected: type TEXT");
            e.type = ScriptEvent::Type::Text;
        } else {
            return fail("unknown event '" + verb + "'");
        }
        std::string extra;
        // Catches leftovers for every verb, so that "mouse 10 20 30" fails instead of losing the
        // 30.
        if (words >> extra) return fail("unexpected '" + extra + "'");
        events->push_back(e);
    }
    return true;
}

#pragma once
// Input, polled and queued: the mouse state kept by the display's event pump, per key a down flag
// and a newly-pressed latch (there is no asynchronous key state to ask on this platform), and the
// frame's key presses and typed characters in the order they came.
#include <cstdint>
#include <span>

// Virtual-key codes of the keys the pumps report.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyPageUp = 33;
inline constexpr int kKeyPageDown = 34;
inline constexpr int kKeyEnd = 35;
inline constexpr int kKeyHome = 36;
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;
inline constexpr int kKeyDelete = 46;
inline constexpr int kKeyDigit0 = 48;   // 0..9 are 48..57
inline constexpr int kKeyLetterA = 65;  // A..Z are 65..90
inline constexpr int kKeyF1 = 112;      // F1..F12 are 112..123

struct InputState {
    int mouseX;
    int mouseY;
    int left;   // 1 while the left button is down
    int wheel;  // +1 per forward wheel event, −1 per backward one; wraps
};

// One key press or release, or one typed character, as the pump saw it.
struct InputEvent {
    enum class Type : std::uint8_t { KeyDown, KeyUp, Text };
    Type type;
    int key;                 // virtual-key code for KeyDown and KeyUp
    bool repeat;             // a KeyDown the keyboard repeats while the key is held
    std::uint8_t modifiers;  // kModShift | kModCtrl | kModAlt while the event happened
    std::uint8_t character;  // code page 437 code of a Text event
};
inline constexpr std::uint8_t kModShift = 1, kModCtrl = 2, kModAlt = 4;

// This frame's events, oldest first: those of the latest pump. Reading does not consume them, so
// every handler of the frame sees every event; the next pump replaces them.
std::span<const InputEvent> InputEvents();

int MouseX();
int MouseY();
int MouseLeft();
int MouseWheel();

// Down now, or pressed since the previous query of k. Clears k's newly-pressed latch.
bool KeyDown(int k);
// Down now and pressed since the previous query of k. Clears k's newly-pressed latch.
bool KeyFreshlyPressed(int k);

// Event side, called by the display backends while they pump events.
void InputMouseMove(int x, int y);  // frame pixels; stored as unsigned 16-bit values
void InputMouseButton(bool down);
void InputWheelStep(int direction);  // one step per event: negative backward, else forward
void InputKey(int k, bool down);
// The same into the event queue as well, with what the state does not keep: repeats (which leave
// the state alone) and the modifiers.
void InputKeyEvent(int k, bool down, bool repeat, std::uint8_t modifiers);
// Typed text in UTF-8: each character that code page 437 has becomes one Text event; control
// characters, malformed bytes and characters it lacks are dropped.
void InputText(const char* utf8);
// Code page 437 code of a Unicode character, 0 where it has none (or for a control character).
std::uint8_t Cp437FromCodePoint(char32_t c);
void InputReleaseAll();  // the button and every key up (queued too), as when the window loses focus
// A pump's events go between these two. A release that comes in the same pump as its press is
// held over to the next pump, so that the press still counts (freshly pressed, or the button
// down) at the poll in between. Events outside a pump take effect at once.
void InputPumpBegin();
void InputPumpEnd();
void ResetInput();  // all zero and no events, as at program start

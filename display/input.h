#pragma once
// Polled input: the mouse state kept by the display's event pump, and per key a down flag and a
// newly-pressed latch (there is no asynchronous key state to ask on this platform).
#include <cstdint>

// Virtual-key codes of the keys the program polls.
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyPageUp = 33;
inline constexpr int kKeyPageDown = 34;
inline constexpr int kKeyEnd = 35;
inline constexpr int kKeyHome = 36;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyDown = 40;
inline constexpr int kKeyF1 = 112;  // F1..F12 are 112..123
inline constexpr int kKeyF12 = 123;

struct InputState {
    int mouseX;
    int mouseY;
    int left;   // 1 while the left button is down
    int wheel;  // +1 per forward wheel event, −1 per backward one; wraps
};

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
void InputReleaseAll();  // the button and every key up, as when the window loses focus
// A pump's events go between these two. A release that comes in the same pump as its press is
// held over to the next pump, so that the press still counts (freshly pressed, or the button
// down) at the poll in between. Events outside a pump take effect at once.
void InputPumpBegin();
void InputPumpEnd();
void ResetInput();  // all zero, as at program start

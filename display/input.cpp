#include "display/input.h"

namespace {
InputState inputState = {};
bool keyIsDown[256] = {};
bool keyPressedSince[256] = {};

// A press and its release inside one pump would otherwise never be seen by the poll that follows:
// the release is held over to the start of the next pump, so the press reads as down for a frame.
bool inPump = false;
bool keyPressedThisPump[256] = {};
bool keyReleaseHeldOver[256] = {};
bool buttonPressedThisPump = false;
bool buttonReleaseHeldOver = false;

bool ValidKey(int k) { return k >= 0 && k < 256; }
}  // namespace

int MouseX() { return inputState.mouseX; }
int MouseY() { return inputState.mouseY; }
int MouseLeft() { return inputState.left; }
int MouseWheel() { return inputState.wheel; }

bool KeyDown(int k) {
    if (!ValidKey(k)) return false;
    const bool result = keyIsDown[k] || keyPressedSince[k];
    keyPressedSince[k] = false;
    return result;
}

bool KeyFreshlyPressed(int k) {
    if (!ValidKey(k)) return false;
    const bool result = keyIsDown[k] && keyPressedSince[k];
    keyPressedSince[k] = false;
    return result;
}

void InputMouseMove(int x, int y) {
    inputState.mouseX = x & 0xFFFF;
    inputState.mouseY = y & 0xFFFF;
}

void InputMouseButton(bool down) {
    if (down) {
        inputState.left = 1;
        buttonReleaseHeldOver = false;
        if (inPump) buttonPressedThisPump = true;
    } else if (inPump && buttonPressedThisPump) {
        buttonReleaseHeldOver = true;
    } else {
        inputState.left = 0;
    }
}

void InputWheelStep(int direction) {
    // The counter wraps as a 32-bit integer.
    const auto w = static_cast<unsigned>(inputState.wheel) + (direction < 0 ? 0xFFFFFFFFu : 1u);
    inputState.wheel = static_cast<int>(w);
}

void InputKey(int k, bool down) {
    if (!ValidKey(k)) return;
    if (down) {
        if (!keyIsDown[k]) keyPressedSince[k] = true;
        keyIsDown[k] = true;
        keyReleaseHeldOver[k] = false;
        if (inPump) keyPressedThisPump[k] = true;
    } else if (inPump && keyPressedThisPump[k]) {
        keyReleaseHeldOver[k] = true;
    } else {
        keyIsDown[k] = false;
    }
}

void InputReleaseAll() {
    InputMouseButton(false);
    for (int k = 0; k < 256; ++k)
        if (keyIsDown[k]) InputKey(k, false);
}

void InputPumpBegin() {
    if (buttonReleaseHeldOver) inputState.left = 0;
    buttonReleaseHeldOver = false;
    buttonPressedThisPump = false;
    for (int k = 0; k < 256; ++k) {
        if (keyReleaseHeldOver[k]) keyIsDown[k] = false;
        keyReleaseHeldOver[k] = false;
        keyPressedThisPump[k] = false;
    }
    inPump = true;
}

void InputPumpEnd() { inPump = false; }

void ResetInput() {
    inputState = {};
    for (int k = 0; k < 256; ++k)
        keyIsDown[k] = keyPressedSince[k] = keyPressedThisPump[k] = keyReleaseHeldOver[k] = false;
    inPump = buttonPressedThisPump = buttonReleaseHeldOver = false;
}

#include "display/input.h"

namespace {
InputState inputState = {};
bool keyIsDown[256] = {};
bool keyPressedSince[256] = {};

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

void InputMouseButton(bool down) { inputState.left = down ? 1 : 0; }

void InputWheelStep(int direction) {
    // The counter wraps as a 32-bit integer.
    const auto w = static_cast<unsigned>(inputState.wheel) + (direction < 0 ? 0xFFFFFFFFu : 1u);
    inputState.wheel = static_cast<int>(w);
}

void InputKey(int k, bool down) {
    if (!ValidKey(k)) return;
    if (down && !keyIsDown[k]) keyPressedSince[k] = true;
    keyIsDown[k] = down;
}

void ResetInput() {
    inputState = {};
    for (int k = 0; k < 256; ++k) keyIsDown[k] = keyPressedSince[k] = false;
}

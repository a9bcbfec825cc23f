#include "display/input.h"

#include <vector>

#include "display/code_page.h"

namespace {
InputState inputState = {};
std::vector<InputEvent> events;
// Far more than one pump brings; past it a stuck source cannot grow the queue without end.
constexpr std::size_t kMaxEvents = 4096;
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

void Queue(const InputEvent& e) {
    if (events.size() < kMaxEvents) events.push_back(e);
}

// The next character of a UTF-8 string at s[*i], moving *i past it; a malformed or overlong
// sequence gives 0xFFFD and moves one byte.
char32_t NextCodePoint(const unsigned char* s, std::size_t* i) {
    const unsigned char b = s[*i];
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) {
        ++*i;
        return 0xFFFD;
    }
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((s[*i + k] & 0xC0) != 0x80) {
            ++*i;
            return 0xFFFD;
        }
        c = (c << 6) | (s[*i + k] & 0x3F);
    }
    constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++*i;
        return 0xFFFD;
    }
    *i += static_cast<std::size_t>(extra) + 1;
    return c;
}
}  // namespace

std::span<const InputEvent> InputEvents() { return events; }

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

void InputKeyEvent(int k, bool down, bool repeat, std::uint8_t modifiers) {
    if (!ValidKey(k)) return;
    if (!repeat) InputKey(k, down);
    Queue({down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, k, repeat && down, modifiers, 0});
}

std::uint8_t Cp437FromCodePoint(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
    if (c == 0x2302) return 0x7F;  // the house sign sits where ASCII has DEL
    for (int i = 0; i < 128; ++i)
        if (kCodePage437High[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    return 0;
}

void InputText(const char* utf8) {
    if (!utf8) return;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    for (std::size_t i = 0; s[i] != 0;) {
        const std::uint8_t code = Cp437FromCodePoint(NextCodePoint(s, &i));
        if (code != 0) Queue({InputEvent::Type::Text, 0, false, 0, code});
    }
}

void InputReleaseAll() {
    InputMouseButton(false);
    // A handler that follows the queue must see these keys go up as well.
    for (int k = 0; k < 256; ++k)
        if (keyIsDown[k]) InputKeyEvent(k, false, false, 0);
}

void InputPumpBegin() {
    events.clear();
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
    events.clear();
    for (int k = 0; k < 256; ++k)
        keyIsDown[k] = keyPressedSince[k] = keyPressedThisPump[k] = keyReleaseHeldOver[k] = false;
    inPump = buttonPressedThisPump = buttonReleaseHeldOver = false;
}

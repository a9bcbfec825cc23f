#include "display/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/convert.h"
#include "display/input.h"
#include "display/scaling.h"

namespace {
struct SdlDisplay {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Streaming texture the rows are converted into, enlarged by the plan's whole factor. The
    // enlargement is done here rather than by a render pass: with software rendering an extra
    // full-screen pass costs far more than replicating pixels on the way in.
    SDL_Texture* frame = nullptr;
    ScalePlan plan = {1, ScaleFilter::Nearest, 0, 0, 0, 0};
    RowConverter converter = nullptr;
    int bytesPerPixel = 4;
    bool windowed = false;
    bool frameless = false;
    bool shown = false;
    bool minimised = false;
    bool screenSaverWasOn = false;
    bool buttonHeldOutside = false;  // down when the window opened, before it saw any button event
    int width = 0;
    int height = 0;
    float pixelRatio = 1;
};
SdlDisplay sdl;
bool startInWindow = false;
const unsigned char* windowIcon = nullptr;  // square RGBA, windowIconSize pixels a side
int windowIconSize = 0;
// Pumps left in which to look for the frame a window manager puts around the window: it is
// known only some time after the window is shown, and the window must fit with it.
int frameChecksLeft = 0;
constexpr int kFrameChecks = 60;

void Fail(char* why, int whySize, const char* what) {
    std::snprintf(why, static_cast<std::size_t>(whySize), "%s: %s", what, SDL_GetError());
}

void SdlClose();

// The window manager reads the icon when the window is mapped, so it goes on before the window shows.
void SetWindowIcon() {
    if (!windowIcon || windowIconSize <= 0) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, windowIconSize, windowIconSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;  // a window without an icon still works
    for (int y = 0; y < windowIconSize; ++y) {
        std::memcpy(static_cast<unsigned char*>(icon->pixels) + y * icon->pitch, windowIcon + y * windowIconSize * 4,
                    static_cast<std::size_t>(windowIconSize) * 4);
    }
    SDL_SetWindowIcon(sdl.window, icon);
    SDL_FreeSurface(icon);
}

SDL_Texture* CreateFrameTexture(int scale) {
    SDL_Texture* t = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                       sdl.width * scale, sdl.height * scale);
    return t;
}

// Re-plans the scaling for the renderer's output size, which changes with the window.
void LayOut() {
    int outW = 0, outH = 0, winW = 0, winH = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &outW, &outH);
    SDL_GetWindowSize(sdl.window, &winW, &winH);
    sdl.pixelRatio = winW > 0 ? static_cast<float>(outW) / winW : 1.0f;
    ScalePlan plan = PlanScaling(outW, outH, sdl.width, sdl.height);
    if (plan.prescale != sdl.plan.prescale) {
        SDL_Texture* t = CreateFrameTexture(plan.prescale);
        if (!t) {
            plan.prescale = 1;  // too large a texture for the renderer: smooth in one step
            t = CreateFrameTexture(1);
        }
        if (t) {
            SDL_DestroyTexture(sdl.frame);
            sdl.frame = t;
        } else {
            plan.prescale = sdl.plan.prescale;  // keep the texture there is
        }
    }
    SDL_SetTextureScaleMode(sdl.frame,
                            plan.filter == ScaleFilter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    sdl.plan = plan;
}

bool NoRealDisplay() {
    // Without a display SDL falls back to drivers that show nothing; that is no display unless
    // the user asked for such a driver by name.
    if (std::getenv("SDL_VIDEODRIVER")) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

SDL_Rect DesktopBounds() {
    const int display = sdl.window ? std::max(0, SDL_GetWindowDisplayIndex(sdl.window)) : 0;
    SDL_Rect r = {0, 0, sdl.width, sdl.height};
    SDL_GetDisplayBounds(display, &r);
    return r;
}

WindowSize WindowedSize() {
    const int display = sdl.window ? std::max(0, SDL_GetWindowDisplayIndex(sdl.window)) : 0;
    SDL_Rect usable = {0, 0, sdl.width, sdl.height};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = DesktopBounds();
    int top = 0, left = 0, bottom = 0, right = 0;
    if (sdl.window && SDL_GetWindowBordersSize(sdl.window, &top, &left, &bottom, &right) == 0) {
        usable.w -= left + right;  // the frame the window manager adds must fit as well
        usable.h -= top + bottom;
    }
    return PlanWindowSize(usable.w, usable.h, sdl.width, sdl.height);
}

void EnterWindow() {
    SDL_SetWindowFullscreen(sdl.window, 0);
    SDL_SetWindowBordered(sdl.window, sdl.frameless ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(sdl.window, SDL_TRUE);
    const WindowSize size = WindowedSize();
    SDL_SetWindowSize(sdl.window, size.w, size.h);
    SDL_SetWindowPosition(sdl.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    sdl.windowed = true;
    frameChecksLeft = kFrameChecks;
}

void FitWindowInItsFrame() {
    if (!sdl.windowed || frameChecksLeft <= 0) return;
    --frameChecksLeft;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(sdl.window, &top, &left, &bottom, &right) != 0) return;
    if (top + left + bottom + right == 0) return;
    frameChecksLeft = 0;
    const WindowSize size = WindowedSize();
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl.window, &w, &h);
    if (size.w < w || size.h < h) {
        SDL_SetWindowSize(sdl.window, size.w, size.h);
        SDL_SetWindowPosition(sdl.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

void EnterFullScreen() {
    frameChecksLeft = 0;
    // Also sized and placed by hand: where no window manager honours the full-screen state, a
    // borderless window the size of the desktop is full screen.
    const SDL_Rect desktop = DesktopBounds();
    SDL_SetWindowBordered(sdl.window, SDL_FALSE);
    SDL_SetWindowPosition(sdl.window, desktop.x, desktop.y);
    SDL_SetWindowSize(sdl.window, desktop.w, desktop.h);
    SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    sdl.windowed = false;
}

void ToggleFullScreen() {
    if (sdl.windowed) EnterFullScreen();
    else EnterWindow();
    LayOut();
}

std::int32_t SdlOpen(const char* title, int width, int height, const DisplaySettings& settings, char* why,
                     int whySize) {
    sdl = SdlDisplay{};
    sdl.width = width;
    sdl.height = height;
    sdl.windowed = settings.windowed != 0 || startInWindow;
    sdl.frameless = settings.windowed != 0 && settings.frameless != 0 && !startInWindow;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail(why, whySize, "cannot start the video system");
        return 0;
    }
    if (NoRealDisplay()) {
        // Name the display that was tried: a wrong or stale DISPLAY is the usual cause.
        const char* x11 = std::getenv("DISPLAY");
        std::snprintf(why, static_cast<std::size_t>(whySize),
                      "no display at DISPLAY=%s (only SDL's '%s' video driver is available)", x11 ? x11 : "(not set)",
                      SDL_GetCurrentVideoDriver());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return 0;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Rect where = DesktopBounds();
    if (sdl.windowed) {
        const WindowSize size = WindowedSize();
        where = {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), size.w, size.h};
        flags |= SDL_WINDOW_RESIZABLE;
        if (sdl.frameless) flags |= SDL_WINDOW_BORDERLESS;
    } else {
        // Made the desktop's size from the start, so that it also covers the screen where no
        // window manager honours the full-screen state.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    }
    sdl.window = SDL_CreateWindow(title, where.x, where.y, where.w, where.h, flags | SDL_WINDOW_HIDDEN);
    frameChecksLeft = sdl.windowed ? kFrameChecks : 0;
    if (!sdl.window) {
        Fail(why, whySize, "cannot create the window");
        SdlClose();
        return 0;
    }
    SetWindowIcon();
    SDL_ShowWindow(sdl.window);
    // Vsync unless SDL_RENDER_VSYNC=0 in the environment says otherwise; the pacing holds either way.
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdl.renderer) {
        Fail(why, whySize, "cannot create a renderer");
        SdlClose();
        return 0;
    }
    sdl.frame = CreateFrameTexture(1);
    if (!sdl.frame) {
        Fail(why, whySize, "cannot create the frame texture");
        SdlClose();
        return 0;
    }
    Uint32 format = 0;
    SDL_QueryTexture(sdl.frame, &format, nullptr, nullptr, nullptr);
    int bpp = 0;  // significant bits, not the stored size
    Uint32 r = 0, g = 0, b = 0, a = 0;
    SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a);
    // Bits per pixel as stored: 32 for the padded 24-bit formats, 16 for the 15-bit ones.
    sdl.bytesPerPixel = SDL_BYTESPERPIXEL(format);
    sdl.converter = SelectRowConverter(static_cast<std::uint32_t>(sdl.bytesPerPixel * 8), r, g, b);
    if (!sdl.converter) {
        std::snprintf(why, static_cast<std::size_t>(whySize), "the screen's pixel format %s is not supported",
                      SDL_GetPixelFormatName(format));
        SdlClose();
        return 0;
    }
    LayOut();
    const Uint32 state = SDL_GetWindowFlags(sdl.window);
    sdl.shown = (state & SDL_WINDOW_SHOWN) != 0;
    sdl.minimised = (state & SDL_WINDOW_MINIMIZED) != 0;
    sdl.screenSaverWasOn = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    SDL_DisableScreenSaver();
    // X11 sends the window no event for a button pressed before it opened, nor for its release,
    // so the button is read from the pointer's global state until the window sees one. A key held
    // then is not reported at all: it counts from its next press.
    if (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) {
        InputMouseButton(true);
        sdl.buttonHeldOutside = true;
    }
    return 1;
}

int KeyFromEvent(const SDL_KeyboardEvent& key) {
    const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
    switch (key.keysym.scancode) {
    case SDL_SCANCODE_ESCAPE: return kKeyEscape;
    case SDL_SCANCODE_PAGEUP: return kKeyPageUp;
    case SDL_SCANCODE_PAGEDOWN: return kKeyPageDown;
    case SDL_SCANCODE_HOME: return kKeyHome;
    case SDL_SCANCODE_END: return kKeyEnd;
    case SDL_SCANCODE_UP: return kKeyUp;
    case SDL_SCANCODE_DOWN: return kKeyDown;
    case SDL_SCANCODE_LEFT: return kKeyLeft;
    case SDL_SCANCODE_RIGHT: return kKeyRight;
    case SDL_SCANCODE_BACKSPACE: return kKeyBackspace;
    case SDL_SCANCODE_TAB: return kKeyTab;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return kKeyReturn;
    case SDL_SCANCODE_SPACE: return kKeySpace;
    case SDL_SCANCODE_DELETE: return kKeyDelete;
    // The keypad's navigation keys act like the main ones while Num Lock is off.
    case SDL_SCANCODE_KP_9: return numLock ? -1 : kKeyPageUp;
    case SDL_SCANCODE_KP_3: return numLock ? -1 : kKeyPageDown;
    case SDL_SCANCODE_KP_7: return numLock ? -1 : kKeyHome;
    case SDL_SCANCODE_KP_1: return numLock ? -1 : kKeyEnd;
    case SDL_SCANCODE_KP_8: return numLock ? -1 : kKeyUp;
    case SDL_SCANCODE_KP_2: return numLock ? -1 : kKeyDown;
    case SDL_SCANCODE_KP_4: return numLock ? -1 : kKeyLeft;
    case SDL_SCANCODE_KP_6: return numLock ? -1 : kKeyRight;
    case SDL_SCANCODE_KP_PERIOD: return numLock ? -1 : kKeyDelete;
    default: break;
    }
    // Letters and digits as the keyboard layout names them, so that Ctrl+F is F wherever F is.
    const SDL_Keycode sym = key.keysym.sym;
    if (sym >= SDLK_a && sym <= SDLK_z) return kKeyLetterA + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return kKeyDigit0 + (sym - SDLK_0);
    if (key.keysym.scancode >= SDL_SCANCODE_F1 && key.keysym.scancode <= SDL_SCANCODE_F12)
        return kKeyF1 + (key.keysym.scancode - SDL_SCANCODE_F1);
    return -1;
}

std::uint8_t ModifiersOf(const SDL_KeyboardEvent& key) {
    const Uint16 m = key.keysym.mod;
    return static_cast<std::uint8_t>(((m & KMOD_SHIFT) ? kModShift : 0) | ((m & KMOD_CTRL) ? kModCtrl : 0) |
                                     ((m & KMOD_ALT) ? kModAlt : 0));
}

// F11 and Alt+Enter switch between window and full screen. F11 still reaches the program too,
// which plays tune 11 with it in the intro, as the intro's text invites.
bool IsFullScreenKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode s = key.keysym.scancode;
    if (s == SDL_SCANCODE_F11) return true;
    return (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
}

void MoveMouse(int wx, int wy) {
    // Window coordinates to frame pixels through the letterbox.
    const float px = wx * sdl.pixelRatio, py = wy * sdl.pixelRatio;
    const int fx = static_cast<int>(std::floor((px - sdl.plan.x) * sdl.width / sdl.plan.w));
    const int fy = static_cast<int>(std::floor((py - sdl.plan.y) * sdl.height / sdl.plan.h));
    InputMouseMove(std::clamp(fx, 0, sdl.width - 1), std::clamp(fy, 0, sdl.height - 1));
}

void OnWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
    case SDL_WINDOWEVENT_SHOWN: sdl.shown = true; break;
    case SDL_WINDOWEVENT_HIDDEN: sdl.shown = false; break;
    case SDL_WINDOWEVENT_MINIMIZED: sdl.minimised = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: sdl.minimised = false; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: LayOut(); break;
    case SDL_WINDOWEVENT_CLOSE: RequestDisplayClose(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Releases happen elsewhere now; a button left down would start a drag on return.
        InputReleaseAll();
        sdl.buttonHeldOutside = false;
        break;
    default: break;
    }
}

void SdlPump() {
    if (sdl.buttonHeldOutside && !(SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) {
        InputMouseButton(false);
        sdl.buttonHeldOutside = false;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: RequestDisplayClose(); break;
        case SDL_WINDOWEVENT: OnWindowEvent(e.window); break;
        case SDL_MOUSEMOTION: MoveMouse(e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
                MoveMouse(e.button.x, e.button.y);
                InputMouseButton(e.type == SDL_MOUSEBUTTONDOWN);
                sdl.buttonHeldOutside = false;
            }
            break;
        case SDL_MOUSEWHEEL:
            // One step per event, whatever it measures; the direction as the user's settings give it.
            if (e.wheel.y != 0) InputWheelStep(e.wheel.y < 0 ? -1 : 1);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (IsFullScreenKey(e.key) && e.type == SDL_KEYDOWN && !e.key.repeat) ToggleFullScreen();
            const int k = KeyFromEvent(e.key);
            if (k >= 0) InputKeyEvent(k, e.type == SDL_KEYDOWN, e.key.repeat != 0, ModifiersOf(e.key));
            break;
        }
        // SDL starts text input with the video subsystem on the desktop.
        case SDL_TEXTINPUT: InputText(e.text.text); break;
        default: break;
        }
    }
    FitWindowInItsFrame();
}

bool SdlShown() { return sdl.shown && !sdl.minimised; }

void SdlWait(double seconds) { SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(seconds * 1000))); }

std::int32_t SdlPresent(const std::uint32_t* pixels, int width, int height) {
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sdl.frame, nullptr, &target, &pitch) != 0) return 0;
    // Enlarged by nearest neighbour first, the pixel edges stay sharp in the smooth step.
    ConvertFrameScaled(pixels, width, height, sdl.converter,
                       {static_cast<std::uint8_t*>(target), pitch, sdl.bytesPerPixel}, sdl.plan.prescale);
    SDL_UnlockTexture(sdl.frame);
    const SDL_Rect dest = {sdl.plan.x, sdl.plan.y, sdl.plan.w, sdl.plan.h};
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    SDL_RenderCopy(sdl.renderer, sdl.frame, nullptr, &dest);
    SDL_RenderPresent(sdl.renderer);
    return 1;
}

void SdlClose() {
    if (sdl.frame) SDL_DestroyTexture(sdl.frame);
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    if (sdl.screenSaverWasOn) SDL_EnableScreenSaver();
    sdl.frame = nullptr;
    sdl.renderer = nullptr;
    sdl.window = nullptr;
    SDL_ShowCursor(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlHidePointer() { SDL_ShowCursor(SDL_DISABLE); }

const DisplayBackend kSdlBackend = {SdlOpen, SdlPump, SdlShown, SdlWait, SdlPresent, SdlClose, SdlHidePointer};
}  // namespace

const DisplayBackend& SdlDisplayBackend() { return kSdlBackend; }

void SetSdlStartInWindow(bool on) { startInWindow = on; }

void SetSdlWindowIcon(const unsigned char* rgba, int size) {
    windowIcon = rgba;
    windowIconSize = size;
}

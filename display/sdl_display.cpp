#include "display/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/convert.h"
#include "display/input.h"

namespace {
struct SdlDisplay {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;   // streaming texture the rows are converted into
    SDL_Texture* scaled = nullptr;  // integer pre-scale target, nearest neighbour
    int scale = 1;
    RowConverter converter = nullptr;
    bool windowed = false;
    bool shown = false;
    bool minimised = false;
    bool screenSaverWasOn = false;
    bool closeAllowed = true;
    int width = 0;
    int height = 0;
    SDL_Rect dest = {};  // where the frame lands, in window coordinates
    float pixelRatio = 1;
};
SdlDisplay sdl;

void Fail(char* why, int whySize, const char* what) {
    std::snprintf(why, static_cast<std::size_t>(whySize), "%s: %s", what, SDL_GetError());
}

void SdlClose();
void Pump();

// Where the frame goes on the renderer's output, aspect kept, centred, black around it.
void LayOut() {
    int outW = 0, outH = 0, winW = 0, winH = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &outW, &outH);
    SDL_GetWindowSize(sdl.window, &winW, &winH);
    sdl.pixelRatio = winW > 0 ? static_cast<float>(outW) / winW : 1.0f;
    const double fit = std::min(static_cast<double>(outW) / sdl.width, static_cast<double>(outH) / sdl.height);
    const int w = std::max(1, static_cast<int>(sdl.width * fit));
    const int h = std::max(1, static_cast<int>(sdl.height * fit));
    sdl.dest = {(outW - w) / 2, (outH - h) / 2, w, h};
    const int k = std::max(1, static_cast<int>(fit));
    if (k != sdl.scale || !sdl.scaled) {
        if (sdl.scaled) SDL_DestroyTexture(sdl.scaled);
        sdl.scale = k;
        sdl.scaled = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                       sdl.width * k, sdl.height * k);
        if (sdl.scaled) SDL_SetTextureScaleMode(sdl.scaled, SDL_ScaleModeLinear);
    }
}

bool NoRealDisplay() {
    // Without a display SDL falls back to drivers that show nothing; that is no display unless
    // the user asked for such a driver by name.
    if (std::getenv("SDL_VIDEODRIVER")) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

std::int32_t SdlOpen(const char* title, int width, int height, const DisplaySettings& settings, char* why,
                     int whySize) {
    sdl = SdlDisplay{};
    sdl.width = width;
    sdl.height = height;
    sdl.windowed = settings.windowed != 0;
    sdl.closeAllowed = settings.closeAllowed != 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail(why, whySize, "cannot start the video system");
        return 0;
    }
    if (NoRealDisplay()) {
        std::snprintf(why, static_cast<std::size_t>(whySize), "no display (only SDL's '%s' video driver is available)",
                      SDL_GetCurrentVideoDriver());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return 0;
    }
    if (settings.ask == 1) {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 6, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 7, "No"},
        };
        const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, nullptr, title, settings.questionText, 2, buttons,
                                        nullptr};
        int answer = 6;
        SDL_ShowMessageBox(&box, &answer);
        sdl.windowed = answer == 7;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (!sdl.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    else if (settings.frameless) flags |= SDL_WINDOW_BORDERLESS;
    // Full screen is a borderless window the size of the desktop; it is made that size from the
    // start so that it also covers the screen where no window manager honours the full-screen state.
    SDL_Rect where = {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), width, height};
    if (!sdl.windowed && SDL_GetDisplayBounds(0, &where) != 0)
        where = {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), width, height};
    sdl.window = SDL_CreateWindow(title, where.x, where.y, where.w, where.h, flags);
    if (!sdl.window) {
        Fail(why, whySize, "cannot create the window");
        SdlClose();
        return 0;
    }
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdl.renderer) {
        Fail(why, whySize, "cannot create a renderer");
        SdlClose();
        return 0;
    }
    sdl.frame = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!sdl.frame) {
        Fail(why, whySize, "cannot create the frame texture");
        SdlClose();
        return 0;
    }
    SDL_SetTextureScaleMode(sdl.frame, SDL_ScaleModeNearest);
    Uint32 format = 0;
    SDL_QueryTexture(sdl.frame, &format, nullptr, nullptr, nullptr);
    int bpp = 0;  // significant bits, not the stored size
    Uint32 r = 0, g = 0, b = 0, a = 0;
    SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a);
    // Bits per pixel as stored: 32 for the padded 24-bit formats, 16 for the 15-bit ones.
    sdl.converter = SelectRowConverter(static_cast<std::uint32_t>(SDL_BYTESPERPIXEL(format) * 8), r, g, b);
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
    Pump();  // keys and buttons already held when the window opens count from the start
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
        // The keypad's navigation keys act like the main ones while Num Lock is off.
        case SDL_SCANCODE_KP_9: return numLock ? -1 : kKeyPageUp;
        case SDL_SCANCODE_KP_3: return numLock ? -1 : kKeyPageDown;
        case SDL_SCANCODE_KP_7: return numLock ? -1 : kKeyHome;
        case SDL_SCANCODE_KP_1: return numLock ? -1 : kKeyEnd;
        case SDL_SCANCODE_KP_8: return numLock ? -1 : kKeyUp;
        case SDL_SCANCODE_KP_2: return numLock ? -1 : kKeyDown;
        default: break;
    }
    if (key.keysym.scancode >= SDL_SCANCODE_F1 && key.keysym.scancode <= SDL_SCANCODE_F12)
        return kKeyF1 + (key.keysym.scancode - SDL_SCANCODE_F1);
    return -1;
}

void CloseRequest() {
    if (sdl.closeAllowed) {
        SdlClose();
        std::exit(0);
    }
    RequestDisplayClose();
}

void MoveMouse(int wx, int wy) {
    // Window coordinates to frame pixels through the letterbox.
    const float px = wx * sdl.pixelRatio, py = wy * sdl.pixelRatio;
    const int fx = static_cast<int>((px - sdl.dest.x) * sdl.width / sdl.dest.w);
    const int fy = static_cast<int>((py - sdl.dest.y) * sdl.height / sdl.dest.h);
    InputMouseMove(std::clamp(fx, 0, sdl.width - 1), std::clamp(fy, 0, sdl.height - 1));
}

// A touchpad tap delivers the press and the release together. The program polls the button once
// a frame, so a release that comes in the same pump as its press is held over to the next pump:
// the tap reads as a press for one frame instead of vanishing.
bool pressThisPump = false;
bool releaseHeldOver = false;

void Pump() {
    if (releaseHeldOver) {
        InputMouseButton(false);
        releaseHeldOver = false;
    }
    pressThisPump = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: CloseRequest(); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SHOWN: sdl.shown = true; break;
                    case SDL_WINDOWEVENT_HIDDEN: sdl.shown = false; break;
                    case SDL_WINDOWEVENT_MINIMIZED: sdl.minimised = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED: sdl.minimised = false; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: LayOut(); break;
                    case SDL_WINDOWEVENT_CLOSE: CloseRequest(); break;
                    default: break;
                }
                break;
            case SDL_MOUSEMOTION: MoveMouse(e.motion.x, e.motion.y); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    MoveMouse(e.button.x, e.button.y);
                    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                    if (down) {
                        pressThisPump = true;
                        releaseHeldOver = false;
                        InputMouseButton(true);
                    } else if (pressThisPump) {
                        releaseHeldOver = true;
                    } else {
                        InputMouseButton(false);
                    }
                }
                break;
            case SDL_MOUSEWHEEL:
                // One step per event, whatever it measures; the direction as the user's settings give it.
                if (e.wheel.y != 0) InputWheelStep(e.wheel.y < 0 ? -1 : 1);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                const int k = KeyFromEvent(e.key);
                if (k < 0) break;
                InputKey(k, e.type == SDL_KEYDOWN);
                if (k == kKeyEscape && e.type == SDL_KEYDOWN && sdl.closeAllowed) CloseRequest();
                break;
            }
            default: break;
        }
    }
}

std::int32_t SdlUpdate(const std::uint32_t* pixels, int width, int height) {
    Pump();
    if (!sdl.shown || sdl.minimised) {
        if (sdl.windowed) SDL_Delay(1);
        return 1;
    }
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sdl.frame, nullptr, &target, &pitch) != 0) return 0;
    auto* row = static_cast<std::uint8_t*>(target);
    for (int y = 0; y < height; ++y) {
        sdl.converter(pixels + static_cast<std::size_t>(y) * width, row, width);
        row += pitch;
    }
    SDL_UnlockTexture(sdl.frame);
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    if (sdl.scaled && (sdl.dest.w != width * sdl.scale || sdl.dest.h != height * sdl.scale)) {
        // Crisp: integer nearest-neighbour enlargement first, then one smooth step to the final size.
        SDL_SetRenderTarget(sdl.renderer, sdl.scaled);
        SDL_RenderCopy(sdl.renderer, sdl.frame, nullptr, nullptr);
        SDL_SetRenderTarget(sdl.renderer, nullptr);
        SDL_RenderClear(sdl.renderer);
        SDL_RenderCopy(sdl.renderer, sdl.scaled, nullptr, &sdl.dest);
    } else {
        SDL_RenderClear(sdl.renderer);
        SDL_RenderCopy(sdl.renderer, sdl.frame, nullptr, &sdl.dest);
    }
    SDL_RenderPresent(sdl.renderer);
    if (sdl.windowed) SDL_Delay(1);
    return 1;
}

void SdlClose() {
    if (sdl.scaled) SDL_DestroyTexture(sdl.scaled);
    if (sdl.frame) SDL_DestroyTexture(sdl.frame);
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    if (sdl.screenSaverWasOn) SDL_EnableScreenSaver();
    sdl.scaled = nullptr;
    sdl.frame = nullptr;
    sdl.renderer = nullptr;
    sdl.window = nullptr;
    SDL_ShowCursor(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlHidePointer() { SDL_ShowCursor(SDL_DISABLE); }

const DisplayBackend kSdlBackend = {SdlOpen, SdlUpdate, SdlClose, SdlHidePointer};
}  // namespace

const DisplayBackend& SdlDisplayBackend() { return kSdlBackend; }

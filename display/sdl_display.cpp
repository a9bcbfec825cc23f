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
#include "display/sdl_window_manager.h"

namespace {
struct SdlDisplay {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Streaming texture the frame is uploaded into, once per presented frame: 800 × 600, or the
    // letterbox's size where the sharp scaling is made on the way in (then `sharp` has its taps).
    SDL_Texture* frame = nullptr;
    int frameW = 0;
    int frameH = 0;
    SharpScaling sharp;
    // The renderer's nearest-neighbour enlargement of the frame by enlargedScale, which the smooth
    // step takes down to the letterbox. It holds stripRows frame rows at a time (all of them unless
    // the screen is very large), with one more above and below for the smooth step.
    SDL_Texture* enlarged = nullptr;
    int enlargedScale = 0;
    int stripRows = 0;
    bool targets = false;      // the renderer can draw into textures
    bool shadesOnCpu = false;  // a software rasteriser: its render passes run on the CPU
    ScalePlan plan = {1, ScaleFilter::Nearest, 0, 0, 0, 0};
    RowConverter converter = nullptr;
    int bytesPerPixel = 4;
    bool windowed = false;
    // Without a window manager nobody answers a full-screen request, and SDL waits 100 ms for the
    // answer each time; the borderless window the desktop's size is full screen as it is.
    bool askForFullScreen = true;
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
// Red first in memory, the order in which Mesa keeps an RGBA texture, so that the upload is a plain
// copy; with blue first it swaps each pixel on the way, at several times the cost of Swap32.
constexpr Uint32 kFrameFormat = SDL_PIXELFORMAT_BGR888;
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

bool SharpOnCpu() { return !sdl.sharp.columns.empty(); }

// The frame texture at w × h, made anew when that changes; false, with the texture there is
// kept, where the renderer cannot make one that large.
bool SizeFrameTexture(int w, int h) {
    if (sdl.frame && sdl.frameW == w && sdl.frameH == h) return true;
    SDL_Texture* t = SDL_CreateTexture(sdl.renderer, kFrameFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!t) return false;
    SDL_DestroyTexture(sdl.frame);
    sdl.frame = t;
    sdl.frameW = w;
    sdl.frameH = h;
    return true;
}

// The enlargement's size limit in pixels: 32 MB. Above it, at 8K and beyond, it is made in strips.
constexpr long long kEnlargedPixels = 8LL << 20;

long long EnlargedPixels(int scale) { return static_cast<long long>(sdl.width) * sdl.height * scale * scale; }

// Frame rows per strip of the enlargement by `scale`.
int StripRows(int scale) {
    if (EnlargedPixels(scale) <= kEnlargedPixels) return sdl.height;
    const long long rowPixels = static_cast<long long>(sdl.width) * scale * scale;
    return std::clamp(static_cast<int>(kEnlargedPixels / rowPixels) - 2, 1, sdl.height);
}

void DropEnlargement() {
    SDL_DestroyTexture(sdl.enlarged);
    sdl.enlarged = nullptr;
    sdl.enlargedScale = 0;
}

// A target texture for the renderer's enlargement by `scale`, made when the factor changes.
bool MakeEnlargement(int scale) {
    if (sdl.enlarged && sdl.enlargedScale == scale) return true;
    DropEnlargement();
    const int rows = StripRows(scale);
    const int held = rows < sdl.height ? std::min(sdl.height, rows + 2) : rows;
    sdl.enlarged =
        SDL_CreateTexture(sdl.renderer, kFrameFormat, SDL_TEXTUREACCESS_TARGET, sdl.width * scale, held * scale);
    if (!sdl.enlarged) return false;
    SDL_SetTextureScaleMode(sdl.enlarged, SDL_ScaleModeLinear);
    sdl.enlargedScale = scale;
    sdl.stripRows = rows;
    return true;
}

// Where a renderer can draw into textures, a GPU enlarges and smooths for next to nothing. A
// software rasteriser shades each enlarged pixel at about the cost of a screen pixel, so the two
// steps cost it twice the one linear copy; there, and where the renderer cannot draw into
// textures, the sharp scaling is made while converting, straight to the letterbox's size, and
// the renderer copies it pixel for pixel. Beyond 32 MB (8K) the renderer makes it, in strips.
bool SharpOnTheWayIn(const ScalePlan& plan) {
    if (sdl.targets && !sdl.shadesOnCpu) return false;
    return sdl.bytesPerPixel == 4 && static_cast<long long>(plan.w) * plan.h <= kEnlargedPixels;
}

void LayOutEnlargement(ScalePlan& plan) {
    if (plan.prescale > 1 && SharpOnTheWayIn(plan)) {
        DropEnlargement();
        if (SizeFrameTexture(plan.w, plan.h)) {
            sdl.sharp = PlanSharpScaling(plan.w, plan.h, sdl.width, sdl.height, plan.prescale);
            return;
        }
    }
    sdl.sharp = SharpScaling{};
    if (SizeFrameTexture(sdl.width, sdl.height)) {
        if (plan.prescale <= 1) {
            DropEnlargement();
            return;
        }
        if (sdl.targets && MakeEnlargement(plan.prescale)) return;
        DropEnlargement();
    }
    // Too large a texture for the renderer, or none to draw into: smooth in one step from the frame.
    plan.prescale = 1;
    plan.filter = ScaleFilter::Linear;
}

// Re-plans the scaling for the renderer's output size, which changes with the window.
void LayOut() {
    int outW = 0, outH = 0, winW = 0, winH = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &outW, &outH);
    SDL_GetWindowSize(sdl.window, &winW, &winH);
    sdl.pixelRatio = winW > 0 ? static_cast<float>(outW) / winW : 1.0f;
    ScalePlan plan = PlanScaling(outW, outH, sdl.width, sdl.height);
    LayOutEnlargement(plan);
    // The frame's own copy is nearest-neighbour when it is already scaled, enlarged or the copy
    // is by a whole factor; smooth when it is the one smooth step.
    const bool sharp = SharpOnCpu() || sdl.enlarged || plan.filter == ScaleFilter::Nearest;
    SDL_SetTextureScaleMode(sdl.frame, sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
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
    if (sdl.askForFullScreen) SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    sdl.windowed = false;
}

void ToggleFullScreen() {
    if (sdl.windowed) EnterFullScreen();
    else EnterWindow();
    LayOut();
}

// The window flags that the renderer SDL will choose needs. Made without them, the window would
// be destroyed and made again when the renderer is created: a second window id, and a second wait
// for full screen.
Uint32 RendererWindowFlags() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    SDL_RendererInfo first{};
    if (!driver || !*driver) driver = SDL_GetRenderDriverInfo(0, &first) == 0 ? first.name : "";
    return SDL_strncasecmp(driver, "opengl", 6) == 0 ? SDL_WINDOW_OPENGL : 0;
}

// Mesa's software rasterisers and SDL's own software renderer draw on the CPU.
bool ShadesOnCpu() {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(sdl.renderer, &info) != 0) return false;
    if (SDL_strcasecmp(info.name, "software") == 0) return true;
    if (SDL_strncasecmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(name, software)) return true;
    return false;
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
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | RendererWindowFlags();
    SDL_Rect where = DesktopBounds();
    if (sdl.windowed) {
        const WindowSize size = WindowedSize();
        where = {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), size.w, size.h};
        flags |= SDL_WINDOW_RESIZABLE;
        if (sdl.frameless) flags |= SDL_WINDOW_BORDERLESS;
    } else {
        // Made the desktop's size from the start, so that it also covers the screen where no
        // window manager honours the full-screen state. That state is asked for below, while
        // the window is still hidden, where there is a window manager to ask.
        flags |= SDL_WINDOW_BORDERLESS;
    }
    sdl.window = SDL_CreateWindow(title, where.x, where.y, where.w, where.h, flags | SDL_WINDOW_HIDDEN);
    frameChecksLeft = sdl.windowed ? kFrameChecks : 0;
    if (!sdl.window) {
        Fail(why, whySize, "cannot create the window");
        SdlClose();
        return 0;
    }
    sdl.askForFullScreen = SdlWindowManagerRuns(sdl.window);
    if (!sdl.windowed && sdl.askForFullScreen) SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SetWindowIcon();
    SDL_ShowWindow(sdl.window);
    // Vsync unless SDL_RENDER_VSYNC=0 in the environment says otherwise; the pacing holds either way.
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdl.renderer) {
        Fail(why, whySize, "cannot create a renderer");
        SdlClose();
        return 0;
    }
    sdl.targets = SDL_RenderTargetSupported(sdl.renderer) == SDL_TRUE;
    sdl.shadesOnCpu = ShadesOnCpu();
    if (!SizeFrameTexture(width, height)) {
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

bool UploadFrame(const std::uint32_t* pixels, int width, int height) {
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sdl.frame, nullptr, &target, &pitch) != 0) return false;
    const SurfaceRows rows = {static_cast<std::uint8_t*>(target), pitch, sdl.bytesPerPixel};
    if (SharpOnCpu()) {
        ConvertFrameSharp(pixels, width, height, sdl.converter, rows, sdl.sharp);
    } else {
        ConvertFrame(pixels, width, height, sdl.converter, rows);
    }
    SDL_UnlockTexture(sdl.frame);
    return true;
}

// Enlarged by nearest neighbour first, the pixel edges stay sharp in the smooth step. Strip by
// strip, each with the frame rows next to it, so that the smooth step blends across the seams
// exactly as it would in one piece.
void DrawEnlarged() {
    const int k = sdl.enlargedScale;
    for (int top = 0; top < sdl.height; top += sdl.stripRows) {
        const int bottom = std::min(sdl.height, top + sdl.stripRows);
        const int first = sdl.stripRows < sdl.height ? std::max(0, top - 1) : 0;
        const int last = sdl.stripRows < sdl.height ? std::min(sdl.height, bottom + 1) : sdl.height;
        const SDL_Rect rows = {0, first, sdl.width, last - first};
        const SDL_Rect enlargedRows = {0, 0, sdl.width * k, (last - first) * k};
        SDL_SetRenderTarget(sdl.renderer, sdl.enlarged);
        SDL_RenderCopy(sdl.renderer, sdl.frame, &rows, &enlargedRows);
        SDL_SetRenderTarget(sdl.renderer, nullptr);
        const SDL_Rect strip = {0, (top - first) * k, sdl.width * k, (bottom - top) * k};
        const double rowHeight = static_cast<double>(sdl.plan.h) / sdl.height;
        const float y0 = static_cast<float>(sdl.plan.y + top * rowHeight);
        const float y1 = static_cast<float>(sdl.plan.y + bottom * rowHeight);
        const SDL_FRect dest = {static_cast<float>(sdl.plan.x), y0, static_cast<float>(sdl.plan.w), y1 - y0};
        SDL_RenderCopyF(sdl.renderer, sdl.enlarged, &strip, &dest);
    }
}

std::int32_t SdlPresent(const std::uint32_t* pixels, int width, int height) {
    if (!UploadFrame(pixels, width, height)) return 0;
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    if (sdl.enlarged) {
        DrawEnlarged();
    } else {
        const SDL_Rect dest = {sdl.plan.x, sdl.plan.y, sdl.plan.w, sdl.plan.h};
        SDL_RenderCopy(sdl.renderer, sdl.frame, nullptr, &dest);
    }
    SDL_RenderPresent(sdl.renderer);
    return 1;
}

void SdlClose() {
    if (sdl.enlarged) DropEnlargement();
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

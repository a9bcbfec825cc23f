#include "display/sdl_window_manager.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

bool SdlWindowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // Xlib as SDL loaded it, so that the program needs no link of its own to it.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return true;
    const auto internAtom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(xlib, "XInternAtom"));
    const auto getProperty = reinterpret_cast<decltype(&XGetWindowProperty)>(dlsym(xlib, "XGetWindowProperty"));
    const auto rootOf = reinterpret_cast<decltype(&XDefaultRootWindow)>(dlsym(xlib, "XDefaultRootWindow"));
    const auto release = reinterpret_cast<decltype(&XFree)>(dlsym(xlib, "XFree"));
    bool runs = true;
    if (internAtom && getProperty && rootOf && release) {
        Display* display = info.info.x11.display;
        // Only looked up, not made: where no client ever made it, no window manager ran.
        const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        runs = check != None &&
               getProperty(display, rootOf(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
               type == XA_WINDOW && count == 1;
        if (data) release(data);
    }
    dlclose(xlib);
    return runs;
#else
    (void)window;
    return true;
#endif
}

// THE VARNHOLTQUILLMERE, issue 40: the program on the SDL2 backends.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/export.h"
#include "app/program.h"
#include "display/display.h"
#include "display/sdl_display.h"
#include "music/module_player.h"
#include "music/sdl_output.h"
#include "sid/sdl_output.h"

namespace {
void OnSignal(int) { RequestDisplayClose(); }

const char kUsage[] =
    "Usage: varnholtquillmere [--window] [--help] [--version]\n"
    "       varnholtquillmere --export DIR [--force]\n"
    "  --window   start in a window instead of full screen\n"
    "  --export   write the issue as web pages, plain text, page images and music files into DIR\n"
    "             (no window, no sound); --force writes into a DIR that is not empty\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "Keys: F11 or Alt+Enter switches between window and full screen.\n"
    "  Intro: F1 to F12 play a tune; Escape or a click goes on to the magazine.\n"
    "  Magazine: arrows, Page Up/Down, Home/End and the wheel scroll; F1, F2 choose the skin;\n"
    "  the mouse works the buttons, the menu and the scrollbar; Escape quits.\n";
}  // namespace

int main(int argc, char** argv) {
    bool window = false;
    const char* exportDir = nullptr;
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("varnholtquillmere %s\n", VQM_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--window") == 0) {
            window = true;
            continue;
        }
        if (std::strcmp(argv[i], "--export") == 0 && i + 1 < argc) {
            exportDir = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--force") == 0) {
            force = true;
            continue;
        }
        std::fprintf(stderr, "varnholtquillmere: unknown option '%s'\n%s", argv[i], kUsage);
        return 2;
    }
    if (force && exportDir == nullptr) {
        std::fprintf(stderr, "varnholtquillmere: --force goes with --export DIR\n%s", kUsage);
        return 2;
    }
    if (exportDir != nullptr) return ExportIssue(exportDir, force);
    // The terminal closing ends the program through its shutdown, as an interrupt or kill does.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    SetSdlStartInWindow(window);
    SelectDisplayBackend(&SdlDisplayBackend());
    UseSdlAudioForSid();
    UseSdlAudioForModules();
    return RunProgram();
}

// THE VARNHOLTQUILLMERE, issue 40: the program on the SDL2 backends.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/program.h"
#include "content/assets.h"
#include "display/display.h"
#include "display/sdl_display.h"
#include "music/module_player.h"
#include "music/sdl_output.h"
#include "sid/sdl_output.h"

namespace {
void OnSignal(int) { RequestDisplayClose(); }

const char kUsage[] =
    "Usage: varnholtquillmere [--window] [--help] [--version]\n"
    "  --window   start in a window instead of full screen\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "Keys: F11 or Alt+Enter switches between window and full screen.\n"
    "  Intro: F1 to F12 play a tune; Escape or a click goes on to the magazine.\n"
    "  Magazine: arrows, Page Up/Down, Home/End and the wheel scroll; F1, F2 choose the skin;\n"
    "  the mouse works the buttons, the menu and the scrollbar; Escape quits.\n";

// Output that did not reach its reader is a failure, so --help and --version say so in their code.
int FinishOutput(const char* what) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "varnholtquillmere: cannot write the %s: %s\n", what,
                 errno ? std::strerror(errno) : "write error");
    return 1;
}

void UseEmbeddedWindowIcon() {
    const Blob icon = EmbeddedAsset(AssetId::WindowIcon);
    constexpr int kSize = 64;
    if (icon.data && icon.size == static_cast<std::size_t>(kSize) * kSize * 4) SetSdlWindowIcon(icon.data, kSize);
}
}  // namespace

int main(int argc, char** argv) {
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return FinishOutput("help");
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("varnholtquillmere %s\n", VQM_VERSION);
            return FinishOutput("version");
        }
        if (std::strcmp(argv[i], "--window") == 0) {
            window = true;
            continue;
        }
        std::fprintf(stderr, "varnholtquillmere: unknown option '%s'\n%s", argv[i], kUsage);
        return 2;
    }
    // The terminal closing ends the program through its shutdown, as an interrupt or kill does.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    SetSdlStartInWindow(window);
    UseEmbeddedWindowIcon();
    SelectDisplayBackend(&SdlDisplayBackend());
    UseSdlAudioForSid();
    UseSdlAudioForModules();
    return RunProgram();
}

// THE VARNHOLTQUILLMERE, issue 40: the program on the SDL2 backends.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/export.h"
#include "app/program.h"
#include "app/reader_state.h"
#include "content/assets.h"
#include "display/display.h"
#include "display/sdl_display.h"
#include "music/module_player.h"
#include "music/sdl_output.h"
#include "sid/sdl_output.h"

namespace {
// Runs inside a signal handler, so RequestDisplayClose must stay limited to what is allowed there,
// such as setting a flag.
void OnSignal(int) { RequestDisplayClose(); }

// The playable page, when tools/web.sh has built it in this tree: the export takes it along.
std::string BuiltWebPage() {
#ifdef VQM_WEB_PAGE
    // Opened just to see that it can be read at run time; ExportIssue opens it again for the
    // contents. A build without the macro returns the empty path, which means an export without
    // play.html.
    if (std::FILE* f = std::fopen(VQM_WEB_PAGE, "rb")) {
        std::fclose(f);
        return VQM_WEB_PAGE;
    }
#endif
    return "";
}

// Goes to stdout for --help and to stderr after a wrong option.
const char kUsage[] =
    "Usage: varnholtquillmere [--window] [--fresh] [--help] [--version]\n"
    "       varnholtquillmere --export DIR [--force]\n"
    "  --window   start in a window instead of full screen\n"
    "  --fresh    start on the editorial, as the first time, and keep no place\n"
    "  --export   write the issue as web pages, plain text, page images and music files into DIR\n"
    "             (no window, no sound); --force writes into a DIR that is not empty\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "Keys: F11 or Alt+Enter switches between window and full screen.\n"
    "  Intro: F1 to F12 play a tune; Escape or a click goes on to the magazine.\n"
    "  Magazine: arrows, Page Up/Down, Home/End and the wheel scroll; F1, F2 choose the skin.\n"
    "  Tab and Shift+Tab move the highlight through the menu and the buttons, Enter or Space\n"
    "  press it; M mutes, 1 to 4 play a song, R opens the rules, H the help.\n"
    "  / or Ctrl+F finds a word in every chapter: Enter or F3 for the next place, Shift+Enter\n"
    "  or Shift+F3 for the one before, Escape closes the find line. Escape quits.\n"
    "The place you leave the magazine at (chapter, line, skin, song, Mute) is kept in\n"
    "$XDG_STATE_HOME/varnholtquillmere/state (~/.local/state/... when unset) and opened next time.\n";

// Output that did not reach its reader is a failure, so --help and --version say so in their code.
int FinishOutput(const char* what) {
    // Cleared first because ferror may report an earlier failure while fflush itself succeeds;
    // errno is then still 0 and the general "write error" is printed.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "varnholtquillmere: cannot write the %s: %s\n", what,
                 errno ? std::strerror(errno) : "write error");
    return 1;
}

void UseEmbeddedWindowIcon() {
    const Blob icon = EmbeddedAsset(AssetId::WindowIcon);
    constexpr int kSize = 64;
    // The icon must be exactly 64 * 64 * 4 = 16384 bytes; with another size it is skipped and the
    // program starts without it.
    if (icon.data && icon.size == static_cast<std::size_t>(kSize) * kSize * 4) SetSdlWindowIcon(icon.data, kSize);
}
}  // namespace

int main(int argc, char** argv) {
    bool window = false;
    bool fresh = false;
    const char* exportDir = nullptr;
    bool force = false;
    // Options are handled from left to right, and --help or --version ends the run at once, before
    // later arguments are looked at.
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
        if (std::strcmp(argv[i], "--fresh") == 0) {
            fresh = true;
            continue;
        }
        // Takes the next argument as DIR. With nothing after it, --export falls through to the
        // unknown option message.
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
    // Checked after the loop, so --force may stand before or after --export.
    if (force && exportDir == nullptr) {
        std::fprintf(stderr, "varnholtquillmere: --force goes with --export DIR\n%s", kUsage);
        return 2;
    }
    // Returns before signal handlers, display and sound are set up; --window and --fresh have no
    // effect on an export.
    if (exportDir != nullptr) return ExportIssue(exportDir, force, BuiltWebPage());
    // The terminal closing ends the program through its shutdown, as an interrupt or kill does.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    // With --fresh no path is set, so no place is read or kept.
    if (!fresh) SetReaderStatePath(DefaultReaderStatePath());
    SetSdlStartInWindow(window);
    UseEmbeddedWindowIcon();
    // The display and sound backends are chosen before RunProgram, whose result becomes the exit
    // code.
    SelectDisplayBackend(&SdlDisplayBackend());
    UseSdlAudioForSid();
    UseSdlAudioForModules();
    return RunProgram();
}

// THE VARNHOLTQUILLMERE in a web page: the program on the SDL2 backends under emscripten. The
// program's loops block as on the desktop; every sleep gives the browser its turn (ASYNCIFY).
// Browsers start sound only after a gesture, so the page opens on a black screen that asks for
// one, and after the magazine it offers to read again instead of leaving a dead page.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/program.h"
#include "app/reader_state.h"
#include "bench/magazine_setup.h"
#include "display/display.h"
#include "display/frame.h"
#include "display/input.h"
#include "display/runtime.h"
#include "display/sdl_display.h"
#include "magazine/magazine.h"
#include "magazine/page.h"
#include "music/module_player.h"
#include "music/sdl_output.h"
#include "sid/sdl_output.h"
#include "sid/sid_player.h"
#include "sid/wave_stream.h"

namespace {
// Gestures the shell page counted since the last call. One counts when its key or button is
// released after a press it saw, so that nothing is held when the program starts.
EM_JS(int, TakeGestures, (), {
    const n = Module.vqmGestures | 0;
    Module.vqmGestures = 0;
    return n;
});
// From now on only a press and its release count.
EM_JS(void, ForgetGestures, (), {
    Module.vqmGestures = 0;
    Module.vqmPressed = false;
});

EM_JS(int, BenchRequested, (), { return new URLSearchParams(location.search).has("bench") ? 1 : 0; });

// The reader's place is kept in the browser's local storage. The program reads and writes it as
// its state file; in the page that file lives in memory, filled from the storage before each run
// and put back after it.
constexpr char kPlaceFile[] = "/varnholtquillmere-state";
constexpr char kPlaceKey[] = "varnholtquillmere.state";

// The stored text under key (malloc'd), or null when there is none or the storage is closed to
// the page (a browser may refuse it to file:// or in private windows).
EM_JS(char*, StoredText, (const char* key), {
    try {
        const text = localStorage.getItem(UTF8ToString(key));
        if (text == null) return 0;
        const size = lengthBytesUTF8(text) + 1;
        const out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    } catch (e) {
        return 0;
    }
});
EM_JS(void, StoreText, (const char* key, const char* text), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
    } catch (e) {
        console.warn("vqm: the place was not kept: " + e);
    }
});

void RestorePlaceFile() {
    std::remove(kPlaceFile);
    char* text = StoredText(kPlaceKey);
    if (!text) return;
    if (std::FILE* f = std::fopen(kPlaceFile, "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
    std::free(text);
}

void KeepPlaceFile() {
    std::FILE* f = std::fopen(kPlaceFile, "rb");
    if (!f) return;  // the run kept no place
    std::string text(kReaderStateMaxBytes + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    // Not a text the storage can hold as it is (too long, or with a 0 byte): the program would
    // refuse it when it came back, so the old one stays.
    if (text.size() > kReaderStateMaxBytes || text.find('\0') != std::string::npos) return;
    StoreText(kPlaceKey, text.c_str());
}

// One line in the magazine's font in the middle of a black screen, until a gesture. False, after
// a line on the console, when the display does not open.
bool ShowUntilGesture(std::string_view line) {
    DisplayAllowClose(0);
    DisplaySetup(0, "", 1, 0);
    if (DisplayOpen("THE VARNHOLTQUILLMERE", kFrameWidth, kFrameHeight) == 0) {
        std::fprintf(stderr, "varnholtquillmere: cannot open the display: %s\n", DisplayOpenFailure());
        return false;
    }
    const int x = (kFrameWidth - kGlyphWidth * static_cast<int>(line.size())) / 2;
    ForgetGestures();  // only a gesture made on this screen counts
    while (TakeGestures() == 0) {
        ClearFrameBuffer();
        DrawText(FrameCanvas(), line, x, 294, 0, kFrameWidth - 1, 0, kFrameHeight - 1, 1, 1);
        DisplayUpdate(frameBuffer);
    }
    DisplayClose();
    ResetInput();  // the release that ended the gesture has not been pumped
    return true;
}

// BM_MagazineFrame's measure in the page, for holding it against the native benchmark: the
// fastest of fifteen runs, as the check takes the native one's. Other work on the machine only
// ever adds time, so the fastest run is the one closest to the code's own cost.
void BenchMagazineFrame() {
    PrepareMagazine();
    constexpr int kRuns = 15;
    constexpr int kFrames = 200;
    // The browser first runs the code from a quick compile and swaps in the optimised one when
    // its compiler threads are done: frames for two seconds, with pauses that give them time.
    const double warm = emscripten_get_now() + 2000;
    while (emscripten_get_now() < warm) {
        for (int i = 0; i < 20; ++i) RunMagazineFrame();
        emscripten_sleep(20);
    }
    double ms[kRuns];
    for (double& run : ms) {
        const double t0 = emscripten_get_now();
        for (int i = 0; i < kFrames; ++i) RunMagazineFrame();
        run = (emscripten_get_now() - t0) / kFrames;
    }
    EndMagazine();
    std::printf("vqm: BM_MagazineFrame in the page: %.3f ms per frame, the fastest of %d runs of %d frames\n",
                *std::min_element(ms, ms + kRuns), kRuns, kFrames);
}
}  // namespace

// The shell page calls this every few seconds: the audio health for the console.
extern "C" EMSCRIPTEN_KEEPALIVE void VqmReportAudio() {
    std::printf("vqm: audio late blocks: module %ld, SID %ld; SID refills %ld\n", ModuleUnderruns(), SidUnderruns(),
                StreamRefills());
}

int main() {
    if (BenchRequested()) {
        BenchMagazineFrame();
        return 0;
    }
    SetSdlStartInWindow(true);
    UseSdlAudioForSid();
    UseSdlAudioForModules();
    BuildStartUpState();  // the font and its colours for the screens around the program
    SetReaderStatePath(kPlaceFile);
    std::string_view line = "click or press a key";
    for (;;) {
        SelectDisplayBackend(&SdlDisplayBackend());  // also forgets the last run's close request
        if (!ShowUntilGesture(line)) return -1;
        RestorePlaceFile();
        const int code = RunProgram();
        KeepPlaceFile();
        // A display that did not open would fail the same way again, at once and for ever.
        if (code != 0) return code;
        line = "click or press a key to read again";
    }
}

// One magazine frame's drawing, over a full page of chapter 4 (the release statistics).
#include <benchmark/benchmark.h>

#include "app/program.h"

#include "content/chapter_view.h"
#include "content/program_state.h"
#include "display/frame.h"
#include "display/runtime.h"
#include "magazine/magazine.h"
#include "magazine/skins.h"
#include "music/module_player.h"

namespace {
void PrepareMagazine() {
    BuildStartUpState();
    LoadChapter(4);
    BuildBackgrounds(0, 0, 799, 599, 0, 0);
    // Somewhere in the middle, so that every one of the 33 rows holds a line.
    chapterView.topLine = chapterView.lineCount > 66 ? chapterView.lineCount / 2 : 0;
    chapterView.scrollOffset = 6;
    mouseSnapshot = {500, 300, 0, 0};
    // The first song a little way in, so that the analyser has notes to show; the clock then
    // stands still, the notes stay and the bars stand at their tallest.
    UseVirtualClock(true);
    UseVirtualAudioForModules();
    PlayModule(1);
    AdvanceVirtualClock(2.0);
}

void EndMagazine() {
    ModuleStop();
    ModuleFree();
    UseVirtualClock(false);
}
}  // namespace

static void BM_MagazineFrame(benchmark::State& state) {
    PrepareMagazine();
    for (auto _ : state) {
        RedrawPage();  // background, buttons, menu, page, analyser, ticker
        DrawScrollbarThumb();
        HandleScrollbarDrag();
        DrawPointer(mouseSnapshot.x, mouseSnapshot.y);
        animationClock += 4;  // one 60 Hz frame
        benchmark::DoNotOptimize(frameBuffer);
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = chapterView.lineCount;
    state.counters["channels"] = ModuleChannels();
    EndMagazine();
}
BENCHMARK(BM_MagazineFrame);

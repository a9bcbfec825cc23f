#include "bench/magazine_setup.h"

#include "app/program.h"
#include "content/chapter_view.h"
#include "display/input.h"
#include "display/runtime.h"
#include "magazine/magazine.h"
#include "music/module_player.h"
#include "music/virtual_output.h"

void PrepareMagazine() {
    BuildStartUpState();
    LoadChapter(4);
    BuildBackgrounds(0, 0, 799, 599, 0, 0);
    // Somewhere in the middle, so that every one of the 33 rows holds a line.
    chapterView.topLine = chapterView.lineCount > 66 ? chapterView.lineCount / 2 : 0;
    chapterView.scrollOffset = 6;
    ResetInput();
    InputMouseMove(500, 300);
    TakeMouseSnapshot();
    // The first song a little way in, so that the analyser has notes to show. No display is
    // open, so presenting costs nothing; the virtual clock moves by the frame's 1 ms sleep.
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

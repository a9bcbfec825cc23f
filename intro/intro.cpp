// The intro's start-up and the order of the drawing steps of one intro frame.
#include "intro/intro.h"

#include "content/credits.h"

void BuildIntroTexts() {
    const std::string stars(23, '*');
    const char* lines[kTitleLineCount] = {
        stars.c_str(),       "*THE VARNHOLTQUILLMERE*",
        stars.c_str(),       "",
        "issue number 40",   "Released on",
        "21-03-2010",        "",
        "= TRY F1 TO F12 =",
    };
    for (int k = 0; k < kTitleLineCount; ++k) titleLines[k] = lines[k];
    scrollerMessage = AssembleScrollerMessage(kSidComposer);
    ResetScroller();
}

void PrepareIntro() {
    ClearStarTables();
    PrepareBigFont();
}

void DrawIntroFrame() {
    // Back to front: bars, stars, titles, scroller.
    DrawRasterBars();
    ComputeTitleGradient();
    ComputeWaveTables();
    UpdateStars();
    DrawTitleLines();
    StepAndDrawScroller();
}

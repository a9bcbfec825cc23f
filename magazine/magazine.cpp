#include "magazine/magazine.h"

#include <algorithm>
#include <cstdint>

#include "content/chapter_view.h"
#include "display/display.h"
#include "display/frame.h"
#include "display/runtime.h"

namespace {
// The text area's columns; the wipes blank all of them, in interleaved columns from both edges.
constexpr int kTextAreaLeft = 20;
constexpr int kTextAreaRight = 769;
constexpr int kWipeWidth = kTextAreaRight - kTextAreaLeft;  // the step that covers every column

// Set by the first magazine frame: from then on a chapter change has a page on screen to wipe.
bool screenShown = false;
// Seconds, start of the current magazine frame or wipe step. A frame that ran wipes advances the
// clock from its last wipe step's start, so this is shared, not a local of each.
double frameStartTime = 0;

// The time a magazine frame or wipe step took, onto the clock the rainbow flows with.
void AdvanceAnimationClock() { animationClock += (CurrentTime() - frameStartTime) * 250; }
}  // namespace

void RedrawPage() {
    CopyBackground();
    DrawButtons();
    DrawMenu();
    DrawPage(FrameCanvas(), chapterView, chapterView.topLine, TextAreaBottom());
    DrawFindHits();
    if (!MuteButtonActive()) UpdateAndDrawSpectrum(activeSkin);
    if (FindLineOpen()) {
        DrawFindLine();
    } else {
        DrawStatusTicker();
    }
}

void WipeStep(int i) {
    frameStartTime = CurrentTime();
    RedrawPage();
    const int bottom = TextAreaBottom();
    const int last = i < kWipeWidth ? i : kWipeWidth;  // the columns stay inside the text area
    for (int y = 192; y <= bottom; ++y) {
        std::uint32_t* row = frameBuffer + y * kFrameWidth;
        for (int k = 0; k <= last; k += 2) {
            row[kTextAreaLeft + k] = 0;
            row[kTextAreaRight - k] = 0;
        }
    }
    DisplayUpdate(frameBuffer);
    SleepMs(1);
    AdvanceAnimationClock();
}

// A close request ends a wipe at the next step: the program is on its way out.
void WipeOut() {
    for (int i = 0; i < kWipeWidth && !DisplayCloseRequested(); i += 10) WipeStep(i);
}

void WipeIn() {
    for (int i = kWipeWidth; i > 0 && !DisplayCloseRequested(); i -= 10) WipeStep(i);
}

bool OpenChapter(int chapter, int line) {
    if (chapter < 1 || chapter > kChapterCount) return false;
    const bool wipes = screenShown;
    MarkChapterOpening(chapter);
    if (wipes) WipeOut();
    LoadChapter(chapter);
    chapterView.topLine = std::clamp(line, 0, std::max(MaxTopLine(), 0));
    if (wipes) WipeIn();
    MarkChapterOpened(chapter);
    return true;
}

void CarryOutPanelRequest() {
    const PanelRequest request = panelRequest;
    panelRequest = {};
    if (request.chapter != 0) OpenChapter(request.chapter, request.line);
    if (request.menuPage != 0) ShowMenuPage(request.menuPage);
}

void ResetMagazineScreen() {
    screenShown = false;
    frameStartTime = 0;
    animationClock = 0;
}

void RunMagazineFrame() {
    screenShown = true;
    frameStartTime = CurrentTime();
    // All handling uses the snapshot taken at the end of the previous frame.
    ScrollByKeys();
    ScrollByWheel();
    // The find line takes the keys while it is open; typed letters are text, not short keys.
    HandleFindKeys();
    if (!FindLineOpen()) HandlePanelKeys();
    HandleButtons();
    HandleMenuClicks();
    CarryOutPanelRequest();
    RedrawPage();  // background, buttons, menu, page rules and text, analyser, ticker
    if (chapterView.lineCount <= kShortChapterLines) {
        chapterView.scrollOffset = kShortChapterOffset;
    } else {
        DrawScrollbarThumb();
        HandleScrollbarDrag();
    }
    DrawPointer(mouseSnapshot.x, mouseSnapshot.y);
    DisplayUpdate(frameBuffer);
    TakeMouseSnapshot();
    ScrollByPagingKeys();
    SleepMs(1);
    AdvanceAnimationClock();
}

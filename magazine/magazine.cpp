#include "magazine/magazine.h"

#include "content/chapter_view.h"
#include "content/program_state.h"
#include "display/display.h"
#include "display/frame.h"
#include "display/runtime.h"

void CarryOutPanelRequest() {
    const PanelRequest request = panelRequest;
    panelRequest = {};
    if (request.chapter != 0) {
        WipeOut();
        LoadChapter(request.chapter);
        WipeIn();
    }
    if (request.fromButton) {
        // Rules and Help have no menu entry: the old selection showed until the new page did.
        ClearChapterSelection();
        FollowMenuPage();
    }
    if (request.menuPage != 0) ShowMenuPage(request.menuPage);
}

void RunMagazineFrame() {
    frameStartTime = CurrentTime();
    // All handling uses the snapshot taken at the end of the previous frame.
    ScrollByKeys();
    ScrollByWheel();
    HandleButtons();
    HandleMenuClicks();
    CarryOutPanelRequest();
    RedrawPage();  // background, buttons, menu, page rules and text, analyser, ticker
    if (chapterView.lineCount <= 32) {
        chapterView.scrollOffset = 5;
    } else {
        DrawScrollbarThumb();
        HandleScrollbarDrag();
    }
    DrawPointer(mouseSnapshot.x, mouseSnapshot.y);
    DisplayUpdate(frameBuffer);
    TakeMouseSnapshot();
    ScrollByPagingKeys();
    SleepMs(1);
    animationClock = animationClock + (CurrentTime() - frameStartTime) * 250;
}

/*
 * Turns keys, wheel and mouse into a new chapterView.topLine and draws the scrollbar thumb from
 * that same value. Held arrows also move scrollOffset for smooth steps; the other inputs jump by
 * whole lines. Each input keeps topLine within the chapter itself. Paging and dragging come after
 * the page is drawn, so their effect shows in the next frame.
 */
#include "magazine/scrolling.h"

#include <algorithm>
#include <cmath>

#include "content/chapter_view.h"
#include "display/input.h"
#include "display/runtime.h"
#include "magazine/buttons.h"
#include "magazine/page.h"
#include "magazine/pointer.h"
#include "magazine/skins.h"

double wheelPrevious = 0;
double wheelCurrent = 0;
int scrollbarGlow = 0;
int scrollbarDragging = 0;

namespace {
const ScrollbarThumb& ActiveThumb() { return SkinOf(activeSkin).thumb; }
}  // namespace

// 100 lines give 67, but 20 lines give -13: the result is not clamped, so callers must cope with a
// negative value.
int MaxTopLine() { return chapterView.lineCount - kPageRows; }

void ResetWheelReadings() {
    wheelPrevious = 0;
    wheelCurrent = 0;
    scrollbarGlow = 0;
    scrollbarDragging = 0;
}

void ScrollByKeys() {
    ChapterView& v = chapterView;
    const int m = MaxTopLine();
    if (KeyDown(kKeyDown) && v.topLine < m) {
        v.scrollOffset -= 6;
        // A line is 12 pixels high, so each step of topLine is balanced by 12 in the offset. From
        // offset 6, one more step reaches 0, moves on a line and continues at 12.
        if (v.scrollOffset <= 0) {
            v.topLine += 1;
            if (v.topLine >= m) v.topLine = m;
            v.scrollOffset += 12;
        }
    }
    if (KeyDown(kKeyUp) && v.topLine > 0) {
        v.scrollOffset += 6;
        if (v.scrollOffset >= 11) {
            v.topLine -= 1;
            if (v.topLine < 0) v.topLine = 0;
            v.scrollOffset -= 12;
        }
    }
}

void ScrollByWheel() {
    ChapterView& v = chapterView;
    const int m = MaxTopLine();
    // Both readings move on even when the page cannot, so turning the wheel at the end of a
    // chapter is not saved up.
    wheelPrevious = wheelCurrent;
    wheelCurrent = MouseWheel();
    // Worked out in double and clamped before it goes back into topLine: a wrapped counter
    // would otherwise overflow it.
    if (wheelCurrent < wheelPrevious && v.topLine < m) {
        // A counter that falls by 1 moves four lines down; a fall of 0.3 gives floor(1.2), one
        // line.
        const double t = v.topLine + std::floor((wheelPrevious - wheelCurrent) * 4);
        v.topLine = t >= m ? m : static_cast<int>(t);
    }
    if (wheelCurrent > wheelPrevious && v.topLine > 0) {
        const double t = v.topLine - std::floor((wheelCurrent - wheelPrevious) * 4);
        v.topLine = t < 0 ? 0 : static_cast<int>(t);
    }
}

void ScrollByPagingKeys() {
    ChapterView& v = chapterView;
    const int m = MaxTopLine();
    if (KeyFreshlyPressed(kKeyPageUp) && v.topLine > 0) v.topLine = std::max(v.topLine - kPageRows, 0);
    if (KeyFreshlyPressed(kKeyPageDown) && v.topLine < m) v.topLine = std::min(v.topLine + kPageRows, m);
    if (KeyFreshlyPressed(kKeyEnd)) v.topLine = std::max(m, 0);
    if (KeyFreshlyPressed(kKeyHome)) v.topLine = 0;
}

void DrawScrollbarThumb() {
    const int m = MaxTopLine();
    if (m <= 0) return;
    const int pos = Nearest(361.0 / m * chapterView.topLine);
    const ScrollbarThumb& s = ActiveThumb();
    BlendBox(FrameCanvas(), s.x, 195 + pos, s.widthArgument, 19, 80, s.base.red, s.base.green, s.base.blue);
    BlendBox(FrameCanvas(), s.x, 195 + pos, s.widthArgument, 19, scrollbarGlow, s.glow.red, s.glow.green, s.glow.blue);
}

void HandleScrollbarDrag() {
    const ScrollbarThumb& s = ActiveThumb();
    const int x = mouseSnapshot.x;
    const int y = mouseSnapshot.y;
    const int button = mouseSnapshot.button;
    const double ratio = (chapterView.lineCount - 32) / 352.0;
    if (button == 0) scrollbarDragging = 0;
    const bool overBar = s.zoneShift + 775 < x && x < s.zoneShift + 791 && 200 < y && y < 561;
    // Once begun, a drag goes on outside the bar until the button is released.
    if (overBar || scrollbarDragging == 1) {
        if (chapterView.lineCount > kShortChapterLines) SetPointerHighlight(2);
        // While the bar is held the pointer goes back to its normal colours.
        if (button == 1 || scrollbarDragging == 1) SetPointerHighlight(1);
        if (button == 1) {
            scrollbarDragging = 1;
            const int t = Nearest((y - 200) * ratio);
            chapterView.topLine = std::max(std::min(t, MaxTopLine()), 0);
        }
        if (scrollbarGlow < 125) scrollbarGlow += 5;
    } else if (scrollbarGlow > 0) {
        scrollbarGlow -= 5;
    }
}

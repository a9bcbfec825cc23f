// Arrow, wheel, paging and drag scrolling, the thumb and its glow.
#include "magazine_fixture.h"

namespace magtest {
namespace {

// The helpers call one scroll handler at a time, without RunMagazineFrame, so a test sees that
// handler's effect alone. Each test sets its own chapter length first, because the handlers clamp
// topLine to lineCount - 33.
class ScrollingTest : public MagazineTest {
protected:
    static void Hold(int key, int frames) {
        InputKey(key, true);
        for (int i = 0; i < frames; ++i) ScrollByKeys();
        InputKey(key, false);
        ScrollByKeys();  // clears the pressed-since mark
    }
    static void Tap(int key) {
        InputKey(key, true);
        ScrollByPagingKeys();
        InputKey(key, false);
    }
    // The full signed count goes into every call, yet Wheel(-3) is expected to move 12 lines, not
    // 36: each call counts as one step and only its sign matters.
    static void Wheel(int steps) {
        for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) InputWheelStep(steps);
        ScrollByWheel();
    }
    // Writes the snapshot directly, bypassing the input queue, so position and button hold until
    // the next Snapshot. Repeated handler calls then act like frames with a still mouse.
    static void Snapshot(int x, int y, int button) { mouseSnapshot = {x, y, button, 0}; }
};

// The page's pixel position is 12 * topLine - scrollOffset, and each step changes it by 6. Going
// down, (1, 6), (2, 12), (2, 6), (3, 12) are 6, 12, 18 and 24; going up, (2, 6), (1, 0), (1, 6),
// (0, 0) are 18, 12, 6 and 0.
TEST_F(ScrollingTest, ArrowKeysStepSixPixelsAndCarryIntoTopLine) {
    ClearChapter(63);  // the editorial's length
    const struct {
        int key, topLine, offset;
    } steps[] = {{kKeyDown, 1, 6}, {kKeyDown, 2, 12}, {kKeyDown, 2, 6}, {kKeyDown, 3, 12},
                 {kKeyUp, 2, 6},   {kKeyUp, 1, 0},    {kKeyUp, 1, 6},   {kKeyUp, 0, 0}};
    for (const auto& s : steps) {
        InputKey(s.key, true);
        ScrollByKeys();
        InputKey(s.key, false);
        EXPECT_EQ(chapterView.topLine, s.topLine);
        EXPECT_EQ(chapterView.scrollOffset, s.offset);
    }
    // At the greatest top line (30) Down does nothing, whatever the offset.
    Hold(kKeyDown, 200);
    // 63 lines less the 33 of a page leave 30. The 200 held frames would cover 1200 pixels, far
    // more than the 360 available, so the limit is what stops them.
    EXPECT_EQ(chapterView.topLine, 30);
    const int offset = chapterView.scrollOffset;
    Hold(kKeyDown, 3);
    EXPECT_EQ(chapterView.topLine, 30);
    EXPECT_EQ(chapterView.scrollOffset, offset);
    Hold(kKeyUp, 200);
    EXPECT_EQ(chapterView.topLine, 0);
}

// With 33 lines or fewer, lineCount - 33 is zero or negative, and every way of scrolling must
// treat that as no room to move. Zero lines would otherwise give a limit of -33.
TEST_F(ScrollingTest, ShortChaptersDoNotMove) {
    for (int lines : {0, 32, 33}) {
        ClearChapter(lines);
        Hold(kKeyDown, 5);
        Wheel(-3);
        Tap(kKeyPageDown);
        Tap(kKeyEnd);
        Snapshot(783, 500, 1);
        HandleScrollbarDrag();
        EXPECT_EQ(chapterView.topLine, 0) << lines;
        EXPECT_EQ(chapterView.scrollOffset, 0) << lines;
        // The snapshot still has the button down, so the drag would carry over into the next
        // chapter length.
        scrollbarDragging = 0;
    }
}

// The cases run on from one another. From 8, six steps down would reach 32 and stop at 30; ten
// steps up from there stop at 0.
TEST_F(ScrollingTest, WheelMovesFourLinesPerStep) {
    ClearChapter(63);
    const struct { int steps, topLine; } cases[] = {{-3, 12}, {-1, 16}, {2, 8}, {-6, 30}, {-1, 30}, {10, 0}, {1, 0}};
    for (const auto& c : cases) {
        Wheel(c.steps);
        EXPECT_EQ(chapterView.topLine, c.topLine) << c.steps;
    }
    EXPECT_EQ(chapterView.scrollOffset, 0);
}

// A page is 33 lines, so with 63 lines Page Down from 20 aims at 53 and is held at 30, and Page Up
// from 30 ends at 0.
TEST_F(ScrollingTest, PagingKeys) {
    ClearChapter(63);
    const struct {
        int start, key, topLine;
    } cases[] = {{20, kKeyPageDown, 30}, {0, kKeyPageDown, 30}, {30, kKeyPageUp, 0},
                 {20, kKeyPageUp, 0},    {5, kKeyEnd, 30},      {17, kKeyHome, 0}};
    for (const auto& c : cases) {
        chapterView.topLine = c.start;
        Tap(c.key);
        EXPECT_EQ(chapterView.topLine, c.topLine) << c.start << " key " << c.key;
    }
    // With 100 lines the limit is 67, so the full step from 10 to 43 shows without clamping.
    ClearChapter(100);
    chapterView.topLine = 10;
    Tap(kKeyPageDown);
    EXPECT_EQ(chapterView.topLine, 43);
}

// The thumb's top is 195 + 361 * topLine / (lines - 33), rounded to nearest. For 1506 lines at 754
// that is 361 * 754 / 1473 = 184.8, so 185 rows below 195.
TEST_F(ScrollingTest, ThumbPosition) {
    const struct {
        int lines, topLine, top;
    } cases[] = {
        {63, 0, 195},
        {63, 30, 556},  // the bottom position lies on rows 556..575
        {35, 1, 375},   // 180.5 goes to the even neighbour
        {1506, 754, 195 + 185},
    };
    for (const auto& c : cases) {
        ClearChapter(c.lines);
        chapterView.topLine = c.topLine;
        FillFrame(0);
        DrawScrollbarThumb();
        EXPECT_EQ(Pixel(779, c.top - 1), 0u) << c.lines << "/" << c.topLine;
        EXPECT_EQ(Pixel(779, c.top), 0x1F2E4Eu) << c.lines << "/" << c.topLine;  // (100, 150, 250) at 80
        EXPECT_EQ(Pixel(787, c.top + 19), 0x1F2E4Eu);
        EXPECT_EQ(Pixel(788, c.top), 0u);
        EXPECT_EQ(Pixel(779, c.top + 20), 0u);
    }
    // Carbon: x 783, ten pixels wide; with the glow layer on top.
    activeSkin = 2;
    scrollbarGlow = 125;
    ClearChapter(63);
    FillFrame(0);
    DrawScrollbarThumb();
    EXPECT_EQ(Pixel(782, 200), 0u);
    EXPECT_EQ(Pixel(783, 200), 0x3860A1u);
    EXPECT_EQ(Pixel(792, 214), 0x3860A1u);
    EXPECT_EQ(Pixel(793, 200), 0u);
    // No thumb for 33 lines.
    ClearChapter(33);
    FillFrame(0);
    DrawScrollbarThumb();
    EXPECT_EQ(Pixel(783, 200), 0u);
}

// The pointer's y alone sets topLine once a drag runs, clamped at both ends: y 552 already gives
// the last top line, 1473, and y 589 gives the same.
TEST_F(ScrollingTest, DragMapsTheBarOntoTheChapter) {
    const struct {
        int lines, y, topLine;
    } cases[] = {{1506, 380, 754}, {1506, 200, 0}, {1506, 552, 1473}, {1506, 589, 1473},
                 {1506, 1, 0},     {63, 380, 16},  {33, 500, 0}};
    for (const auto& c : cases) {
        ClearChapter(c.lines);
        scrollbarDragging = 0;
        // Targets outside rows 201..560 are pressed at y 300 instead, so that the drag begins on
        // the bar before the pointer goes to the row under test.
        Snapshot(780, c.y < 201 || c.y > 560 ? 300 : c.y, 1);
        HandleScrollbarDrag();  // the press on the bar starts the drag
        Snapshot(100, c.y, 1);  // and it follows the pointer anywhere
        HandleScrollbarDrag();
        EXPECT_EQ(chapterView.topLine, c.topLine) << c.lines << " at y " << c.y;
    }
    // Releasing ends it.
    Snapshot(100, 300, 0);
    HandleScrollbarDrag();
    EXPECT_EQ(scrollbarDragging, 0);
    Snapshot(100, 500, 1);
    HandleScrollbarDrag();
    EXPECT_EQ(chapterView.topLine, 0);
}

// The drag depends on the button being down over the bar, not on where it went down. The call that
// starts it also moves the page, hence 754 after a single call.
TEST_F(ScrollingTest, DragStartsWhenAHeldPressMovesOntoTheBar) {
    ClearChapter(1506);
    Snapshot(400, 300, 1);
    HandleScrollbarDrag();
    EXPECT_EQ(chapterView.topLine, 0);
    Snapshot(785, 380, 1);
    HandleScrollbarDrag();
    EXPECT_EQ(chapterView.topLine, 754);
}

// The zone is 15 pixels wide with both ends inclusive: 776..790 on skin 1, and five pixels further
// right on skin 2.
TEST_F(ScrollingTest, BarZoneFollowsTheSkin) {
    ClearChapter(1506);
    const struct {
        int skin, x;
        bool inside;
    } cases[] = {{1, 775, false}, {1, 776, true}, {1, 790, true}, {1, 791, false},
                 {2, 780, false}, {2, 781, true}, {2, 795, true}, {2, 796, false}};
    for (const auto& c : cases) {
        activeSkin = c.skin;
        // Reset before each case, so a 2 can only come from the call below and not from the
        // previous case.
        SetPointerHighlight(1);
        Snapshot(c.x, 300, 0);
        HandleScrollbarDrag();
        EXPECT_EQ(PointerHighlight(), c.inside ? 2 : 1) << c.skin << " x " << c.x;
    }
}

TEST_F(ScrollingTest, PointerHighlightAndGlowOverTheBar) {
    ClearChapter(33);  // cannot move, but the bar still reacts
    for (int f = 0; f < 25; ++f) {
        Snapshot(780, 300, 0);
        HandleScrollbarDrag();
    }
    EXPECT_EQ(scrollbarGlow, 125);
    EXPECT_EQ(PointerHighlight(), 2);
    Snapshot(780, 300, 1);  // pressed: normal colours while the bar is held
    HandleScrollbarDrag();
    EXPECT_EQ(PointerHighlight(), 1);
    EXPECT_EQ(scrollbarGlow, 125);
    // The glow falls by 5 a frame away from the bar: 24 frames take 125 down to 5, the next
    // reaches 0, and it must not go below that.
    for (int f = 0; f < 24; ++f) {
        Snapshot(400, 300, 0);
        HandleScrollbarDrag();
    }
    EXPECT_EQ(scrollbarGlow, 5);
    HandleScrollbarDrag();
    EXPECT_EQ(scrollbarGlow, 0);
    HandleScrollbarDrag();
    EXPECT_EQ(scrollbarGlow, 0);
}

// This needs the whole frame, since the loop sets the offset, not the scroll handlers. An offset
// of 5 draws the rows five pixels lower; a chapter of exactly 33 lines gets 0.
TEST_F(ScrollingTest, LoopPinsTheOffsetOfShortChapters) {
    ClearChapter(20);
    Frame();
    EXPECT_EQ(chapterView.scrollOffset, 5);
    ClearChapter(33);
    Frame();
    EXPECT_EQ(chapterView.scrollOffset, 0);
}

}  // namespace
}  // namespace magtest

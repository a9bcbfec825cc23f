#pragma once
// The control panel: the ten buttons, the two-page chapter menu, the status ticker and the
// mouse snapshot with its click latch.
#include <string>

struct ButtonRect {
    int x, y, w, h;
};

struct Button {
    ButtonRect rect[2];  // Grunge, Carbon
    int active;
    int glow;  // 0..125
};

enum ButtonId : int {
    kButtonQuit = 1,
    kButtonCharts,
    kButtonArticles,
    kButtonRules,
    kButtonHelp,
    kButtonMute,
    kButtonMusic1,
    kButtonMusic2,
    kButtonMusic3,
    kButtonMusic4,
};
inline constexpr int kButtonCount = 10;
inline constexpr int kChapterCount = 20;
inline constexpr int kPageSwitchEntry = 21;  // chapterSelected slot of the page-switch row, never set

extern Button buttonTable[kButtonCount + 1];  // buttons 1..10
extern int menuPage;                          // 1 Charts, 2 Articles
extern int chapterAvailable[kChapterCount + 1];
extern int chapterSelected[kPageSwitchEntry + 1];
extern std::string menuTitle;
extern std::string menuLabels[kChapterCount + 1];
extern std::string statusTexts[5];  // one per module, 1..4
extern int tickerIndex;             // 1..4
extern int tickerPosition;          // 1-based
extern double tickerShift;

// Strictly inside: x < px < x + w and y < py < y + h.
bool InsideRect(const ButtonRect& r, int px, int py);
// Rectangle of button k (1..10) on the active skin.
const ButtonRect& ButtonRectangle(int k);
// A click: the left button is down in the snapshot and no handler has taken the press yet.
bool ClickPending();
// Chapter in menu row `row` (0..4) of column 0 (left) or 1 (right) on page 1 or 2;
// 0 for the page-switch row (right column, row 4).
int MenuChapter(int page, int column, int row);

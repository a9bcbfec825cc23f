#pragma once
// The control panel: the ten buttons, the two-page chapter menu, the status ticker and the
// mouse snapshot with its click latch.
#include <string>
#include <vector>

#include "magazine/skin_table.h"

// The pointer and the left button as the handlers see them, taken once per frame after presenting.
struct MouseSnapshot {
    int x;
    int y;
    int button;
    int clickConsumed;  // set by the first handler that takes a press; cleared once it is released
};
extern MouseSnapshot mouseSnapshot;

struct ButtonRect {
    int x, y, w, h;
};

struct Button {
    ButtonRect rect[kSkinCount];  // by skin slot: Grunge, Carbon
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

// The central panel: everything the menu, the ticker and the find line draw is clipped to it.
inline constexpr int kPanelLeft = 146;
inline constexpr int kPanelRight = 649;
inline constexpr int kPanelTop = 40;
inline constexpr int kPanelBottom = 145;

inline constexpr int kHelpChapter = 10;   // opened by the Help button, not from the menu
inline constexpr int kRulesChapter = 12;  // and by Rules

// What the handlers ask of the magazine loop. A chapter change presents 150 frames of wipes, so
// a handler only records it, as Quit records quitRequested, and the loop carries it out.
struct PanelRequest {
    int chapter;   // chapter to open, 0 for none
    int line;      // its line to show at the top of the page
    int menuPage;  // menu page to show once the chapter is open, 0 for none
};
extern PanelRequest panelRequest;

// The keyboard's highlight on the panel: 0 none (the pointer's hover shows), 1..10 the menu rows
// (left column, right column, the page-switch row), 11..20 buttons 1..10. The pointer moving or
// the button pressed gives the highlight back to the pointer.
extern int panelFocus;
// The chapter on the page since its last OpenChapter, 0 before any.
extern int chapterOnScreen;

// Start-up, in the program flow's order. Each also puts its state back to the start-up values.
void BuildStatusTexts();
void SetUpMenu();        // menu title, labels, chapterAvailable, chapterSelected
void ReadButtonTable();  // reads the 60 + 40 button values from the integer block

// One magazine frame: the handlers, the drawing, and the snapshot after presenting.
void HandleButtons();     // the skin keys, then clicks on the buttons
void HandleMenuClicks();  // every click not taken by a button ends here
// Tab and Shift+Tab move the highlight, Enter or Space press what it is on; M, R, H and 1..4 press
// Mute, Rules, Help and Music 1..4. Reads this frame's key events.
void HandlePanelKeys();
// What a click on button k (1..10), or on a menu row (column 0..1, row 0..4; the right column's
// row 4 switches the page), does.
void PressButton(int k);
void PressMenuRow(int column, int row);
// The Music button of `module` (1..4) lit, the ticker on its song, and Mute as given; the caller
// starts or stops the module itself.
void SetPanelMusic(int module, bool muted);
void DrawButtons();
void DrawMenu();
void DrawStatusTicker();
void TakeMouseSnapshot();
bool MuteButtonActive();

// The panel around a chapter change. Before the wipes a chapter of the menu is selected (its
// page shown) and Rules and Help go dark, while Rules or Help lights up alone, the page buttons
// dark; after them Rules and Help clear the selection and the page button returns.
void MarkChapterOpening(int chapter);
void MarkChapterOpened(int chapter);

// Chapter in menu row `row` (0..4) of column 0 (left) or 1 (right) on page 1 or 2;
// 0 for the page-switch row (right column, row 4). The export's index lists the menus by it.
int MenuChapter(int page, int column, int row);

void ClearChapterSelection();
void FollowMenuPage();        // lights the page button of the menu page shown
void ShowMenuPage(int page);  // switches the menu page; both page buttons dark until the next frame

// The chapters on the two menu pages in the order the menu lists them: the Charts page, then the
// Articles page, each column top to bottom.
const std::vector<int>& MenuOrderChapters();

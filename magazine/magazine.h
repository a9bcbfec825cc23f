#pragma once
// The magazine screen: the operations the program flow calls, in the order it calls them.

struct MouseSnapshot {
    int x;
    int y;
    int button;
    int clickConsumed;
};
extern MouseSnapshot mouseSnapshot;
extern int activeSkin;  // 1 Grunge, 2 Carbon

// Start-up, in the program flow's order. Each also puts its state back to the start-up values.
void BuildStatusTexts();
void SetUpMenu();           // menu title, labels, chapterAvailable, chapterSelected
void BuildSkinTables();
void BuildTextColours();
void BuildPointer();        // reads the 121 pointer codes from the integer block
void ResetWheelReadings();  // both wheel readings to 0
void ReadButtonTable();     // reads the 60 + 40 button values from the integer block

// Change to the magazine screen.
void BuildBackgrounds(int sx, int sy, int w, int h, int dx, int dy);

// One magazine frame.
void ScrollByKeys();
void ScrollByWheel();
void HandleButtons();
void HandleMenuClicks();
void CopyBackground();
void DrawButtons();
void DrawMenu();
void DrawPageDecorations(int top);
void DrawPageText(int top);
bool MuteButtonActive();
void DrawStatusTicker();
void DrawScrollbarThumb();
void HandleScrollbarDrag();
void DrawPointer(int x, int y);
void TakeMouseSnapshot();
void ScrollByPagingKeys();

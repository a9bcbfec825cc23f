// Placeholder operations until the magazine screen lands; the program flow links against them.
#include "magazine/magazine.h"

// Starts zeroed, and the empty TakeMouseSnapshot below leaves it so.
MouseSnapshot mouseSnapshot = {};
// Skins are numbered from 1, so skin 1 reads index 0 of skinPalette.
int activeSkin = 1;
void BuildStatusTexts() {}
void SetUpMenu() {}
void BuildPointer() {}
void ResetWheelReadings() {}
void ReadButtonTable() {}
void BuildBackgrounds(int, int, int, int, int, int) {}
void ScrollByKeys() {}
void ScrollByWheel() {}
void HandleButtons() {}
void HandleMenuClicks() {}
void CopyBackground() {}
void DrawButtons() {}
void DrawMenu() {}
void DrawPageDecorations(int) {}
void DrawPageText(int) {}
// While this returns false, RedrawPage calls UpdateAndDrawSpectrum on every redraw, wipe steps
// included.
bool MuteButtonActive() { return false; }
void DrawStatusTicker() {}
void DrawScrollbarThumb() {}
void HandleScrollbarDrag() {}
void DrawPointer(int, int) {}
void TakeMouseSnapshot() {}
void ScrollByPagingKeys() {}

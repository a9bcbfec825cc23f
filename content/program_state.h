#pragma once
// Program-wide values owned by the program flow (app/) and read by the intro and the magazine screen.
// They live here, in the flow-and-content library, so those libraries need not depend on app/.
// The magazine screen keeps its own clock (magazine/clock.h).

extern int currentTune;            // 1..12, the intro's SID tune
extern double scrollerPauseUntil;  // seconds; the scroller does not move before it
extern double frameStep;           // previous intro frame length in 1/250 s
extern double tickClock;           // intro time in 1/50 s
extern int quitRequested;          // set by the Quit button

// Puts every value back to its start-up state (a second run in one process starts clean).
void ResetProgramState();

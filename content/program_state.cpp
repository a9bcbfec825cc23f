/*
 * Holds the shared program values and one function restoring them all to their initialisers.
 */
#include "content/program_state.h"

int currentTune = 1;
double scrollerPauseUntil = 0;
double frameStep = 0;
double tickClock = 0;
int quitRequested = 0;

void ResetProgramState() {
    currentTune = 1;
    scrollerPauseUntil = 0;
    frameStep = 0;
    tickClock = 0;
    quitRequested = 0;
}

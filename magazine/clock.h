#pragma once
// The magazine screen's time: the sum of its frames' and wipe steps' lengths in 1/250 s, which
// the rainbow rules flow with. The frame loop and the wipes advance it; start-up sets it to 0.
extern double animationClock;

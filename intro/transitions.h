#pragma once
// The colour-band transitions into and out of the intro, and the intro's background fill.

void NoiseBands(int h);    // one 0.5 s transition of random colour bands h rows high
void IntroAfterPresent();  // the background fill after each presented frame

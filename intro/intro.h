#pragma once
// The intro and its effects.

// Start-up.
void BuildIntroTexts();  // the nine title lines and the scroller message
void PrepareIntro();     // sizes the star tables and prepares the big font

// Intro preparation and loop.
void PlaceStars();          // the first set-up step, before the opening transition
void NoiseBands(int h);     // one 0.5 s transition of random colour bands h rows high
void DrawIntroFrame();      // the five drawing steps in their order
void IntroAfterPresent();   // the background fill after each presented frame

#pragma once
// The intro: its effects, one header each, open so that tests and benchmarks can drive the
// single steps; and the start-up and frame the program flow calls.
#include "intro/backdrop.h"
#include "intro/big_font.h"
#include "intro/scroller.h"
#include "intro/transitions.h"

// Start-up.
void BuildIntroTexts();  // the nine title lines and the scroller message
void PrepareIntro();     // sizes the star tables and prepares the big font

void DrawIntroFrame();  // the five drawing steps in their order

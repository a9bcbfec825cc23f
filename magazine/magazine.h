#pragma once
// The magazine screen: its parts, and the frame the program flow runs while it is shown.
#include "magazine/analyser.h"
#include "magazine/buttons.h"
#include "magazine/clock.h"
#include "magazine/colour_tables.h"
#include "magazine/find.h"
#include "magazine/page.h"
#include "magazine/pointer.h"
#include "magazine/scrolling.h"
#include "magazine/skins.h"

// One magazine frame: input, the chapter change a click asked for, the drawing, presenting,
// the snapshot and the paging keys, the sleep and the animation clock.
void RunMagazineFrame();

// Start-up: the magazine screen is not shown until its first frame, and chapters opened before
// it need no wipes; its clock starts at 0.
void ResetMagazineScreen();

// Opens chapter 1..20 with `line` at the top of the page (clamped to the chapter), behind the
// wipes once the magazine screen is shown, and sets the menu selection and the panel's buttons as a
// reader opening it and scrolling there would find them. Any other chapter opens nothing and
// gives false.
bool OpenChapter(int chapter, int line);

// Opens the chapter the handlers asked for behind its wipes, then what follows them.
void CarryOutPanelRequest();

// One frame without input handling, scrollbar or pointer: what the wipes draw under their columns.
void RedrawPage();
// One wipe step: redraw, then black the columns 20 + k and 769 - k for even k up to i, and present.
void WipeStep(int i);
void WipeOut();  // i = 0, 10, ..., 740
void WipeIn();   // i = 749, 739, ..., 9; the first step covers the whole text area

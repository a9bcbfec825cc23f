#pragma once
// The magazine screen: its parts, and the frame the program flow runs while it is shown.
#include "magazine/analyser.h"
#include "magazine/buttons.h"
#include "magazine/colour_tables.h"
#include "magazine/page.h"
#include "magazine/pointer.h"
#include "magazine/scrolling.h"
#include "magazine/skins.h"

// One magazine frame: input, the chapter change a click asked for, the drawing, presenting,
// the snapshot and the paging keys, the sleep and the animation clock.
void RunMagazineFrame();

// Opens the chapter the handlers asked for behind its wipes, then what follows them.
void CarryOutPanelRequest();

/*
 * Gives the shared animation clock its single definition, starting at zero.
 */
#include "magazine/clock.h"

double animationClock = 0;

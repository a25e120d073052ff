#include "game/front/pilotreg.h"

#include "lib/platform/notyet.h"

void RosterPilotRestored() { NOT_YET_BUILT(); }

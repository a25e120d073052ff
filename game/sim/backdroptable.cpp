#include "game/sim/backdroptable.h"

#include "lib/platform/notyet.h"

void BuildBackdropTable() { NOT_YET_BUILT(); }

void PlaceBackdropObjects() { NOT_YET_BUILT(); }

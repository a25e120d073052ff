#include "game/sim/collide.h"

#include "lib/platform/notyet.h"

void ScanCollisions() { NOT_YET_BUILT(); }

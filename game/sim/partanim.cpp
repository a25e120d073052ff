#include "game/sim/partanim.h"

#include "lib/platform/notyet.h"

void AnimateObjectParts() { NOT_YET_BUILT(); }

#include "game/flight/tacmap.h"

#include "lib/platform/notyet.h"

uint8_t TacMapLoaded = 0;

void ResetTacMapState() { TacMapLoaded = 0; }

int16_t RunTacticalMap() {
    NOT_YET_BUILT();
    return 0;
}

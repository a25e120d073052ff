#include "game/flight/tacmap.h"

uint8_t TacMapLoaded = 0;

void ResetTacMapState() { TacMapLoaded = 0; }

#include "game/flight/missionflight.h"

uint8_t StarFieldTable[256][2] = {};

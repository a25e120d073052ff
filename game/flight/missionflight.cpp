#include "game/flight/missionflight.h"

uint8_t StarFieldTable[256][2] = {};
uint8_t FlightLoading = 0;

#include "game/flight/cockpitkeys.h"

uint8_t ReinforcementsRequested = 0;

void ResetCockpitKeysState() { ReinforcementsRequested = 0; }

#include "game/flight/cockpitkeys.h"

uint8_t ReinforcementsRequested = 0;
uint16_t TargetMarkWord = 0;

void ResetCockpitKeysState() {
    ReinforcementsRequested = 0;
    TargetMarkWord = 0;
}

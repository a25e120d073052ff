#include "game/flight/cockpitkeys.h"

#include "lib/platform/notyet.h"

uint8_t ReinforcementsRequested = 0;
uint16_t TargetMarkWord = 0;

void ResetCockpitKeysState() {
    ReinforcementsRequested = 0;
    TargetMarkWord = 0;
}

uint8_t IsPrimaryComponent(uint16_t part) {
    NOT_YET_BUILT();
    (void)part;
    return 1;
}

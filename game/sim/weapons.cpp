#include "game/sim/weapons.h"

#include "lib/platform/notyet.h"

uint16_t BeamTarget = 0xFFFF;
uint16_t PlayerTargetComponent = 0;
uint8_t WarningState = 0;
uint16_t WarningSlot = 0;

void UpdatePlayerSystems() { NOT_YET_BUILT(); }

void ResetWeaponsState() {
    BeamTarget = 0xFFFF;
    PlayerTargetComponent = 0;
    WarningState = 0;
    WarningSlot = 0;
}

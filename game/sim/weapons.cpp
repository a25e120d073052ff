#include "game/sim/weapons.h"

uint16_t BeamTarget = 0xFFFF;
uint8_t WarningState = 0;
uint16_t WarningSlot = 0;

void ResetWeaponsState() {
    BeamTarget = 0xFFFF;
    WarningState = 0;
    WarningSlot = 0;
}

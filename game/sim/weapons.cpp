#include "game/sim/weapons.h"

uint16_t BeamTarget = 0xFFFF;

void ResetWeaponsState() { BeamTarget = 0xFFFF; }

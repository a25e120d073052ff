#include "game/sim/explode.h"

uint16_t NextDustSlot = FirstDustSlot;

void ResetExplodeState() { NextDustSlot = FirstDustSlot; }

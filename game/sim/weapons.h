// Weapons and craft systems: the player's weapon state the renderer reads.
#pragma once

#include <cstdint>

// The craft the player's beam holds (its faces are highlighted), 0xFFFF none.
extern uint16_t BeamTarget;

// BeamTarget back to none as the program starts (tests call it first).
void ResetWeaponsState();

// Weapons and craft systems: the player's weapon state the renderer reads,
// the warning state shared with the cockpit and the message line, and the
// per-frame pass over every craft's systems.
#pragma once

#include <cstdint>

// The craft the player's beam holds (its faces are highlighted), 0xFFFF none.
extern uint16_t BeamTarget;
// The model component of the current target the player aims at.
extern uint16_t PlayerTargetComponent;

// The one warning or prompt of the message line: 0 none, 1 incoming warhead
// (its projectile slot in WarningSlot), 2 docking or leave-the-battle
// prompt, 3 reinforcement prompt. General timer 9 times it out.
extern uint8_t WarningState;
extern uint16_t WarningSlot;

// Once per frame, before the motion: weapons, recharges and the systems of
// every craft.
void UpdatePlayerSystems();

// The weapon state as at program start (tests call it first).
void ResetWeaponsState();

// The cockpit key handler: the reinforcement request it records and the
// target mark it keeps for the renderer.
#pragma once

#include <cstdint>

// Set once the player has confirmed the reinforcement prompt; trigger
// condition 20 holds from then on and the scoring reads it.
extern uint8_t ReinforcementsRequested;
// Indicator bits of the marked target, combined into the renderer's
// highlight word every frame.
extern uint16_t TargetMarkWord;

// Whether part `part` of the current shape counts as a selectable target
// component (1) or not (0).
uint8_t IsPrimaryComponent(uint16_t part);

// The key handler's state as at program start (tests call it first).
void ResetCockpitKeysState();

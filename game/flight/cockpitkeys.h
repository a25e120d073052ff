// The cockpit key handler: the reinforcement request it records.
#pragma once

#include <cstdint>

// Set once the player has confirmed the reinforcement prompt; trigger
// condition 20 holds from then on and the scoring reads it.
extern uint8_t ReinforcementsRequested;

// The key handler's state as at program start (tests call it first).
void ResetCockpitKeysState();

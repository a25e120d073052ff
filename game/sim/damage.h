// Projectile hits, damage and kill statistics: the per-type kill counters
// the mission reset clears.
#pragma once

#include <array>
#include <cstdint>

#include "game/sim/types.h"

// Eight kill counters per craft type.
extern std::array<std::array<uint8_t, 8>, CraftTypeCount> CraftKillCounters;

// Puts the kill counters back as the program starts (tests call it first).
void ResetDamageState();

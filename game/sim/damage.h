// Projectile hits, damage and kill statistics: the per-type kill counters
// the mission reset clears, and the turning of any slot into an explosion.
#pragma once

#include <array>
#include <cstdint>

#include "game/sim/types.h"

// Eight kill counters per craft type.
extern std::array<std::array<uint8_t, 8>, CraftTypeCount> CraftKillCounters;

// Makes the slot an explosion of object type `kind` (127..136): animation
// cursor 2, slot class 13, status 5, no size step, age, speed, lifetime,
// roll or spin, orientation stale; position, heading and pitch stay. Plays
// impact sound 19..22 (one random draw) at the slot. Nothing for a slot id
// outside the table.
void ConvertToExplosion(uint16_t slot, uint8_t kind);

// Puts the kill counters back as the program starts (tests call it first).
void ResetDamageState();

// Mission goals and triggers: the goal and message state the mission reset
// clears.
#pragma once

#include <array>
#include <cstdint>

#include "game/sim/mission.h"

// Primary, secondary and bonus: 0 undecided, 1 complete, 2 failed.
extern std::array<uint8_t, 3> GoalLevelStates;
// Per in-flight message: fired, and the countdown after its triggers were met.
extern std::array<uint8_t, MaxMissionMessages> MessageFired;
extern std::array<uint8_t, MaxMissionMessages> MessageCountdown;

// Puts the goal and message state back as the program starts (tests call it first).
void ResetGoalState();

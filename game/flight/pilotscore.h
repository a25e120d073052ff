// Pilot file in flight and mission scoring: the pilot's values the mission
// set-up reads.
#pragma once

#include <array>
#include <cstdint>

// 0 easy, 1 medium, 2 hard: from the pilot record at flight start.
extern uint8_t Difficulty;
// Losses of flight groups that stay destroyed from one flight to the next,
// indexed by a group's loss counter index.
extern std::array<uint8_t, 256> PersistentLossCounters;

// Puts the pilot values back as the program starts (tests call it first).
void ResetPilotScoreState();

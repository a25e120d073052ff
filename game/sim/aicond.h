// The AI conditions: the 47 routines that the (condition, next state) pairs
// of the state programs name, by condition number 0..46. A condition answers
// 1 (holds) or 0; many also act on the craft of the AI context (fire, evade,
// pick a target, move on to the next order) and answer 0 so that the program
// goes on. Condition 1 is the maneuvers' StepManeuver (game/sim/aimove.h).
#pragma once

#include <array>
#include <cstdint>

#include "game/render/trig.h"

constexpr uint8_t AiConditionCount = 47;

// Condition numbers the rest of the flight names.
enum : uint8_t {
    ConditionNever = 0,
    ConditionStepManeuver = 1,
    ConditionAlways = 17,
    ConditionPickEscortGroup = 18,
    ConditionReturnsDone = 32,
    ConditionLaunchesDone = 33,
};

using AiConditionRoutine = uint8_t (*)();
// The routines by condition number. The table may be changed (tests put
// routines of their own in); ResetAiConditionTable puts the flight's back.
extern std::array<AiConditionRoutine, AiConditionCount> AiConditionTable;

// Runs condition n; 0 for a number outside the table.
uint8_t RunAiCondition(uint8_t number);

// Condition 18: the group the craft escorts. Always answers 0.
uint8_t PickEscortGroup();
// Condition 32: every group that returns to the craft's group has come home.
uint8_t ReturnsDone();
// Condition 33: every group launched from the craft's group is out.
uint8_t LaunchesDone();

// ------------------------------------------------------------------ tables

// By skill class 0..2 of the AI context.
extern const std::array<uint32_t, 3> GunRangeTable;          // world units
extern const std::array<uint8_t, 3> BurstShotsTable;
extern const std::array<uint32_t, 3> WarheadAlarmTable;      // a warhead at the craft this near starts an evasion
extern const std::array<uint32_t, 3> TailAlarmTable;         // a pursuer this near
extern const std::array<uint32_t, 3> ThreatClearTable;       // an attacker farther away is no threat

// Where something lies seen from a craft, by octant of the relative bearing
// (bearing >> 13): 0 ahead, 1 abeam, 2 behind.
extern const std::array<uint8_t, 8> BearingCodeTable;
uint8_t BearingCode(Angle16 relativeBearing);
// Evasive maneuvers chosen by a draw: from the side (r & 3) and from behind
// (r & 7).
extern const std::array<uint8_t, 4> SideEvasionTable;
extern const std::array<uint8_t, 8> TailEvasionTable;

// The lock timer a warhead launch needs at skill class c.
constexpr int16_t WarheadLockNeeded(uint16_t skillClass) { return static_cast<int16_t>((2 * skillClass + 2) * 236); }

// The flight's routines back in the table (test fixtures).
void ResetAiConditionTable();

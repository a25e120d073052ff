// Mission goals and triggers: the goal and message state the mission reset
// clears, and the two selection tests of flight groups and objects.
#pragma once

#include <array>
#include <cstdint>

#include "game/sim/mission.h"

// Primary, secondary and bonus: 0 undecided, 1 complete, 2 failed.
extern std::array<uint8_t, 3> GoalLevelStates;
// Per in-flight message: fired, and the countdown after its triggers were met.
extern std::array<uint8_t, MaxMissionMessages> MessageFired;
extern std::array<uint8_t, MaxMissionMessages> MessageCountdown;
// The speech clip of the goal text or mission message about to be shown
// (messages 161 and 174 take it into their entry).
extern uint16_t GoalSpeechClip;

// Selection kinds of a (kind, value) pair.
enum : uint8_t {
    SelectNever = 0,
    SelectGroup = 1,          // the flight group number
    SelectCraftCode = 2,      // the object type of craft code value + 1
    SelectSlotClass = 3,      // through the slot class table
    SelectCategory = 4,       // through the category table
    SelectIff = 5,
    SelectFirstOrder = 6,     // the code of the group's first order
    SelectState = 7,          // groups: always; objects: a state test on a craft
    SelectGoalGroupByte = 8,
    SelectSkill = 9,
    SelectStatusCode = 10,
    SelectAlways = 11,
};

// Puts the goal and message state back as the program starts (tests call it first).
void ResetGoalState();

// 0/1: whether flight group g matches the selection. Groups at or above the
// mission's group count, values outside their tables and kinds above 11 never
// match.
uint8_t FlightGroupMatches(uint16_t group, uint8_t kind, uint8_t value);
// 0/1: the same for an object slot (id below 0x3800) or a static object
// (0x3800 + n), through the object's own flight group (the object type of the
// group's craft code, not the object's own type). The IFF of a slot is its
// current one; kind 7 tests the state of a craft (never of a static object).
uint8_t ObjectMatches(uint16_t id, uint8_t kind, uint8_t value);

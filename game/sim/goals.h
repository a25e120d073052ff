// Mission goals and triggers.
//
// A Trigger (condition code, selection kind and value, amount) is answered
// from the per-group event counters of FlightGroupStatus: the counts of the
// groups the selection matches are summed (A all craft, B special craft, K
// created, N had the event, R can no longer have it, P the player's) and the
// amount says how many of them must have had the event. Results: 1 true,
// 2 can no longer become true, 4 pending, 0 never (condition 10); callers
// test bit 0 and bit 1.
//
// EvaluateGoals decides the goal states of the groups and of the mission's
// goal records once a second, announces completed and failed levels, can end
// the mission, and fires the mission file's in-flight messages.
#pragma once

#include <array>
#include <cstdint>

#include "game/sim/mission.h"
#include "game/sim/objtable.h"

// Primary, secondary and bonus: 0 undecided, 1 complete, 2 failed.
extern std::array<uint8_t, 3> GoalLevelStates;
// Per in-flight message: fired, and the countdown after its triggers were met.
extern std::array<uint8_t, MaxMissionMessages> MessageFired;
extern std::array<uint8_t, MaxMissionMessages> MessageCountdown;
// The speech clip of the goal text or mission message about to be shown
// (messages 161 and 174 take it into their entry).
extern uint16_t GoalSpeechClip;
// What the goals page shows, per level (primary, secondary, bonus): of each
// flight group 0 no goal, 1 done, 2 not (yet) done; of the mission's goal
// records the last combined result (0 when the record adds nothing).
extern std::array<std::array<uint8_t, MaxFlightGroups>, 3> GroupGoalDisplay;
extern std::array<uint8_t, 3> GlobalGoalDisplay;

// Results of EvaluateTrigger.
enum : uint8_t {
    TriggerNever = 0,
    TriggerTrue = 1,
    TriggerFailed = 2,
    TriggerPending = 4,
};

// Condition codes with a meaning of their own elsewhere.
enum : uint8_t {
    WhenAlways = 0,
    WhenArrived = 1,
    WhenDestroyed = 2,
    WhenSurviving = 9,  // arrived and not destroyed; may fall back
    WhenNever = 10,     // never; a goal of this condition is no goal
    WhenReinforcements = 20,
    WhenCodeCount = 26,
};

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

// The trigger amount of a group goal's amount code 0..4 (all, half, at
// least one, all but one, the special craft); 0xFF for any other code.
uint8_t GroupGoalAmount(uint8_t code);

// Puts the goal and message state back as the program starts (tests call it first).
void ResetGoalState();
// What the goals page shows, cleared for a fresh mission (the mission reset).
void ClearGoalDisplays();

// The result of a trigger over the flight groups below the mission's group
// count. `countLeaving` (condition 2 only): craft that left the battle count
// as destroyed instead of as never to be destroyed. Condition codes above 25,
// amounts above 15 and selections without craft answer 4; a counting
// condition with kind 0 answers 2.
uint8_t EvaluateTrigger(uint8_t code, uint8_t kind, uint8_t value, uint8_t amount, uint8_t countLeaving);
// EvaluateTrigger of a stored trigger.
uint8_t EvaluateTrigger(const Trigger& trigger, uint8_t countLeaving);

// Event `kind` of flight group `group`, by `craft` (nullptr for a static
// object or no craft): row A of the group's counters grows by one, stopping
// at 255, and row B is marked (1) when the craft is the group's special craft.
// Nothing for a group outside the mission. Every event of a group is counted
// through here.
void CountGroupEvent(uint16_t group, const CraftState* craft, uint8_t kind);

// The craft in `slot` of group `group` leaves the flight with event `kind`
// (2 destroyed, 3 jumped out, 4 landed, 7 captured): the group's counters
// take the event and every mark the craft never got; a destroyed craft of a
// mothership group charges the groups still waiting to be launched from it;
// craft attacked last by the slot forget their attacker. Counters stop at
// 255.
void CountFlightGroupEvent(uint16_t slot, uint16_t group, uint8_t kind);

// Once per frame while the mission runs (not in the training course or the
// hyperspace sequence): the goal pass once a second (general timer 2) and
// the message pass once every five seconds (general timer 10).
void EvaluateGoals();

// 0/1: whether flight group g matches the selection. Groups at or above the
// mission's group count, values outside their tables and kinds above 11 never
// match.
uint8_t FlightGroupMatches(uint16_t group, uint8_t kind, uint8_t value);
// 0/1: the same for an object slot (id below 0x3800) or a static object
// (0x3800 + n), through the object's own flight group (the object type of the
// group's craft code, not the object's own type). The IFF of a slot is its
// current one; kind 7 tests the state of a craft (never of a static object).
uint8_t ObjectMatches(uint16_t id, uint8_t kind, uint8_t value);
